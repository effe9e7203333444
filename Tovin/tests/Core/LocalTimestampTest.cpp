/*
 * Checks that the whole local timestamp has zero-padded fields and no colons.
 */
#include <regex>

#include <gtest/gtest.h>

#include "Tovin/Core/Time.h"

TEST(TimeTest, LocalTimestampHasDateAndTimeInFileNameForm)
{
    EXPECT_TRUE(std::regex_match(Tovin::Time::GetLocalTimestamp(), std::regex(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)")));
}
