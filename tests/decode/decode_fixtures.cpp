#include "decode_fixtures.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace palomire::test {

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Repeat(size_t n, uint8_t value) {
  return Bytes(n, value);
}

Bytes Ramp(size_t n, uint8_t first) {
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(first + i);
  return bytes;
}

Picture::Picture(int lines, uint8_t background)
    : fb1(kFrameBufferBytes, background), fb2(lines == 400 ? kFrameBufferBytes : 0, background) {}

FrameBuffers Picture::frames() {
  return {fb1.data(), fb2.empty() ? nullptr : fb2.data()};
}

uint8_t& Picture::at(int line, int x) {
  std::vector<uint8_t>& buffer = line < kRowsPerFrameBuffer ? fb1 : fb2;
  const int row = line < kRowsPerFrameBuffer ? line : line - kRowsPerFrameBuffer;
  return buffer.at(size_t(row) * kPictureWidth + size_t(x));
}

void Picture::Fill(int line, int x, int count, uint8_t value) {
  for (int i = 0; i < count; ++i) at(line, x + i) = value;
}

void Picture::Copy(int line, int x, const std::vector<uint8_t>& pixels) {
  for (size_t i = 0; i < pixels.size(); ++i) at(line, x + int(i)) = pixels[i];
}

namespace {

::testing::AssertionResult SameBuffer(const std::vector<uint8_t>& actual,
                                      const std::vector<uint8_t>& expected, int first_line) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << "buffer sizes " << actual.size() << " and " << expected.size();
  }
  const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin());
  if (diff.first == actual.end()) return ::testing::AssertionSuccess();
  const size_t i = size_t(diff.first - actual.begin());
  return ::testing::AssertionFailure()
         << "line " << first_line + int(i / kPictureWidth) << " pixel " << i % kPictureWidth
         << ": got " << int(*diff.first) << ", want " << int(*diff.second);
}

}  // namespace

::testing::AssertionResult SamePicture(const Picture& actual, const Picture& expected) {
  ::testing::AssertionResult first = SameBuffer(actual.fb1, expected.fb1, 0);
  if (!first) return first;
  return SameBuffer(actual.fb2, expected.fb2, kRowsPerFrameBuffer);
}

void ExpectPictures(std::span<const PictureCase> cases, const PictureDecoder& decode,
                    CaseData kind) {
  constexpr size_t kStrayBytes = 32;
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Picture expected(c.lines);
    c.expect(expected);

    Picture exact(c.lines);
    const DataEnd exact_end = decode(c.data, FrameBufferWriter{exact.frames()});
    EXPECT_TRUE(SamePicture(exact, expected));
    EXPECT_LE(exact_end.bytes_read, c.data.size());
    if (kind == CaseData::kAsGiven) continue;
    EXPECT_EQ(exact_end.ran_out, kind == CaseData::kCut);
    if (kind == CaseData::kCut) continue;

    SCOPED_TRACE("with stray bytes after the data");
    const Bytes padded = Cat({c.data, Repeat(kStrayBytes, 0xA5)});
    Picture stray(c.lines);
    const DataEnd stray_end = decode(padded, FrameBufferWriter{stray.frames()});
    EXPECT_TRUE(SamePicture(stray, expected));
    EXPECT_FALSE(stray_end.ran_out);
    EXPECT_EQ(stray_end.bytes_read, exact_end.bytes_read);
  }
}

ProgramRig::ProgramRig(int height) {
  program.player.ChunkBuffer =
      std::span(machine.dos.Allocate(kChunkBufferBytes), kChunkBufferBytes);
  program.display.frames.FrameBuffer1 = machine.dos.Allocate(kFrameBufferBytes);
  if (height == 400) program.display.frames.FrameBuffer2 = machine.dos.Allocate(kFrameBufferBytes);
  std::ranges::fill(fb1(), kBackground);
  if (height == 400) std::ranges::fill(fb2(), kBackground);
  program.player.FLIHead.bytes[10] = uint8_t(height & 0xFF);
  program.player.FLIHead.bytes[11] = uint8_t(height >> 8);
}

ProgramRig::~ProgramRig() {
  if (!path_.empty()) std::remove(path_.c_str());
}

void ProgramRig::OpenFile(const std::vector<uint8_t>& bytes) {
  static int serial = 0;
  path_ = ::testing::TempDir() + "decode_" + std::to_string(::getpid()) + "_" +
          std::to_string(serial++) + ".bin";
  std::ofstream(path_, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  program.player.file = machine.dos.Open(path_);
  ASSERT_GE(program.player.file, 0) << path_;
}

}  // namespace palomire::test
