#pragma once

#include <QImage>

#include <string>
#include <vector>

namespace qv::bench {

// The subject over a checkerboard, where the background was.
[[nodiscard]] QImage subjectOverCheckerboard(const QImage& picture, const QImage& mask);

struct SheetParts {
    QImage picture;
    QImage mask;    // null: no cut-out
    QImage refused; // what the masker weighed and refused, when it made none
    QImage outline; // the subject outlined by hand; all 0 without one
    std::string caption;
};

// A photo's contact sheet: the picture with its subject's outline drawn over
// it, beside its cut-out over a checkerboard (the bare board without one),
// both the same height, under a caption. A candidate the masker refused
// shows faintly where the cut-out would be.
[[nodiscard]] QImage contactSheet(const SheetParts& parts);

// Sheets side by side, two to a row, made smaller.
[[nodiscard]] QImage sheetOfSheets(const std::vector<QImage>& sheets);

} // namespace qv::bench
