#pragma once

#include "tests/app/AppHarness.h"

#include <QObject>

#include <string>

namespace qv::test {

// Every kind of wallpaper at hand under the home: a desktop picture, a
// catalogue with one picture (so it is the picture of every day), an own
// picture and an own video in the state folder, all by relative path.
struct Wallpapers {
    static constexpr const char* desktop = "Pictures/desk.png";
    static constexpr const char* otherDesktop = "Pictures/other.png";
    static constexpr const char* daily = ".quorvalent/catalog/aurora.png";
    static constexpr const char* picture = ".quorvalent/wallpaper-1.png";
    static constexpr const char* video = ".quorvalent/wallpaper-2.mov";

    // A model started on these wallpapers with the given background.json
    // ("{home}" stands for the home's path); the desktop shows `desktop`.
    [[nodiscard]] static AppHarness::Options options(const std::string& appearance);
};

// background.json naming an own wallpaper, in the given mode.
[[nodiscard]] std::string appearanceWith(const char* mode, const char* imagePath);

// How often a signal of the model was emitted since the counter was made.
class SignalCount {
public:
    template <typename Signal>
    SignalCount(AppModel& model, Signal signal)
    {
        QObject::connect(&model, signal, &model, [this] { ++m_count; });
    }
    [[nodiscard]] int operator()() const { return m_count; }

private:
    int m_count = 0;
};

} // namespace qv::test
