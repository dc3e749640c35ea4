#include "app/windows/ControlsStyle.h"

#include "app/linux/ColorScheme.h"
#include "app/linux/DesktopAppearance.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QVariant>

#include <utility>

namespace qv::ControlsStyle {

namespace {

struct Colors {
    QColor window, text, base, alternateBase, button, light, mid, dark, highlight, link, disabledText;
};

// GNOME's Adwaita colours, so that the window sits well beside the desktop's own.
constexpr Colors darkColors{QColor(0x24, 0x24, 0x24), QColor(0xf2, 0xf2, 0xf2), QColor(0x1e, 0x1e, 0x1e),
                            QColor(0x2a, 0x2a, 0x2a), QColor(0x38, 0x38, 0x38), QColor(0x4a, 0x4a, 0x4a),
                            QColor(0x30, 0x30, 0x30), QColor(0x14, 0x14, 0x14), QColor(0x35, 0x84, 0xe4),
                            QColor(0x78, 0xae, 0xed), QColor(0x80, 0x80, 0x80)};
constexpr Colors lightColors{QColor(0xfa, 0xfa, 0xfa), QColor(0x1f, 0x1f, 0x1f), QColor(0xff, 0xff, 0xff),
                             QColor(0xf4, 0xf4, 0xf4), QColor(0xed, 0xed, 0xed), QColor(0xff, 0xff, 0xff),
                             QColor(0xc8, 0xc8, 0xc8), QColor(0x9a, 0x9a, 0x9a), QColor(0x35, 0x84, 0xe4),
                             QColor(0x1c, 0x71, 0xd8), QColor(0x9a, 0x9a, 0x9a)};

QPalette paletteOf(const Colors& c)
{
    QPalette palette(c.button, c.window);
    const auto setBoth = [&palette](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    };
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        setBoth(role, c.text);
    setBoth(QPalette::Window, c.window);
    setBoth(QPalette::Base, c.base);
    setBoth(QPalette::AlternateBase, c.alternateBase);
    setBoth(QPalette::Button, c.button);
    setBoth(QPalette::Light, c.light);
    setBoth(QPalette::Midlight, c.light);
    setBoth(QPalette::Mid, c.mid);
    setBoth(QPalette::Dark, c.dark);
    setBoth(QPalette::Shadow, QColor(0, 0, 0));
    setBoth(QPalette::Highlight, c.highlight);
    setBoth(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    setBoth(QPalette::Link, c.link);
    setBoth(QPalette::ToolTipBase, c.base);
    setBoth(QPalette::ToolTipText, c.text);
    setBoth(QPalette::PlaceholderText, c.disabledText);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, c.disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Window, c.window);
    palette.setColor(QPalette::Disabled, QPalette::Button, c.button);
    return palette;
}

// Qt Quick's names of the palette's colour roles.
constexpr std::pair<const char*, QPalette::ColorRole> quickRoles[] = {
    {"alternateBase", QPalette::AlternateBase}, {"base", QPalette::Base},
    {"brightText", QPalette::BrightText},       {"button", QPalette::Button},
    {"buttonText", QPalette::ButtonText},       {"dark", QPalette::Dark},
    {"highlight", QPalette::Highlight},         {"highlightedText", QPalette::HighlightedText},
    {"light", QPalette::Light},                 {"link", QPalette::Link},
    {"linkVisited", QPalette::LinkVisited},     {"mid", QPalette::Mid},
    {"midlight", QPalette::Midlight},           {"shadow", QPalette::Shadow},
    {"text", QPalette::Text},                   {"toolTipBase", QPalette::ToolTipBase},
    {"toolTipText", QPalette::ToolTipText},     {"window", QPalette::Window},
    {"windowText", QPalette::WindowText},       {"placeholderText", QPalette::PlaceholderText},
};

void applyGroup(QObject* quickGroup, const QPalette& palette, QPalette::ColorGroup group)
{
    if (!quickGroup)
        return;
    for (const auto& [name, role] : quickRoles)
        quickGroup->setProperty(name, palette.color(group, role));
}

} // namespace

void choose()
{
    // Once: Qt refuses a style set after the first controls loaded.
    static const bool chosen = [] {
        if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
            QQuickStyle::setStyle(QStringLiteral("Fusion"));
        return true;
    }();
    (void)chosen;
}

QPalette paletteFor(bool dark, const QPalette& desktop)
{
    if (ColorScheme::isDark(desktop) == dark)
        return desktop;
    return paletteOf(dark ? darkColors : lightColors);
}

QPalette schemePalette(bool dark)
{
    return paletteFor(dark, ColorScheme::desktopPalette());
}

void followColorScheme(bool dark)
{
    QGuiApplication::setPalette(schemePalette(dark));
}

void followColorScheme(const DesktopAppearance& appearance)
{
    followColorScheme(appearance.dark());
    QObject::connect(&appearance, &DesktopAppearance::darkChanged, &appearance,
                     [&appearance] { followColorScheme(appearance.dark()); });
}

} // namespace qv::ControlsStyle

namespace qv::ControlsStyle {

void applyPalette(QObject& quickPalette, const QPalette& palette)
{
    for (const auto& [name, group] : {std::pair{"active", QPalette::Active}, std::pair{"inactive", QPalette::Inactive},
                                      std::pair{"disabled", QPalette::Disabled}})
        applyGroup(quickPalette.property(name).value<QObject*>(), palette, group);
}

} // namespace qv::ControlsStyle
