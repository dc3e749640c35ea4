#include "tests/app_wayland/TestCompositor.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace qv::test {

namespace {

// Qt ends the program when its compositor goes first: the application goes
// before the compositor does, at the end of the tests.
class ApplicationBeforeCompositor : public ::testing::Environment {
public:
    void TearDown() override { delete qApp; }
};
[[maybe_unused]] const auto* const teardown = ::testing::AddGlobalTestEnvironment(new ApplicationBeforeCompositor);

} // namespace

const WaylandCompositor& testCompositor()
{
    static WaylandCompositor made("1280x800");
    return made;
}

} // namespace qv::test
