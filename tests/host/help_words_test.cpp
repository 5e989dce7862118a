// palomire --help and --version: answered before the program runs, and only
// as the first argument; every other command line plays as it always did.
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

constexpr const char* kHelpStart = "Usage: palomire FILE [SPEED]\n";

TEST(HelpWords, HelpAndVersionAsTheFirstWordOthersAsBefore) {
  TempDir dir;
  // A file that plays one frame and ends with its own message: it was played.
  const std::vector<uint8_t> played = QuadrantAnimation(200, true);
  for (const char* name : {"--help", "--version", "anim.fli"}) dir.Write(name, played);
  const std::string version_line = std::string("palomire ") + kVersion + "\n";
  const Case cases[] = {
      {{"--help"}, 0, kHelpStart, ""},
      {{"--version"}, 0, version_line, ""},
      {{"--help", "anim.fli"}, 0, kHelpStart, ""},
      {{"--version", "--help"}, 0, version_line, ""},
      {{"./--help"}, 1, "", "Framehead magic\n"},
      {{"./--version"}, 1, "", "Framehead magic\n"},
      // A speed of 0, said after the run.
      {{"anim.fli", "--help"},
       1,
       "",
       "Framehead magic\npalomire: speed \"--help\" is not a number; played with no delay "
       "(--help is an option only as the first argument)\n"},
      {{"--Help"}, 1, "", "File not found\n"},
      {{"-h"}, 1, "", "File not found\n"},
  };
  for (const Case& c : cases) {
    std::string command = "cd '" + dir.path() + "' && exec '" PALOMIRE_PLAYER_BIN "'";
    for (const std::string& arg : c.args) command += " '" + arg + "'";
    Child::Options options;
    options.argv = {"/bin/sh", "-c", command};
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.set_env = {{"SDL_VIDEODRIVER", "dummy"}};
    options.stdout_path = dir.File("out.txt");
    options.stderr_path = dir.File("err.txt");
    Child child(options);
    const std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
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
