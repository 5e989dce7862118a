// The files the player refuses, and how it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "player/fatal_error.h"
#include "player_fixtures.h"
#include "support/record_harness.h"

namespace palomire::testing {
namespace {

struct RefusedCase {
  const char* name;
  std::vector<uint8_t> (*file)();
  const char* message;
  const char* notice;  // the recorder's line after it, after "palomire-record: FILE"
};

std::vector<uint8_t> WrongMagic() {
  FlicBuilder b = BlackFrames(1, 1, 1);
  b.Set16(flic::kHeaderMagic, 0x1234);
  return b.Build();
}
std::vector<uint8_t> Height300() {
  return BlackFrames(1, 1, 1, flic::kFlcMagic, 300).Build();
}
std::vector<uint8_t> Width640() {
  FlicBuilder b = BlackFrames(1, 1, 1);
  b.Set16(flic::kHeaderWidth, 640);
  return b.Build();
}
std::vector<uint8_t> BadFrameType() {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.AddFrame(0x1234);
  return b.Build();
}
std::vector<uint8_t> UnknownChunkInFrame() {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.AddFrame().Chunk(14, {1, 2});
  return b.Build();
}
std::vector<uint8_t> FirstFramePastTheEnd() {
  FlicBuilder b = BlackFrames(1, 1, 1);
  b.Set32(flic::kHeaderFirstFrame, 100000);
  return b.Build();
}
std::vector<uint8_t> FlcFirstFrameZero() {
  FlicBuilder b = BlackFrames(1, 1, 1);
  b.Set32(flic::kHeaderFirstFrame, 0);
  return b.Build();
}
std::vector<uint8_t> FiftyBytes() {
  // The first-frame position at byte 80 is lost: the header reads it as 0.
  std::vector<uint8_t> bytes = BlackFrames(1, 1, 1).Build();
  bytes.resize(50);
  return bytes;
}
std::vector<uint8_t> TruncatedInsideAChunkHeader() {
  std::vector<uint8_t> bytes = BlackFrames(1, 2, 1).Build();
  bytes.resize(bytes.size() - 4);  // the second chunk header loses its type
  return bytes;
}

// The endings of the recorder's line for a broken frame and a broken chunk:
// the inspector says where.
constexpr const char* kBrokenFrame = ": a frame header is broken; palomire-info FILE shows where";
constexpr const char* kBadChunk =
    ": a chunk is of a type it cannot have; palomire-info FILE shows where";

class Refused : public ::testing::TestWithParam<RefusedCase> {};

// The program's one line, and the recorder's line naming the file after it.
TEST_P(Refused, EndsWithItsOneLineAndEverythingRestored) {
  const Recording r = RecordBytes(GetParam().file());
  EXPECT_EQ(r.status, kFatalErrorExit);
  EXPECT_EQ(r.ErrorLine(), GetParam().message);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[1].handle, Dos::kStderr);
  std::string notice = GetParam().notice;
  if (const size_t file = notice.find("FILE"); file != std::string::npos) {
    notice.replace(file, 4, r.file);
  }
  EXPECT_EQ(r.lines[1].text, "palomire-record: " + r.file + notice);
  EXPECT_EQ(r.pit_period_after, 65536u);
  EXPECT_EQ(r.timer_vector_after, r.bios_timer_vector);
  ASSERT_FALSE(r.events.empty());
  EXPECT_EQ(r.events.back().kind, TraceEvent::kExit);
  EXPECT_EQ(r.events.back().status, kFatalErrorExit);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Refused,
    ::testing::Values(
        RefusedCase{"WrongMagic", &WrongMagic, "FLIHead magic", ": not a FLIC file (magic 1234h)"},
        RefusedCase{"Height300", &Height300, "Unsupported resolution",
                    " is 320x300, which the DOS player does not show; --any-size plays it"},
        RefusedCase{"Width640", &Width640, "Unsupported resolution",
                    " is 640x200, which the DOS player does not show; --any-size plays it"},
        RefusedCase{"BadFrameType", &BadFrameType, "Framehead magic", kBrokenFrame},
        RefusedCase{"UnknownChunkInFrame", &UnknownChunkInFrame, "Wrong type", kBadChunk},
        RefusedCase{"FirstFramePastTheEnd", &FirstFramePastTheEnd, "Framehead magic", kBrokenFrame},
        RefusedCase{"FlcFirstFrameZero", &FlcFirstFrameZero, "Framehead magic", kBrokenFrame},
        RefusedCase{"FiftyBytes", &FiftyBytes, "Framehead magic", kBrokenFrame},
        RefusedCase{"TruncatedChunkHeader", &TruncatedInsideAChunkHeader, "Wrong type", kBadChunk}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Refused, MissingFileIsFileNotFound) {
  RecorderOptions options;
  options.args = {"/nonexistent/palomire/none.flc"};
  const Recording r = Record(options);
  EXPECT_EQ(r.status, kFatalErrorExit);
  EXPECT_EQ(r.ErrorLine(), "File not found");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[1].text,
            "palomire-record: /nonexistent/palomire/none.flc: No such file or directory");
  EXPECT_EQ(r.pit_period_after, 65536u);
}

TEST(Refused, ADirectoryIsFileNotFound) {
  RecorderOptions options;
  options.args = {"/tmp"};
  const Recording r = Record(options);
  EXPECT_EQ(r.ErrorLine(), "File not found");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[1].text, "palomire-record: /tmp: Is a directory");
}

TEST(Refused, ADeviceTooLargeToHoldIsSaidBeforeFileNotFound) {
  // DOS's line comes before the program's clear of the text screen and must
  // outlive it.
  RecorderOptions options;
  options.args = {"/dev/zero"};
  Recorder recorder(options);
  recorder.GetMachine().dos.SetMostUnseekableBytes(size_t{1} << 20);
  EXPECT_EQ(recorder.Run(), kFatalErrorExit);
  ASSERT_EQ(recorder.TextLines().size(), 3u);
  EXPECT_EQ(recorder.TextLines()[0].handle, Dos::kStderr);
  EXPECT_EQ(recorder.TextLines()[0].text,
            "/dev/zero: more than 1 MiB from a pipe or device, more than is held in memory");
  EXPECT_EQ(recorder.TextLines()[1].text, "File not found");
  EXPECT_EQ(recorder.TextLines()[2].text, "palomire-record: /dev/zero: File too large");
}

TEST(Refused, ReadOnlyFilePlays) {
  TempFile file(BlackFrames(1, 1, 1).Build());
  ASSERT_EQ(::chmod(file.path().c_str(), 0444), 0);
  RecorderOptions options;
  options.args = {file.path()};
  EXPECT_EQ(Record(options).status, 0);
}

TEST(Refused, AFileNameWithSpacesIsOneArgument) {
  TempFile file(BlackFrames(1, 1, 1).Build(), "my animation.flc");
  RecorderOptions options;
  options.args = {file.path(), "5"};
  const Recording r = Record(options);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.Presents().size(), 1u);
  EXPECT_EQ(r.Presents()[0].t, 5u) << "the speed is still the second argument";
}

struct MemoryCase {
  const char* name;
  uint16_t height;
  size_t free_memory;
};

class HeapOverflow : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(HeapOverflow, Exits203WithTheTimerStopped) {
  TempFile file(BlackFrames(1, 1, 1, flic::kFlcMagic, GetParam().height).Build());
  RecorderOptions options;
  options.args = {file.path()};
  const Recording r = Record(options, 0, GetParam().free_memory);
  EXPECT_EQ(r.status, 203);
  EXPECT_FALSE(r.ErrorLine().empty());
  EXPECT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.pit_period_after, 65536u);
  EXPECT_EQ(r.timer_vector_after, r.bios_timer_vector);
}

INSTANTIATE_TEST_SUITE_P(Buffers, HeapOverflow,
                         ::testing::Values(MemoryCase{"NoChunkBuffer", 200, 1000},
                                           MemoryCase{"NoFrameBuffer1", 200, 256 * 1024 + 100},
                                           MemoryCase{"NoFrameBuffer2", 400,
                                                      256 * 1024 + 64000 + 100}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace palomire::testing

namespace palomire::testing {
namespace {

int16_t ClaimsTheHardware(void*) {
  return 0;
}

TEST(Refused, A400LineModeThatCannotBeSetEndsWithAMessage) {
  // A driver installed earlier wins the detection but has no image to load.
  TempFile file(BlackFrames(1, 1, 1, flic::kFlcMagic, 400).Build());
  RecorderOptions options;
  options.args = {file.path()};
  Recorder recorder(options);
  recorder.GetMachine().graphics.InstallUserDriver("Other", {&ClaimsTheHardware, nullptr});
  EXPECT_EQ(recorder.Run(), kFatalErrorExit);
  ASSERT_EQ(recorder.TextLines().size(), 1u);
  EXPECT_EQ(recorder.TextLines()[0].text, "Cannot set the 320x400 video mode (graphics error -3)");
  EXPECT_EQ(recorder.GetMachine().pit.PeriodClocks(), 65536u);
  for (const TraceEvent& e : recorder.Events()) EXPECT_NE(e.kind, TraceEvent::kPresent);
}

}  // namespace
}  // namespace palomire::testing
