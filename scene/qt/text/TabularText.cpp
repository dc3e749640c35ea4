#include "scene/qt/text/TabularText.h"

#include <QCache>
#include <QFontMetricsF>

namespace qv {

namespace {

// Enough for the scene's clocks, counters and progress texts of a while.
constexpr int keptOutlines = 64;
// Every digit in every place of a clock, a date and an elapsed time or two.
constexpr int keptRuns = 256;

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

QFont spacedFont(const QFont& font, qreal letterSpacing)
{
    QFont spaced = font;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return spaced;
}

// Visits each run with where it starts on the line; the width of the line.
template <typename Visit>
qreal layOut(const QString& text, const QFont& spaced, qreal letterSpacing, Visit visit)
{
    const QFontMetricsF metrics(spaced);
    // A font's tabular figures are as wide as its zero.
    const qreal digitCell = metrics.horizontalAdvance(u'0');
    qreal x = 0;
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = runEnd(text, from);
        const QString run = text.mid(from, end - from);
        const qreal advance = metrics.horizontalAdvance(run);
        const qreal cell = run.at(0).isDigit() ? digitCell : advance;
        visit(run, x + (cell - advance) / 2);
        x += cell;
        from = end;
    }
    // Letter spacing follows every character; the last has nothing to keep apart.
    return text.isEmpty() ? 0 : x - letterSpacing;
}

QString outlineKey(const QString& text, const QFont& font, qreal letterSpacing)
{
    return font.key() + QLatin1Char('\n') + QString::number(letterSpacing, 'g', 17) + QLatin1Char('\n') + text;
}

// A run's outline where the line puts it. A clock or an elapsed time changes
// a digit or two at a time, and tracing glyphs is most of what a new line
// costs: each run is traced once per place and font, and a line is put
// together from them as tracing it whole would make it.
QPainterPath runOutline(const QString& run, const QFont& spaced, qreal letterSpacing, qreal x)
{
    thread_local QCache<QString, QPainterPath> runs(keptRuns);
    const QString key = QString::number(x, 'g', 17) + QLatin1Char('\n') + outlineKey(run, spaced, letterSpacing);
    if (const QPainterPath* kept = runs.object(key))
        return *kept;
    QPainterPath outline;
    outline.addText(x, 0, spaced, run);
    runs.insert(key, new QPainterPath(outline));
    return outline;
}

} // namespace

TabularText TabularText::make(const QString& text, const QFont& font, qreal letterSpacing)
{
    // Painted items may draw on the render thread: each thread keeps its own.
    thread_local QCache<QString, TabularText> outlines(keptOutlines);
    const QString key = outlineKey(text, font, letterSpacing);
    if (const TabularText* kept = outlines.object(key))
        return *kept;
    const QFont spaced = spacedFont(font, letterSpacing);
    TabularText result;
    result.width = layOut(text, spaced, letterSpacing, [&](const QString& run, qreal x) {
        const QPainterPath outline = runOutline(run, spaced, letterSpacing, x);
        result.path.setFillRule(outline.fillRule());
        result.path.addPath(outline);
    });
    outlines.insert(key, new TabularText(result));
    return result;
}

qreal TabularText::widthOf(const QString& text, const QFont& font, qreal letterSpacing)
{
    return layOut(text, spacedFont(font, letterSpacing), letterSpacing, [](const QString&, qreal) {});
}

} // namespace qv
