// Apart from QtBus: the window tests share QtBus but have an application of
// their own.
#include "tests/app/QtBus.h"
#include "tests/app/QtEvents.h"

namespace qv::test {

void OnPrivateBus::SetUp()
{
    application();
    std::string why;
    bus = QtBus::start(why);
    if (!bus)
        GTEST_SKIP() << why;
}

} // namespace qv::test
