#include "machine/dos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/program_end.h"

namespace palomire {
namespace {

using Bytes = std::vector<uint8_t>;

// A private directory holding one ten-byte file, 0 to 9.
class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "palomire-dos-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream out(File(), std::ios::binary);
    for (char c = 0; c < 10; ++c) out.put(c);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string File() const { return (dir_ / "ten.bin").string(); }

  std::filesystem::path dir_;
  Dos dos;
};

TEST_F(DosFiles, OpenRefusesAMissingFileAndADirectory) {
  EXPECT_EQ(dos.Open((dir_ / "missing.fli").string()), -1);
  EXPECT_EQ(dos.Open(dir_.string()), -1);
  EXPECT_GE(dos.Open(File()), 0);
}

TEST_F(DosFiles, ReadsAdvanceThePosition) {
  const int file = dos.Open(File());
  Bytes first(3), second(3);
  EXPECT_EQ(dos.Read(file, first.data(), 3), 3u);
  EXPECT_EQ(dos.Read(file, second.data(), 3), 3u);
  EXPECT_EQ(first, (Bytes{0, 1, 2}));
  EXPECT_EQ(second, (Bytes{3, 4, 5}));
  EXPECT_EQ(dos.Tell(file), 6u);
  dos.Seek(file, 8);
  EXPECT_EQ(dos.Read(file, first.data(), 1), 1u);
  EXPECT_EQ(first[0], 8);
}

TEST_F(DosFiles, ShortReadFillsWhatTheFileHasAndLeavesTheRest) {
  const int file = dos.Open(File());
  dos.Seek(file, 6);
  Bytes dst(8, 0xEE);
  EXPECT_EQ(dos.Read(file, dst.data(), 8), 4u);
  EXPECT_EQ(dst, (Bytes{6, 7, 8, 9, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(DosFiles, ReadPastTheEndGivesNothing) {
  const int file = dos.Open(File());
  dos.Seek(file, 1000);
  Bytes dst(4, 0xEE);
  EXPECT_EQ(dos.Read(file, dst.data(), 4), 0u);
  EXPECT_EQ(dst, Bytes(4, 0xEE));
}

TEST(DosMemory, AllocateFailsPastTheFreeMemory) {
  Dos dos;
  dos.SetFreeMemory(100000);
  uint8_t* block = dos.Allocate(64000);
  ASSERT_NE(block, nullptr);
  block[0] = block[63999] = 1;  // the whole block is addressable
  EXPECT_EQ(dos.FreeMemory(), 36000u);
  EXPECT_EQ(dos.Allocate(36001), nullptr);
  EXPECT_EQ(dos.FreeMemory(), 36000u);  // a refusal takes nothing
  EXPECT_NE(dos.Allocate(36000), nullptr);
  EXPECT_EQ(dos.Allocate(1), nullptr);
}

TEST(DosMemory, GetMemOverflowRunsTheExitProcReportsAndEndsWith203) {
  Dos dos;
  int exit_proc_calls = 0;
  dos.SetExitProc(FarProc{[](void* data) { ++*static_cast<int*>(data); }, &exit_proc_calls});
  dos.SetFreeMemory(64000 + 100);
  EXPECT_NE(dos.GetMem(64000), nullptr);
  EXPECT_EQ(exit_proc_calls, 0);
  try {
    dos.GetMem(64000);
    FAIL() << "GetMem returned past the free memory";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 203);
  }
  EXPECT_EQ(exit_proc_calls, 1);
  ASSERT_EQ(dos.Lines().size(), 1u);
  EXPECT_EQ(dos.Lines()[0].handle, Dos::kStderr);
  EXPECT_FALSE(dos.Lines()[0].text.empty());
}

}  // namespace
}  // namespace palomire
