#pragma once

#include <string>

namespace qv::test {

// Switches one category of the process's locale (LC_NUMERIC, LC_CTYPE) to a
// named UTF-8 locale such as "de_DE.UTF-8", compiling it into a temporary
// folder when the system has none, and restores the previous locale
// afterwards. Code that must not follow the locale is checked under it.
class ScopedLocale {
public:
    ScopedLocale(int category, const std::string& name);
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    ~ScopedLocale();

    // False when the locale could not be set up; the test then says so.
    [[nodiscard]] bool active() const { return m_active; }

private:
    int m_category;
    std::string m_previous;
    bool m_active = false;
};

} // namespace qv::test
