// palomire's own option words (--help, --version, --controls): answered or
// taken wherever they stand before "--"; a file of such a name plays as
// ./--help or after "--", and every other word is the program's.
#include <gtest/gtest.h>

#include "app/version.h"
#include "host/host_test_support.h"

namespace palomire::testing {
namespace {

struct Case {
  std::vector<std::string> args;
  int status;
  std::string out;  // standard output, or its beginning for the help text
  std::string err;
};

constexpr const char* kHelpStart = "Usage: palomire [--controls] [--any-size] FILE [SPEED]\n";

TEST(HelpWords, OptionWordsCountAnywhereBeforeTheDashes) {
  TempDir dir;
  // A file that plays one frame and ends with its own message: it was played.
  const std::vector<uint8_t> played = QuadrantAnimation(200, true);
  for (const char* name : {"--help", "--version", "--controls", "--any-size", "anim.fli"}) {
    dir.Write(name, played);
  }
  const std::string version_line = std::string("palomire ") + kVersion + "\n";
  auto not_found = [](const std::string& word) {
    return "File not found\npalomire: " + word +
           ": No such file or directory (and no option of palomire; see --help)\n";
  };
  const Case cases[] = {
      {{"--help"}, 0, kHelpStart, ""},
      {{"--version"}, 0, version_line, ""},
      {{"--help", "anim.fli"}, 0, kHelpStart, ""},
      {{"anim.fli", "--help"}, 0, kHelpStart, ""},
      {{"anim.fli", "10", "--version"}, 0, version_line, ""},
      {{"--version", "--help"}, 0, version_line, ""},  // the first asked
      {{"./--help"}, 1, "", BrokenFrameLines("./--help")},
      {{"./--version"}, 1, "", BrokenFrameLines("./--version")},
      {{"--", "--help"}, 1, "", BrokenFrameLines("--help")},
      {{"--", "--controls"}, 1, "", BrokenFrameLines("--controls")},
      // --controls after the file plays with the controls: no speed of
      // "--controls" and no notice.
      {{"anim.fli", "--controls"}, 1, "", BrokenFrameLines("anim.fli")},
      // So does --any-size, for a 320x200 file as without it.
      {{"anim.fli", "--any-size"}, 1, "", BrokenFrameLines("anim.fli")},
      {{"--", "--any-size"}, 1, "", BrokenFrameLines("--any-size")},
      {{"anim.fli", "--", "--help"},
       1,
       "",
       BrokenFrameLines("anim.fli") +
           "palomire: speed \"--help\" is not a number; played with no delay\n"},
      {{"--Help"}, 1, "", not_found("--Help")},
      {{"-h"}, 1, "", not_found("-h")},
  };
  for (const Case& c : cases) {
    std::string command = "cd '" + dir.path() + "' && exec '" PALOMIRE_PLAYER_BIN "'";
    std::string what;
    for (const std::string& arg : c.args) {
      command += " '" + arg + "'";
      what += " " + arg;
    }
    Child::Options options;
    options.argv = {"/bin/sh", "-c", command};
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.set_env = {{"SDL_VIDEODRIVER", "dummy"}};
    options.stdout_path = dir.File("out.txt");
    options.stderr_path = dir.File("err.txt");
    Child child(options);
    EXPECT_EQ(child.Wait(), std::optional<int>(c.status)) << what;
    EXPECT_EQ(ReadFile(dir.File("out.txt")).substr(0, c.out.size()), c.out) << what;
    EXPECT_EQ(ReadFile(dir.File("err.txt")), c.err) << what;
  }
}

TEST(HelpWords, HelpThatCannotBeWrittenIsAFailure) {
  for (const char* word : {"--help", "--version"}) {
    Child::Options options;
    options.argv = {PALOMIRE_PLAYER_BIN, word};
    options.stdout_path = "/dev/full";
    Child child(options);
    EXPECT_EQ(child.Wait(), std::optional<int>(1)) << word;
  }
}

}  // namespace
}  // namespace palomire::testing
