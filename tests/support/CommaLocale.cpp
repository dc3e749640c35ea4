#include "tests/support/CommaLocale.h"

#include <clocale>
#include <cstdio>

namespace qv::test {

CommaLocale::CommaLocale() : m_locale(LC_NUMERIC, "de_DE.UTF-8")
{
    if (!m_locale.active())
        return;
    char sample[16];
    std::snprintf(sample, sizeof sample, "%.1f", 1.5);
    m_active = std::string(sample) == "1,5";
}

} // namespace qv::test
