#include "scene/qt/TabularText.h"

#include <QFontMetricsF>

namespace qv {

namespace {

// The end of the run starting at `from`: one digit alone, or the letters up
// to the next digit, which keep the font's kerning between them.
qsizetype runEnd(const QString& text, qsizetype from)
{
    if (text.at(from).isDigit())
        return from + 1;
    qsizetype end = from + 1;
    while (end < text.size() && !text.at(end).isDigit())
        ++end;
    return end;
}

} // namespace

TabularText TabularText::make(const QString& text, const QFont& font, qreal letterSpacing)
{
    QFont spaced = font;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    const QFontMetricsF metrics(spaced);
    // A font's tabular figures are as wide as its zero.
    const qreal digitCell = metrics.horizontalAdvance(u'0');
    TabularText result;
    qreal x = 0;
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = runEnd(text, from);
        const QString run = text.mid(from, end - from);
        const qreal advance = metrics.horizontalAdvance(run);
        const qreal cell = run.at(0).isDigit() ? digitCell : advance;
        result.path.addText(x + (cell - advance) / 2, 0, spaced, run);
        x += cell;
        from = end;
    }
    // Letter spacing follows every character; the last has nothing to keep apart.
    result.width = text.isEmpty() ? 0 : x - letterSpacing;
    return result;
}

} // namespace qv
