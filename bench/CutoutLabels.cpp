#include "bench/CutoutLabels.h"

#include "app/wallpaper/OpenCvImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace qv::bench {

namespace {

LabelledPhoto::Shape shapeOf(const nlohmann::json& piece)
{
    LabelledPhoto::Shape shape;
    if (piece.contains("ellipse")) {
        shape.ellipse = true;
        shape.values = piece.at("ellipse").get<std::vector<double>>();
        if (shape.values.size() != 4)
            throw std::runtime_error("an ellipse takes cx, cy, rx, ry");
        return shape;
    }
    for (const auto& point : piece.at("polygon")) {
        const auto xy = point.get<std::vector<double>>();
        if (xy.size() != 2)
            throw std::runtime_error("a polygon's point takes x, y");
        shape.values.insert(shape.values.end(), xy.begin(), xy.end());
    }
    return shape;
}

LabelledPhoto photoOf(const nlohmann::json& entry)
{
    LabelledPhoto photo;
    photo.name = entry.at("name").get<std::string>();
    photo.package = entry.at("package").get<std::string>();
    photo.path = entry.at("path").get<std::string>();
    photo.kind = entry.at("kind").get<std::string>();
    if (const auto& subject = entry.at("subject"); !subject.is_null())
        for (const auto& piece : subject)
            photo.subject.push_back(shapeOf(piece));
    return photo;
}

cv::Mat asRegion(const QImage& grey)
{
    return greyView(grey.convertToFormat(QImage::Format_Grayscale8)) > 127;
}

} // namespace

QImage LabelledPhoto::outline(QSize size) const
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const double sx = size.width() / 100.0;
    const double sy = size.height() / 100.0;
    for (const Shape& shape : subject) {
        if (shape.ellipse) {
            const auto& v = shape.values;
            painter.drawEllipse(QPointF(v[0] * sx, v[1] * sy), v[2] * sx, v[3] * sy);
            continue;
        }
        QPolygonF polygon;
        for (size_t i = 0; i + 1 < shape.values.size(); i += 2)
            polygon << QPointF(shape.values[i] * sx, shape.values[i + 1] * sy);
        painter.drawPolygon(polygon);
    }
    return image;
}

std::optional<std::vector<LabelledPhoto>> readLabelledSet(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        fmt::print(stderr, "qv-cutout: cannot read {}\n", path);
        return std::nullopt;
    }
    try {
        const nlohmann::json document = nlohmann::json::parse(in);
        std::vector<LabelledPhoto> photos;
        for (const auto& entry : document.at("photos"))
            photos.push_back(photoOf(entry));
        return photos;
    } catch (const std::exception& error) {
        fmt::print(stderr, "qv-cutout: {}: {}\n", path, error.what());
        return std::nullopt;
    }
}

MaskFit MaskFit::of(const QImage& mask, const QImage& outline)
{
    MaskFit fit;
    const cv::Mat subject = asRegion(outline);
    const double pixels = double(subject.rows) * subject.cols;
    const int inSubject = cv::countNonZero(subject);
    fit.subjectShare = pixels > 0 ? inSubject / pixels : 0;
    if (mask.isNull() || mask.size() != outline.size())
        return fit;
    const cv::Mat region = asRegion(mask);
    const int radius = std::max(1, static_cast<int>(slack * std::min(subject.rows, subject.cols)));
    cv::Mat grown;
    cv::dilate(subject, grown, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1)));
    const int inMask = cv::countNonZero(region);
    if (inMask > 0)
        fit.outside = double(cv::countNonZero(region & ~grown)) / inMask;
    if (inSubject > 0)
        fit.kept = double(cv::countNonZero(region & subject)) / inSubject;
    return fit;
}

} // namespace qv::bench
