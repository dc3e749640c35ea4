#pragma once

#include "scene/qt/items/RenderedItem.h"
#include "scene/qt/models/QtValues.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// A text of the scene's cards in the scene's fonts, with the soft shadow and
// the blur that the cards and the lyrics give their texts and that Qt
// Quick's own Text cannot draw without shaders. One line, cut with "…" when
// the item is narrower than the text, or wrapped at words. Drawn once per
// change of what it shows, and not even then when a text showed the same
// before.
class SceneText : public RenderedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // A scene symbol name ("pause.fill"): drawn with the icon font in place of the text.
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY styleChanged)
    // The icon font's own glyph name ("graphic_eq"), as the side models give it.
    Q_PROPERTY(QString glyph READ glyph WRITE setGlyph NOTIFY styleChanged)
    // The rounded design of the system font; otherwise the default design.
    Q_PROPERTY(bool rounded READ rounded WRITE setRounded NOTIFY styleChanged)
    Q_PROPERTY(qreal pixelSize READ pixelSize WRITE setPixelSize NOTIFY styleChanged)
    Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY styleChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY styleChanged)
    // Qt.AlignLeft, Qt.AlignHCenter or Qt.AlignRight.
    Q_PROPERTY(int alignment READ alignment WRITE setAlignment NOTIFY styleChanged)
    Q_PROPERTY(bool wrap READ wrap WRITE setWrap NOTIFY styleChanged)
    // Wrapped texts only: the last line kept, cut with "…"; 0 keeps them all.
    Q_PROPERTY(int maximumLines READ maximumLines WRITE setMaximumLines NOTIFY styleChanged)
    Q_PROPERTY(bool tabularDigits READ tabularDigits WRITE setTabularDigits NOTIFY styleChanged)
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor NOTIFY styleChanged)
    Q_PROPERTY(qreal shadowRadius READ shadowRadius WRITE setShadowRadius NOTIFY styleChanged)
    Q_PROPERTY(qreal shadowOffsetY READ shadowOffsetY WRITE setShadowOffsetY NOTIFY styleChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY styleChanged)
    // What is drawn: the text, or its start and "…" when cut.
    Q_PROPERTY(QString shownText READ shownText NOTIFY layoutChanged)
    Q_PROPERTY(bool truncated READ truncated NOTIFY layoutChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY layoutChanged)

public:
    explicit SceneText(QQuickItem* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    void setText(const QString& text);
    [[nodiscard]] const QString& symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    [[nodiscard]] const QString& glyph() const { return m_glyph; }
    void setGlyph(const QString& glyph);
    [[nodiscard]] bool rounded() const { return m_rounded; }
    void setRounded(bool rounded);
    [[nodiscard]] qreal pixelSize() const { return m_pixelSize; }
    void setPixelSize(qreal size);
    [[nodiscard]] int weight() const { return m_weight; }
    void setWeight(int weight);
    [[nodiscard]] const QColor& color() const { return m_color; }
    void setColor(const QColor& color);
    [[nodiscard]] int alignment() const { return m_alignment; }
    void setAlignment(int alignment);
    [[nodiscard]] bool wrap() const { return m_wrap; }
    void setWrap(bool wrap);
    [[nodiscard]] int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);
    [[nodiscard]] bool tabularDigits() const { return m_tabularDigits; }
    void setTabularDigits(bool tabular);
    [[nodiscard]] const QColor& shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& color);
    [[nodiscard]] qreal shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(qreal radius);
    [[nodiscard]] qreal shadowOffsetY() const { return m_shadowOffsetY; }
    void setShadowOffsetY(qreal offset);
    [[nodiscard]] qreal blur() const { return m_blur; }
    void setBlur(qreal radius);

    [[nodiscard]] const QString& shownText() const { return m_shownText; }
    [[nodiscard]] bool truncated() const { return m_truncated; }
    [[nodiscard]] int lineCount() const { return m_lineCount; }

Q_SIGNALS:
    void textChanged();
    void styleChanged();
    void layoutChanged();

protected:
    [[nodiscard]] qreal bleed() const override;
    void render(QPainter& painter) override;
    [[nodiscard]] QImage picture(qreal ratio) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    template <typename T>
    void setStyle(T& field, const T& value)
    {
        if (!assignChanged(field, value))
            return;
        Q_EMIT styleChanged();
        relayout();
    }
    // A colour, shadow or blur changes only how the text is painted, not
    // where its lines go: a header blurring in or out sets its blur on
    // every frame.
    template <typename T>
    void setPaint(T& field, const T& value)
    {
        if (!assignChanged(field, value))
            return;
        Q_EMIT styleChanged();
        rerender();
    }
    [[nodiscard]] QFont font() const;
    [[nodiscard]] QString drawnText() const;
    [[nodiscard]] QString keptLines(const QString& text, const QFont& font) const;
    // Measures the text, sets the implicit size and what is shown, and asks
    // for a new picture.
    void relayout();
    void drawLine(QPainter& painter, const QFont& font) const;
    void drawWrapped(QPainter& painter, const QFont& font) const;
    // Everything the picture is made of, for the pictures kept by what they
    // show: the sharp key, what the text is drawn with (the look) on its
    // margin, and then its blur and shadow.
    [[nodiscard]] QByteArray sharpKey(qreal ratio) const;
    [[nodiscard]] QByteArray withBleed(const QByteArray& look) const;
    [[nodiscard]] QByteArray pictureKey(qreal ratio, const QByteArray& sharp) const;
    // The text as drawn before any blur. Kept while the text is blurred: a
    // header coming in out of a blur, or leaving into one, takes a new
    // blur on every frame of its way and nothing else, so it is drawn once
    // and blurred again.
    [[nodiscard]] QImage sharpPicture(qreal ratio, const QByteArray& look);
    [[nodiscard]] QImage drawPicture(qreal ratio, const QByteArray& look);

    QString m_text;
    QString m_symbol;
    QString m_glyph;
    bool m_rounded = false;
    qreal m_pixelSize = 13;
    int m_weight = 400;
    QColor m_color = Qt::white;
    int m_alignment = Qt::AlignLeft;
    bool m_wrap = false;
    int m_maximumLines = 0;
    bool m_tabularDigits = false;
    QColor m_shadowColor = Qt::transparent;
    qreal m_shadowRadius = 0;
    qreal m_shadowOffsetY = 0;
    qreal m_blur = 0;

    // The font's key, made once per layout: the pictures' keys are asked for
    // on every frame the item is polished.
    QString m_fontKey;
    QString m_shownText;
    qreal m_lineWidth = 0; // of the shown line
    bool m_truncated = false;
    int m_lineCount = 0;

    QImage m_sharp;
    QByteArray m_sharpKey; // its look
    qreal m_sharpBleed = 0;
};

} // namespace qv
