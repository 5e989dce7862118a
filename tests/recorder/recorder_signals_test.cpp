// palomire-record's files written whole: a signal or a file-size limit that
// ends it leaves neither a partial frame nor an unfinished GIF, and a long
// output name still has room for the temporary name beside it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/record_harness.h"
#include "support/shell_run.h"
#include "support/signal_table.h"

namespace palomire::testing {
namespace {

const std::string kDemo = std::string(PALOMIRE_SOURCE_DIR) + "/samples/demo.fli";

// The recorder under `sh -c "SETUP; exec palomire-record ARGS"`.
Child::Options Recorder(const std::string& setup, std::vector<std::string> args) {
  Child::Options options;
  options.argv = {"/bin/sh", "-c", setup + "; exec \"$0\" \"$@\"", PALOMIRE_RECORD_BIN};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.set_env = NoSanitizerSignals();
  return options;
}

// A file-size limit of 2 KB, with SIGXFSZ taking its default action: the
// first picture past it ends the process in the middle of a write.
TEST(RecorderFiles, AFileSizeLimitLeavesNoPartialFrameOrGif) {
  for (const char* option : {"--frames", "--gif"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    const std::string out = dir.File(std::string(option) == "--gif" ? "demo.gif" : "frames");
    if (std::string(option) == "--frames") std::filesystem::create_directory(out);
    Child record(Recorder("ulimit -f 4", {kDemo, option, out}));
    ASSERT_TRUE(record.Wait().has_value());
    EXPECT_EQ(record.killed_by(), SIGXFSZ);
    const std::vector<std::string> left =
        std::string(option) == "--gif" ? dir.Names() : TempDir::NamesIn(out);
    EXPECT_EQ(left, std::vector<std::string>{});
  }
}

// Ended by a signal in the middle of a GIF of many passes, it leaves no
// unfinished GIF behind.
TEST(RecorderFiles, ASignalLeavesNoUnfinishedGif) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    Child record(Recorder("true", {kDemo, "--passes", "100000", "--gif", dir.File("demo.gif")}));
    ASSERT_TRUE(WaitUntil([&] {
      const std::vector<std::string> names = dir.Names();
      return !names.empty() && names[0].rfind(".demo.gif.", 0) == 0;
    }));
    kill(record.pid(), signal);
    ASSERT_TRUE(record.Wait().has_value());
    EXPECT_EQ(record.killed_by(), signal);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
  }
}

TEST(RecorderFiles, AGifNameOf250BytesIsWritten) {
  TempDir dir;
  const std::string gif = dir.File(std::string(246, 'g') + ".gif");
  const ShellRun run = RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + kDemo + " --gif " + gif);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(gif));
  EXPECT_EQ(dir.Names().size(), 1u);
}

// A FLIC from a pipe (the shell's <(...)) is the same file: every frame of
// two passes as from the file itself.
TEST(RecorderFiles, AFileFromAPipeIsPlayedAsTheFile) {
  TempDir dir;
  const std::string command = std::string(PALOMIRE_RECORD_BIN) + " ";
  const ShellRun file = RunShell(command + kDemo + " --passes 2 --frames " + dir.File("file"));
  ASSERT_EQ(file.status, 0) << file.err;
  const ShellRun pipe = RunShell("bash -c " + Quoted(command + "<(cat " + kDemo +
                                                     ") --passes 2 --frames " + dir.File("pipe")));
  ASSERT_EQ(pipe.status, 0) << pipe.err;
  const std::vector<std::string> frames = TempDir::NamesIn(dir.File("file"));
  ASSERT_GT(frames.size(), 2u);
  EXPECT_EQ(TempDir::NamesIn(dir.File("pipe")), frames);
  for (const std::string& name : frames) {
    EXPECT_EQ(ReadFile(dir.File("pipe/" + name)), ReadFile(dir.File("file/" + name))) << name;
  }
}

}  // namespace
}  // namespace palomire::testing
