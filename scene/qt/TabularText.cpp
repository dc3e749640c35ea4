#include "scene/qt/TabularText.h"

#include <QFontMetricsF>


namespace qv {

TabularText TabularText::make(const QString& text, const QFont& font, qreal letterSpacing)
{
    const QFontMetricsF metrics(font);
    // A font's tabular figures are as wide as its zero.
    const qreal digitCell = metrics.horizontalAdvance(u'0');
    TabularText result;
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const qreal advance = metrics.horizontalAdvance(c);
        const qreal cell = c.isDigit() ? digitCell : advance;
        result.path.addText(x + (cell - advance) / 2, 0, font, QString(c));
        x += cell + (i + 1 < text.size() ? letterSpacing : 0);
    }
    result.width = x;
    return result;
}

} // namespace qv
