// palomire's command line: its own option words taken out wherever they
// stand before "--", and the program's runs made of the words left.
#include <gtest/gtest.h>

#include "app/host_options.h"

namespace palomire::testing {
namespace {

using Runs = std::vector<std::vector<std::string>>;

// `given` lists palomire's own words in the order they stood, and `runs` has one argument list for
// each run of the program. The views in `given` point at string literals, so they stay valid for
// the whole test program.
struct OptionsCase {
  const char* name;
  std::vector<std::string> args;
  bool controls;
  std::vector<std::string_view> given;
  Runs runs;
};

void PrintTo(const OptionsCase& c, std::ostream* out) {
  *out << c.name;
}

class HostOptionWords : public ::testing::TestWithParam<OptionsCase> {};

// ProgramRuns gets the parsed options and not the command line, so the runs come out right only if
// ParseHostOptions has already removed the option words and the "--".
TEST_P(HostOptionWords, AreTakenOutAndTheRestIsTheProgramsRuns) {
  const OptionsCase& c = GetParam();
  const HostOptions options = ParseHostOptions(c.args);
  EXPECT_EQ(options.controls, c.controls);
  EXPECT_EQ(options.given, c.given);
  EXPECT_EQ(ProgramRuns(options), c.runs);
}

// The controls change how words are divided. Without them all words form one run, even three
// files; with them each file has a run of its own, yet in "a.fli --controls 70" the 70 stays with
// a.fli. Runs{{}} is one run without words, not an empty list. After "--", the words --controls
// and --help are kept as files, and the controls asked for earlier split them into two runs.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, HostOptionWords,
    ::testing::Values(
        OptionsCase{"Nothing", {}, false, {}, Runs{{}}},
        OptionsCase{"FileAndSpeed", {"a.fli", "70"}, false, {}, Runs{{"a.fli", "70"}}},
        OptionsCase{
            "ControlsFirst", {"--controls", "a.fli"}, true, {"--controls"}, Runs{{"a.fli"}}},
        OptionsCase{"ControlsLast", {"a.fli", "--controls"}, true, {"--controls"}, Runs{{"a.fli"}}},
        OptionsCase{"ControlsBetweenFileAndSpeed",
                    {"a.fli", "--controls", "70"},
                    true,
                    {"--controls"},
                    Runs{{"a.fli", "70"}}},
        // Without the controls, more words are the program's, as they always were.
        OptionsCase{"ThreeWordsWithoutControls",
                    {"a.fli", "b.flc", "c.flc"},
                    false,
                    {},
                    Runs{{"a.fli", "b.flc", "c.flc"}}},
        OptionsCase{"AListWithControls",
                    {"--controls", "a.fli", "b.flc", "c.flc"},
                    true,
                    {"--controls"},
                    Runs{{"a.fli"}, {"b.flc"}, {"c.flc"}}},
        OptionsCase{"TwoFilesWithControls",
                    {"a.fli", "b.flc", "--controls"},
                    true,
                    {"--controls"},
                    Runs{{"a.fli"}, {"b.flc"}}},
        OptionsCase{"HelpAndVersionInTheirOrder",
                    {"a.fli", "--version", "--help"},
                    false,
                    {"--version", "--help"},
                    Runs{{"a.fli"}}},
        OptionsCase{"AfterTheDashesEveryWordIsTheProgramsOwn",
                    {"--controls", "--", "--controls", "--help"},
                    true,
                    {"--controls"},
                    Runs{{"--controls"}, {"--help"}}},
        OptionsCase{"DashesWithoutControls", {"--", "--help"}, false, {}, Runs{{"--help"}}},
        OptionsCase{"UnknownOptionsAreWords", {"--Help", "-h"}, false, {}, Runs{{"--Help", "-h"}}},
        OptionsCase{"ADotSlashNameIsAFile", {"./--controls"}, false, {}, Runs{{"./--controls"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace palomire::testing
