// The settings form kit laid out in a real window: a section without a note
// leaves no gap, a long caption wraps while the control stays centred and
// apart from it, an error flag without a caption draws nothing, a switch
// reaches the trailing edge as a button does, and the cards stay visible on
// a dark palette.
#include "tests/app_window/WindowTestApp.h"
#include "tests/support/QuickItems.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {
namespace {

constexpr const char* form = R"(
import QtQuick
import QtQuick.Controls
import Quorvalent.App
Window {
    width: 420; height: 600; visible: true
    Column {
        width: parent.width
        spacing: 28
        SettingsSection {
            objectName: "bare"
            title: "Layout"
            Rectangle { objectName: "bareContent"; width: 50; height: 40 }
        }
        SettingsSection {
            objectName: "noted"
            title: "Background"
            note: "A note under the content."
            Rectangle { width: 50; height: 40 }
        }
        SettingsSection {
            title: "Look"
            SettingsGroup {
                objectName: "group"
                SettingRow {
                    objectName: "long"
                    title: "Glass"
                    caption: "How much of the wallpaper shows through the cards, said at such length that it cannot fit on one line of this narrow window and has to wrap onto several."
                    Rectangle { objectName: "longControl"; width: 180; height: 24 }
                }
                FormDivider {}
                SettingRow {
                    objectName: "flagOnly"
                    title: "Depth effect"
                    captionIsError: true
                    Rectangle { width: 40; height: 24 }
                }
                FormDivider {}
                SettingRow {
                    objectName: "failed"
                    title: "Picture"
                    caption: "Cannot read the file."
                    captionIsError: true
                    Rectangle { width: 40; height: 24 }
                }
            }
        }
        SettingsSection {
            title: "General"
            SettingsGroup {
                SettingRow {
                    objectName: "switchRow"
                    title: "Open at login"
                    FormSwitch { objectName: "switch"; isOn: true }
                }
                FormDivider {}
                SettingRow {
                    objectName: "buttonRow"
                    title: "Screen saver"
                    Button { objectName: "button"; text: "Open Settings…" }
                }
            }
        }
    }
}
)";

class FormKitTest : public ::testing::Test {
protected:
    FormKitTest()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(form, QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        EXPECT_TRUE(window) << component.errorString().toStdString();
        if (window) {
            EXPECT_TRUE(runUntil([&] { return window->isExposed(); }));
        }
    }

    [[nodiscard]] QQuickItem* item(const char* name) const
    {
        return window ? itemNamed(window->contentItem(), QString::fromLatin1(name)) : nullptr;
    }
    [[nodiscard]] static QQuickItem* caption(QQuickItem* row)
    {
        return itemNamed(row, QStringLiteral("caption"));
    }
    [[nodiscard]] static QColor color(QQuickItem* text) { return text->property("color").value<QColor>(); }

    QGuiApplication& gui = windowTestApplication(); // before anything of Qt's
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(FormKitTest, ASectionWithoutNoteEndsWithItsContent)
{
    QQuickItem* bare = item("bare");
    QQuickItem* content = item("bareContent");
    ASSERT_TRUE(bare && content);
    const QPointF contentInSection = content->mapToItem(bare, QPointF(0, 0));
    EXPECT_DOUBLE_EQ(bare->height(), contentInSection.y() + content->height());

    QQuickItem* noted = item("noted");
    ASSERT_TRUE(noted);
    EXPECT_GT(noted->height(), bare->height() + 10) << "the note and its gap follow the content";
}

TEST_F(FormKitTest, ALongCaptionWrapsAndTheControlStaysCentredAndApart)
{
    QQuickItem* row = item("long");
    QQuickItem* control = item("longControl");
    ASSERT_TRUE(row && control);
    QQuickItem* text = caption(row);
    ASSERT_TRUE(text && text->isVisible());
    EXPECT_GE(text->property("lineCount").toInt(), 3);

    const QRectF textBox = text->parentItem()->mapRectToItem(row, text->parentItem()->boundingRect());
    const QRectF controlBox = control->mapRectToItem(row, control->boundingRect());
    EXPECT_NEAR(textBox.center().y(), row->height() / 2, 1.0);
    EXPECT_NEAR(controlBox.center().y(), row->height() / 2, 1.0);
    EXPECT_GE(controlBox.left() - textBox.right(), 12.0);
    EXPECT_DOUBLE_EQ(controlBox.right(), row->width());
    EXPECT_DOUBLE_EQ(row->height(), textBox.height() + 22) << "11 above and below the text block";
}

TEST_F(FormKitTest, ASwitchIsDrawnUpToTheTrailingEdgeAsAButtonIs)
{
    QQuickItem* switchRow = item("switchRow");
    QQuickItem* buttonRow = item("buttonRow");
    QQuickItem* button = item("button");
    QQuickItem* toggle = item("switch");
    ASSERT_TRUE(switchRow && buttonRow && button && toggle);
    auto* indicator = toggle->property("indicator").value<QQuickItem*>();
    ASSERT_TRUE(indicator);
    const QRectF drawn = indicator->mapRectToItem(switchRow, indicator->boundingRect());
    const QRectF buttonBox = button->mapRectToItem(buttonRow, button->boundingRect());
    EXPECT_DOUBLE_EQ(buttonBox.right(), buttonRow->width());
    EXPECT_NEAR(drawn.right(), buttonBox.right(), 1.0) << "the switches line up with the buttons above and below";
}

TEST_F(FormKitTest, TheErrorFlagColoursOnlyACaptionThatExists)
{
    QQuickItem* flagOnly = item("flagOnly");
    QQuickItem* failed = item("failed");
    QQuickItem* plain = item("long");
    ASSERT_TRUE(flagOnly && failed && plain);
    EXPECT_FALSE(caption(flagOnly)->isVisible());
    EXPECT_TRUE(caption(failed)->isVisible());

    const QColor red = color(caption(failed));
    const QColor secondary = color(caption(plain));
    EXPECT_GT(red.redF(), red.greenF() + 0.3);
    EXPECT_LT(std::abs(secondary.redF() - secondary.greenF()), 0.1) << "secondary text is grey";
}

TEST_F(FormKitTest, CardsAndCaptionsFollowTheWindowsPalette)
{
    ASSERT_TRUE(window);
    QQuickItem* group = item("group");
    ASSERT_TRUE(group);
    QQuickItem* card = group->childItems().value(0);
    ASSERT_TRUE(card);

    struct Case {
        const char* name;
        QColor window, text;
    };
    for (const Case& c : {Case{"light", QColor(0xf6, 0xf5, 0xf4), QColor(0x20, 0x20, 0x20)},
                          Case{"dark", QColor(0x24, 0x24, 0x24), QColor(0xf0, 0xf0, 0xf0)}}) {
        SCOPED_TRACE(c.name);
        QQuickItem* contentItem = window->contentItem();
        QObject* palette = contentItem->property("palette").value<QObject*>();
        ASSERT_TRUE(palette);
        palette->setProperty("window", c.window);
        palette->setProperty("windowText", c.text);
        const QColor fill = card->property("color").value<QColor>();
        EXPECT_EQ(fill.rgb() & 0xffffff, c.text.rgb() & 0xffffff) << "the card is tinted with the text colour";
        EXPECT_NEAR(fill.alphaF(), 0.04, 0.01);
        const QColor red = color(caption(item("failed")));
        const bool darkWindow = c.window.lightness() < 128;
        EXPECT_EQ(red.lightness() > 128, darkWindow) << "red keeps its contrast: " << red.name().toStdString();
    }
}

} // namespace
} // namespace qv::test
