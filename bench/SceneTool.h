#pragma once

#include "scene/qt/models/SceneFeed.h"
#include "tests/support/XServer.h"

#include <QQuickView>
#include <QVariantMap>

#include <charconv>
#include <memory>
#include <optional>
#include <string_view>

// What the tools that show the saver scene share.
namespace qv::bench {

// A whole or decimal number, whatever the locale; nothing for anything else.
template <typename T>
[[nodiscard]] std::optional<T> number(std::string_view text)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// An X server of the tool's own, as large as the scene, when there is no
// display; DISPLAY and the xcb platform then point at it.
[[nodiscard]] std::unique_ptr<test::XServer> ownDisplay(int width, int height);

// Loads the scene into the view with its feed and the other properties
// given; false, with QML's errors printed under the tool's name, when it
// does not load.
[[nodiscard]] bool loadScene(QQuickView& view, SceneFeed& feed, const char* tool, const QVariantMap& properties = {});

} // namespace qv::bench
