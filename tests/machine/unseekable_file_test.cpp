// Files that cannot seek (a FIFO, a character device): read whole at open
// and then read and moved in like any file; an open that waits for a writer
// can be given up; one past the bound is refused with a line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

#include "machine/dos.h"
#include "support/temp_dir.h"

namespace palomire {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes `bytes` into the FIFO at `path` from a thread of its own, closing
// it after them.
std::thread Feed(const std::string& path, Bytes bytes) {
  return std::thread([path, bytes = std::move(bytes)] {
    const int fd = open(path.c_str(), O_WRONLY);
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    close(fd);
  });
}

TEST(UnseekableFile, AFifoIsHeldWholeAndSeeksLikeAFile) {
  testing::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // More than the buffer of a file read from disk, and not a multiple of it.
  Bytes bytes(3 * BufferedFile::kBufferBytes + 5);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 251);
  std::thread writer = Feed(fifo, bytes);
  Dos dos;
  const int file = dos.Open(fifo);
  writer.join();
  ASSERT_GE(file, 0);
  EXPECT_EQ(dos.Size(file), bytes.size());
  Bytes head(16);
  EXPECT_EQ(dos.Read(file, head.data(), 16), 16u);
  EXPECT_EQ(head, Bytes(bytes.begin(), bytes.begin() + 16));
  // Back to the start, as every pass does, and on to the end.
  dos.Seek(file, 0);
  Bytes all(bytes.size() + 10, 0xEE);
  EXPECT_EQ(dos.Read(file, all.data(), uint32_t(all.size())), bytes.size());
  EXPECT_EQ(Bytes(all.begin(), all.begin() + long(bytes.size())), bytes);
  EXPECT_EQ(dos.Tell(file), bytes.size());
  dos.Seek(file, uint32_t(bytes.size() + 100));
  EXPECT_EQ(dos.Read(file, head.data(), 1), 0u);
  EXPECT_TRUE(dos.Lines().empty());
}

// Nobody opens the FIFO for writing: the open waits, asking the caller
// between its waits, and the caller's exception ends it.
TEST(UnseekableFile, AnOpenThatWaitsForAWriterCanBeGivenUp) {
  testing::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Asked {
    int times = 0;
  } asked;
  const auto give_up_at_the_third = [](void* data) {
    if (++static_cast<Asked*>(data)->times == 3) throw std::runtime_error("given up");
  };
  Dos dos;
  EXPECT_THROW(dos.Open(fifo, FarProc{give_up_at_the_third, &asked}), std::runtime_error);
  EXPECT_EQ(asked.times, 3);
  // The descriptor was closed: a writer that opens now finds no reader.
  EXPECT_EQ(open(fifo.c_str(), O_WRONLY | O_NONBLOCK), -1);
  EXPECT_EQ(errno, ENXIO);
}

// A writer that never pauses long (a slow download): the caller is asked
// between the reads too.
TEST(UnseekableFile, ASlowWriterDoesNotHoldOffTheGivingUp) {
  testing::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);  // EPIPE instead, once the reader left
    const int fd = open(fifo.c_str(), O_WRONLY);
    const uint8_t byte = 1;
    for (int i = 0; i < 1000 && write(fd, &byte, 1) == 1; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    close(fd);
  });
  int asked = 0;
  const auto give_up_at_the_third = [](void* data) {
    if (++*static_cast<int*>(data) == 3) throw std::runtime_error("given up");
  };
  Dos dos;
  EXPECT_THROW(dos.Open(fifo, FarProc{give_up_at_the_third, &asked}), std::runtime_error);
  writer.join();
  EXPECT_EQ(asked, 3);
}

TEST(UnseekableFile, OnePastTheBoundIsRefusedWithALine) {
  Dos dos;
  dos.SetMostUnseekableBytes(size_t{1} << 20);
  EXPECT_EQ(dos.Open("/dev/zero"), -1);
  ASSERT_EQ(dos.Lines().size(), 1u);
  EXPECT_EQ(dos.Lines()[0].handle, Dos::kStderr);
  EXPECT_EQ(dos.Lines()[0].text,
            "/dev/zero: more than 1 MiB from a pipe or device, more than is held in memory");
  // The bound is the bound: as much as it is plays.
  testing::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer = Feed(fifo, Bytes(size_t{1} << 20, 1));
  const int file = dos.Open(fifo);
  writer.join();
  ASSERT_GE(file, 0);
  EXPECT_EQ(dos.Size(file), size_t{1} << 20);
}

}  // namespace
}  // namespace palomire
