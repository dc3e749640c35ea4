#pragma once

#include <QFont>
#include <QPainterPath>
#include <QString>

namespace qv {

// A line of text as one outline whose digits all take the same width, that
// of the zero, so that a clock or a counter does not jitter as it changes.
// Qt's text layout gives no access to a font's tabular figures, so each
// digit is centred in a cell of its own. The path starts at x 0 on the
// baseline y 0.
struct TabularText {
    QPainterPath path;
    qreal width = 0;

    // Outlines are kept by text and font: a clock or a counter that shows the
    // same again is not traced again.
    [[nodiscard]] static TabularText make(const QString& text, const QFont& font, qreal letterSpacing = 0);
    // The width alone, as make() would give it, without tracing the outline.
    [[nodiscard]] static qreal widthOf(const QString& text, const QFont& font, qreal letterSpacing = 0);
};

} // namespace qv
