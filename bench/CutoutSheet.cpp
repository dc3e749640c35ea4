#include "bench/CutoutSheet.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qv::bench {

namespace {

constexpr int panelHeight = 400;
constexpr int captionHeight = 28;
constexpr int gap = 8;

void fillCheckerboard(QPainter& painter, QRect area)
{
    constexpr int cell = 16;
    for (int y = area.top(); y < area.bottom(); y += cell)
        for (int x = area.left(); x < area.right(); x += cell)
            painter.fillRect(QRect(x, y, cell, cell) & area,
                             ((x + y) / cell) % 2 ? QColor(70, 70, 70) : QColor(110, 110, 110));
}

// The outline's edge, drawn in magenta over the picture.
QImage outlined(const QImage& picture, const QImage& outline)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage grey = outline.convertToFormat(QImage::Format_Grayscale8);
    const int width = std::max(1, picture.height() / 300);
    const auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < grey.width() && y < grey.height() && grey.constScanLine(y)[x] > 127;
    };
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            if (inside(x, y) && (!inside(x - width, y) || !inside(x + width, y) || !inside(x, y - width) ||
                                 !inside(x, y + width)))
                out.setPixelColor(x, y, QColor(255, 0, 255));
    return out;
}

} // namespace

QImage subjectOverCheckerboard(const QImage& picture, const QImage& mask)
{
    QImage view(picture.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&view);
    fillCheckerboard(painter, view.rect());
    if (!mask.isNull()) {
        QImage subject = picture.convertToFormat(QImage::Format_ARGB32);
        subject.setAlphaChannel(mask.convertToFormat(QImage::Format_Grayscale8));
        painter.drawImage(0, 0, subject);
    }
    return view;
}

QImage contactSheet(const SheetParts& parts)
{
    const QImage left = outlined(parts.picture, parts.outline)
                            .scaledToHeight(panelHeight, Qt::SmoothTransformation);
    QImage right = subjectOverCheckerboard(parts.picture, parts.mask);
    if (parts.mask.isNull() && !parts.refused.isNull()) {
        QPainter faint(&right);
        faint.setOpacity(0.3);
        faint.drawImage(0, 0, subjectOverCheckerboard(parts.picture, parts.refused));
    }
    right = right.scaledToHeight(panelHeight, Qt::SmoothTransformation);
    QImage sheet(left.width() + gap + right.width(), captionHeight + panelHeight, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(4, 0, sheet.width() - 8, captionHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromStdString(parts.caption) +
                         (parts.mask.isNull() ? parts.refused.isNull() ? "  (no cut-out, no candidate)"
                                                                        : "  (no cut-out; the refused candidate faint)"
                                              : ""));
    painter.drawImage(0, captionHeight, left);
    painter.drawImage(left.width() + gap, captionHeight, right);
    return sheet;
}

QImage sheetOfSheets(const std::vector<QImage>& sheets)
{
    constexpr int columns = 2;
    constexpr int width = 900;
    std::vector<QImage> small;
    for (const QImage& sheet : sheets)
        small.push_back(sheet.scaledToWidth(width, Qt::SmoothTransformation));
    int height = 0;
    for (size_t i = 0; i < small.size(); i += columns) {
        int row = 0;
        for (size_t j = i; j < std::min(small.size(), i + columns); ++j)
            row = std::max(row, small[j].height());
        height += row + gap;
    }
    QImage all(columns * (width + gap), std::max(1, height), QImage::Format_RGB32);
    all.fill(Qt::white);
    QPainter painter(&all);
    int y = 0;
    for (size_t i = 0; i < small.size(); i += columns) {
        int row = 0;
        for (size_t j = i; j < std::min(small.size(), i + columns); ++j) {
            painter.drawImage(static_cast<int>(j - i) * (width + gap), y, small[j]);
            row = std::max(row, small[j].height());
        }
        y += row + gap;
    }
    return all;
}

} // namespace qv::bench
