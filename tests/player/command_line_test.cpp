#include <gtest/gtest.h>

#include <climits>

#include "player/command_line.h"

namespace palomire {
namespace {

struct SpeedCase {
  const char* text;
  int32_t speed;
};

class ParseSpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(ParseSpeedTest, ConvertsOrGivesZero) {
  EXPECT_EQ(ParseSpeed(GetParam().text), GetParam().speed)
      << "argument \"" << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseSpeedTest,
    ::testing::Values(SpeedCase{"5", 5}, SpeedCase{"$1F", 31}, SpeedCase{"$1f", 31},
                      SpeedCase{"  7", 7}, SpeedCase{"+7", 7}, SpeedCase{"-5", -5},
                      SpeedCase{"-$10", -16}, SpeedCase{"0", 0}, SpeedCase{"abc", 0},
                      SpeedCase{"12a", 0}, SpeedCase{"1 2", 0}, SpeedCase{"", 0}, SpeedCase{"$", 0},
                      SpeedCase{"-", 0}, SpeedCase{"$1G", 0}, SpeedCase{"2147483647", INT32_MAX},
                      SpeedCase{"2147483648", 0}, SpeedCase{"-2147483648", INT32_MIN},
                      SpeedCase{"-2147483649", 0}, SpeedCase{"$FFFFFFFF", -1},
                      SpeedCase{"$100000000", 0}, SpeedCase{"00000000000000000000012", 12},
                      SpeedCase{"7 ", 0}));

}  // namespace
}  // namespace palomire
