#pragma once

#include <string>

namespace qv::test {

// Switches the process's numeric locale to one that writes a decimal comma
// (German), compiling it into a temporary folder when the system has none, and
// restores the previous locale afterwards. Texts that must not follow the
// locale are checked under it.
class CommaLocale {
public:
    CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    ~CommaLocale();

    // False when no such locale could be set up; the test then says so.
    [[nodiscard]] bool active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

} // namespace qv::test
