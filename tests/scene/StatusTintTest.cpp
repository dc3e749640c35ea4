#include "scene/logic/StatusTint.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct TintCase {
    AgentStatus status;
    Rgba color;
};

class StatusTintTest : public testing::TestWithParam<TintCase> {};

TEST_P(StatusTintTest, Colour)
{
    EXPECT_EQ(StatusTint::color(GetParam().status), GetParam().color) << statusWord(GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Statuses, StatusTintTest,
                         testing::Values(TintCase{AgentStatus::working, {1, 1, 1, 1}},
                                         TintCase{AgentStatus::waiting, {1.0, 0.78, 0.36, 1.0}},
                                         TintCase{AgentStatus::paused, {1, 1, 1, 0.6}},
                                         TintCase{AgentStatus::done, {0.56, 0.89, 0.72, 1.0}},
                                         TintCase{AgentStatus::idle, {1, 1, 1, 0.4}}));

} // namespace
} // namespace qv
