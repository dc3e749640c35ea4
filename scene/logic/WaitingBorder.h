#pragma once

#include <optional>
#include <string>

namespace qv {

// The border in the waiting colour that slowly breathes around a card while
// its session waits for the user's approval: from faint to bright and back,
// 1.4 s each way, the glow around it with it. Every waiting period starts
// its own breath from the faint end, also when the same card waits again.
class WaitingBorder {
public:
    // Base lengths, multiplied by the scene scale s.
    static constexpr double lineWidth = 1.5;
    static constexpr double glowRadius = 18;
    // One way of the breath, in seconds.
    static constexpr double halfCycle = 1.4;
    // Opacities of the tint: the line's and the glow's, faint and bright.
    static constexpr double faintLineOpacity = 0.25;
    static constexpr double brightLineOpacity = 0.9;
    static constexpr double faintGlowOpacity = 0;
    static constexpr double brightGlowOpacity = 0.55;

    struct Breath {
        double lineOpacity = faintLineOpacity;
        double glowOpacity = faintGlowOpacity;

        bool operator==(const Breath&) const = default;
    };

    // Follows the card: the id of its session while that session waits,
    // nothing otherwise; `date` is seconds since 1970. A session that starts
    // to wait, or a card that turns to another waiting session, begins a
    // new waiting period.
    void follow(const std::optional<std::string>& waitingSession, double date);

    [[nodiscard]] bool shown() const { return m_since.has_value(); }
    // When the current waiting period began.
    [[nodiscard]] const std::optional<double>& since() const { return m_since; }

    // The border at `date`; faint when no period runs.
    [[nodiscard]] Breath at(double date) const;

    // The breath `seconds` into a waiting period.
    [[nodiscard]] static Breath breath(double seconds);

private:
    std::optional<std::string> m_session;
    std::optional<double> m_since;
};

} // namespace qv
