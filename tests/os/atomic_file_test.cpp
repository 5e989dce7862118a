// Files written whole: under a temporary name until Commit, which nothing
// outlives, neither a failure nor a signal.
#include "os/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "support/file_text.h"
#include "support/signal_table.h"
#include "support/temp_dir.h"

namespace palomire {
namespace {

using testing::TempDir;

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(AtomicFile, AppearsOnlyWhenCommittedWithItsBytesInPlace) {
  TempDir dir;
  const std::string path = dir.File("out.bin");
  {
    AtomicFile file(path);
    file.Write(Bytes("....tail"));
    file.Write(Bytes(std::string(100000, 'x')));  // past the buffer
    file.WriteAt(0, Bytes("head"));
    EXPECT_FALSE(std::filesystem::exists(path));
    file.Commit();
  }
  EXPECT_EQ(testing::ReadFile(path), "headtail" + std::string(100000, 'x'));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.bin"});
  const mode_t mask = umask(0);
  umask(mask);
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "the permissions of a new file";
  {
    AtomicFile dropped(path);
    dropped.Write(Bytes("never"));
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.bin"});
  EXPECT_EQ(testing::ReadFile(path), "headtail" + std::string(100000, 'x'));
}

TEST(AtomicFile, TheTemporaryNameFitsANameOfAnyLength) {
  for (size_t length : {1, 100, 247, 248, 250, 255}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    const std::string temp = AtomicFile::TempPathFor("some/dir/" + name);
    EXPECT_EQ(temp.rfind("some/dir/.", 0), 0u);
    EXPECT_LE(temp.size() - 9, size_t{NAME_MAX});
    EXPECT_EQ(temp.substr(temp.size() - 7), ".XXXXXX");
  }
  TempDir dir;
  const std::string path = dir.File(std::string(NAME_MAX, 'n'));
  AtomicFile file(path);
  file.Write(Bytes("long"));
  file.Commit();
  EXPECT_EQ(testing::ReadFile(path), "long");
}

TEST(AtomicFile, APipeIsWrittenStraightTo) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // there before the writer
  ASSERT_GE(reader, 0);
  AtomicFile file(fifo);
  file.Write(Bytes("through"));
  file.Commit();
  char read_back[16] = "";
  EXPECT_EQ(read(reader, read_back, sizeof read_back), 7);
  EXPECT_STREQ(read_back, "through");
  close(reader);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"fifo"});
}

TEST(AtomicFile, ErrorsNameThePath) {
  TempDir dir;
  const std::string path = dir.File("none/out.bin");
  try {
    AtomicFile file(path);
    FAIL() << "made in a folder that does not exist";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), path + ": No such file or directory");
  }
}

// A signal whose default action ends the process, sent while two files are
// unfinished: both temporary files go, and the process dies of the signal.
class AtomicFileDeathTest : public ::testing::TestWithParam<testing::EndingSignal> {};

TEST_P(AtomicFileDeathTest, ASignalRemovesEveryTemporaryFile) {
  const int signal = GetParam().signal;
  TempDir dir;
  EXPECT_EXIT(
      {
        std::signal(signal, SIG_DFL);  // whatever the test's process had
        AtomicFile gif(dir.File("a.gif"));
        AtomicFile png(dir.File("00001.png"));
        gif.Write(Bytes("unfinished"));
        png.Write(Bytes(std::string(70000, 'p')));
        raise(signal);
        _exit(0);
      },
      ::testing::KilledBySignal(signal), "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, AtomicFileDeathTest,
                         ::testing::ValuesIn(testing::EndingSignalsOfSignal7()),
                         [](const auto& info) { return std::string(info.param.name); });

void ExitWith77(int) {
  _exit(77);
}

// The action the program had is the one taken once the file is gone, and
// the one it has again once no file is unfinished.
TEST(AtomicFileSignals, TheActionThatWasThereIsTakenAndGivenBack) {
  TempDir dir;
  EXPECT_EXIT(
      {
        std::signal(SIGALRM, &ExitWith77);
        AtomicFile file(dir.File("out.flc"));
        raise(SIGALRM);
        _exit(1);
      },
      ::testing::ExitedWithCode(77), "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});

  std::signal(SIGHUP, SIG_IGN);
  std::signal(SIGALRM, &ExitWith77);
  {
    AtomicFile file(dir.File("out.flc"));
    struct sigaction during {};
    sigaction(SIGHUP, nullptr, &during);
    EXPECT_EQ(during.sa_handler, SIG_IGN) << "an ignored signal stays ignored";
    file.Commit();
  }
  struct sigaction after {};
  sigaction(SIGALRM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, &ExitWith77);
  sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  std::signal(SIGHUP, SIG_DFL);
  std::signal(SIGALRM, SIG_DFL);
}

}  // namespace
}  // namespace palomire
