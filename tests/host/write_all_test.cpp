// Writing a whole sequence to a terminal, and the patient form the crash
// give-back uses, which gives up on a terminal that takes nothing.
#include "desktop/write_all.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "support/child_process.h"

namespace palomire {
namespace {

int g_calls = 0;
long TakesNothing(int, const void*, size_t) {
  ++g_calls;
  return 0;
}
long TakesTwoAtATime(int fd, const void* bytes, size_t size) {
  ++g_calls;
  return long(write(fd, bytes, std::min<size_t>(size, 2)));
}

// Runs `write_all` in a child process, which a test can end if it never
// returns: its result, or nullopt when it did not return in time.
std::optional<bool> InChild(const std::function<bool()>& write_all) {
  const pid_t child = fork();
  if (child == 0) _exit(write_all() ? 0 : 1);
  int status = 0;
  const bool ended = testing::WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; },
                                        std::chrono::seconds(5));
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return std::nullopt;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(WriteAll, WritesEveryByteThroughShortWrites) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  g_calls = 0;
  EXPECT_TRUE(WriteAll(ends[1], "\x1b[?1049l", 8, -1, &TakesTwoAtATime));
  EXPECT_EQ(g_calls, 4);
  char read_back[9] = "";
  EXPECT_EQ(read(ends[0], read_back, 8), 8);
  EXPECT_STREQ(read_back, "\x1b[?1049l");
  close(ends[0]);
  close(ends[1]);
}

TEST(WriteAll, AWriteThatTakesNothingEndsIt) {
  for (const int patience_ms : {-1, 500}) {
    SCOPED_TRACE(patience_ms);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_EQ(InChild([&] { return WriteAll(ends[1], "abc", 3, patience_ms, &TakesNothing); }),
              std::optional<bool>(false));
    close(ends[0]);
    close(ends[1]);
  }
}

// A pipe whose buffer is full, and nobody reading it: a terminal stopped
// with Ctrl+S. The patient form gives up after its patience and never
// blocks, though the descriptor blocks.
TEST(WriteAll, ThePatientFormGivesUpOnAFullTerminal) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  const char fill[4096] = {};
  while (write(ends[1], fill, sizeof fill) > 0) {
  }
  fcntl(ends[1], F_SETFL, 0);  // blocking again
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(InChild([&] { return WriteAll(ends[1], "abc", 3, 100); }), std::optional<bool>(false));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace palomire
