#include "core/model/AgentSession.h"

#include <gtest/gtest.h>

TEST(Placeholder, Builds) { SUCCEED(); }
