#pragma once

#include <QImage>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace qv {

// An 8-bit grey picture as an OpenCV matrix over the picture's own bytes:
// it lives no longer than the picture and writes nothing to it.
inline cv::Mat greyView(const QImage& grey)
{
    return {grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
            static_cast<size_t>(grey.bytesPerLine())};
}

// A picture as OpenCV's 8-bit blue-green-red copy.
inline cv::Mat bgrCopy(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       static_cast<size_t>(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

} // namespace qv
