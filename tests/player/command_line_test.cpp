#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/command_line.h"

namespace palomire {
namespace {

struct SpeedCase {
  const char* text;
  int32_t speed;
  SpeedProblem problem = SpeedProblem::kNone;
};

class ParseSpeedTest : public ::testing::TestWithParam<SpeedCase> {};

// The argument spelt out in the letters a test name may hold: "$1F" is Hex1F.
std::string ArgumentName(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (c == '$') {
      name += "Hex";
    } else if (c == '-') {
      name += "Minus";
    } else if (c == '+') {
      name += "Plus";
    } else if (c == ' ') {
      name += "Space";
    } else {
      name += "Char" + std::to_string(int(static_cast<unsigned char>(c)));
    }
  }
  return name;
}

TEST_P(ParseSpeedTest, ConvertsOrGivesZero) {
  EXPECT_EQ(ParseSpeed(GetParam().text), GetParam().speed)
      << "argument \"" << GetParam().text << '"';
  EXPECT_EQ(ReadSpeed(GetParam().text).problem, GetParam().problem)
      << "argument \"" << GetParam().text << '"';
}

constexpr SpeedProblem kNaN = SpeedProblem::kNotANumber, kRange = SpeedProblem::kOutOfRange;

INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseSpeedTest,
    ::testing::Values(SpeedCase{"5", 5}, SpeedCase{"$1F", 31}, SpeedCase{"$1f", 31},
                      SpeedCase{"  7", 7}, SpeedCase{"+7", 7}, SpeedCase{"-5", -5},
                      SpeedCase{"-$10", -16}, SpeedCase{"0", 0}, SpeedCase{"abc", 0, kNaN},
                      SpeedCase{"12a", 0, kNaN}, SpeedCase{"1 2", 0, kNaN}, SpeedCase{"", 0, kNaN},
                      SpeedCase{"$", 0, kNaN}, SpeedCase{"-", 0, kNaN}, SpeedCase{"$1G", 0, kNaN},
                      SpeedCase{"2147483647", INT32_MAX}, SpeedCase{"2147483648", 0, kRange},
                      SpeedCase{"-2147483648", INT32_MIN}, SpeedCase{"-2147483649", 0, kRange},
                      SpeedCase{"$FFFFFFFF", -1}, SpeedCase{"$100000000", 0, kRange},
                      SpeedCase{"99999999999999999999999x", 0, kNaN},
                      SpeedCase{"00000000000000000000012", 12}, SpeedCase{"7 ", 0, kNaN}),
    [](const auto& info) { return ArgumentName(info.param.text); });

// What the hosts print after the run, for each way the program takes its
// arguments: the speed only as the second of exactly two. A command's option
// word is the program's only after "--", where it is no option.
TEST(CommandLineNotice, SaysHowArgumentsThatLookMeantOtherwiseWereTaken) {
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> notice;
  } cases[] = {
      {{}, std::nullopt},
      {{"a.fli"}, std::nullopt},
      {{"a.fli", "70"}, std::nullopt},
      {{"a.fli", "-5"}, std::nullopt},  // a number: no delay is what it says
      {{"a.fli", "0"}, std::nullopt},
      {{"a.fli", "abc"}, "speed \"abc\" is not a number; played with no delay"},
      {{"a.fli", "b.flc"}, "speed \"b.flc\" is not a number; played with no delay"},
      {{"a.fli", "2147483648"}, "speed \"2147483648\" is out of range; played with no delay"},
      {{"a.fli", "--version"}, "speed \"--version\" is not a number; played with no delay"},
      {{"a.fli", "1\x1b[2J"}, "speed \"1\\x1b[2J\" is not a number; played with no delay"},
      {{"a.fli", "10", "b.flc"},
       "only FILE [SPEED] is read: \"10\" and \"b.flc\" ignored; played at the file's own speed"},
      {{"a.fli", "b", "c", "d"},
       "only FILE [SPEED] is read: \"b\", \"c\" and \"d\" ignored; played at the file's own "
       "speed"},
      {{"a.fli", "b", "c", "d", "e", "f"},
       "only FILE [SPEED] is read: \"b\", \"c\", \"d\" and 2 more ignored; played at the "
       "file's own speed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandLineNotice(c.args), c.notice) << c.args.size() << " arguments";
  }
}

// After "Unsupported resolution": the size, and what plays it.
TEST(PictureSizeNotice, NamesTheSizeAndWhatPlaysIt) {
  const struct {
    uint16_t width, height;
    bool any_size;
    const char* notice;
  } cases[] = {
      {240, 240, false,
       "unit.flc is 240x240, which the DOS player does not show; --any-size "
       "plays it"},
      {0, 300, false,
       "unit.flc is 320x300, which the DOS player does not show; --any-size "
       "plays it"},
      {4097, 16, false,
       "unit.flc is 4097x16, which the DOS player does not show; --any-size "
       "plays pictures of up to 4096 pixels each way, 4194304 in all"},
      {2048, 2049, true,
       "unit.flc is 2048x2049: --any-size plays pictures of up to 4096 "
       "pixels each way, 4194304 in all"},
      {320, 0, true,
       "unit.flc is 320x0: --any-size plays pictures of up to 4096 pixels each "
       "way, 4194304 in all"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureSizeNotice("unit.flc", c.width, c.height, c.any_size), c.notice);
  }
  // A name is one line, whatever it holds.
  EXPECT_EQ(PictureSizeNotice("a\nb.flc", 1, 1, false).find('\n'), std::string::npos);
}

}  // namespace
}  // namespace palomire
