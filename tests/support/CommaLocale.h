#pragma once

#include "tests/support/ScopedLocale.h"

namespace qv::test {

// Switches the process's numeric locale to one that writes a decimal comma
// (German) and restores the previous locale afterwards. Texts that must not
// follow the locale are checked under it.
class CommaLocale {
public:
    CommaLocale();

    // False when no such locale could be set up; the test then says so.
    [[nodiscard]] bool active() const { return m_active; }

private:
    ScopedLocale m_locale;
    bool m_active = false;
};

} // namespace qv::test
