// The bundled samples, played through the recorder: they play to their last
// frame, and every frame matches its golden checksum.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "frame_checksums.h"
#include "support/delta_step_check.h"
#include "support/record_harness.h"

namespace palomire::samples_test {
namespace {

constexpr uint64_t kPasses = 2;

struct SampleCase {
  const char* file;
  uint16_t magic;
  int height;
  bool palette_changes_while_playing;
};

const SampleCase kSamples[] = {
    {"demo.fli", 0xAF11, 200, false},
    {"tall.flc", 0xAF12, 400, true},
};

void PrintTo(const SampleCase& sample, std::ostream* out) {
  *out << sample.file;
}

std::string SamplePath(const SampleCase& sample) {
  return std::string(PALOMIRE_SOURCE_DIR) + "/samples/" + sample.file;
}

std::string GoldenPath(const SampleCase& sample) {
  return std::string(PALOMIRE_SOURCE_DIR) + "/tests/samples/golden/" + sample.file + ".txt";
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}

testing::Recording Play(const SampleCase& sample) {
  RecorderOptions options;
  options.args = {SamplePath(sample)};
  options.passes = kPasses;
  return testing::Record(std::move(options));
}

class Sample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(Sample, IsAKeptSizeAndShape) {
  const std::vector<uint8_t> file = ReadBytes(SamplePath(GetParam()));
  ASSERT_GE(file.size(), 128u) << SamplePath(GetParam()) << " is missing: run make samples";
  EXPECT_LT(file.size(), 512u * 1024u);
  EXPECT_EQ(U16(file, 4), GetParam().magic);
  EXPECT_EQ(U16(file, 8), 320);
  EXPECT_EQ(U16(file, 10), GetParam().height);
}

// Every pass reaches the header's last frame, and the palette changes during
// playback only where the sample is made to change it (frame 1's palette
// loads again at every pass).
TEST_P(Sample, PlaysToItsLastFrame) {
  const SampleCase& sample = GetParam();
  const std::vector<uint8_t> file = ReadBytes(SamplePath(sample));
  ASSERT_GE(file.size(), 128u);
  const int frames = U16(file, 6);
  const testing::Recording recording = Play(sample);
  ASSERT_EQ(recording.status, 0) << recording.ErrorLine();
  EXPECT_EQ(recording.pictures.size(), kPasses * size_t(frames));

  std::vector<int> last_frame(kPasses + 1, 0);
  int palette_loads_after_frame_one = 0;
  const std::vector<TraceEvent>& events = recording.events;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == TraceEvent::kPresent && size_t(events[i].pass) <= kPasses) {
      last_frame[size_t(events[i].pass)] =
          std::max(last_frame[size_t(events[i].pass)], events[i].frame);
    }
    if (events[i].kind != TraceEvent::kPalette) continue;
    // A palette chunk belongs to the frame whose presentation comes next.
    for (size_t j = i + 1; j < events.size(); ++j) {
      if (events[j].kind != TraceEvent::kPresent) continue;
      if (events[j].frame > 1) ++palette_loads_after_frame_one;
      break;
    }
  }
  for (uint64_t pass = 1; pass <= kPasses; ++pass) {
    EXPECT_EQ(last_frame[pass], frames) << "pass " << pass;
  }
  if (sample.palette_changes_while_playing) {
    EXPECT_GT(palette_loads_after_frame_one, 0);
  } else {
    EXPECT_EQ(palette_loads_after_frame_one, 0);
  }
}

// The packets of every chunk end where its data end (or one pad byte before):
// the sign that the file is read in step with the way it was written.
TEST_P(Sample, ChunksEndAtTheirData) {
  const std::vector<uint8_t> file = ReadBytes(SamplePath(GetParam()));
  ASSERT_GE(file.size(), 128u);
  EXPECT_TRUE(testing::ChunksEndAtTheirData(file));
}

// Two passes, one line per frame. PALOMIRE_UPDATE_GOLDEN=1 rewrites the golden
// file instead (make samples does, after it made the samples).
TEST_P(Sample, FramesMatchTheGoldenChecksums) {
  const SampleCase& sample = GetParam();
  const std::vector<uint8_t> file = ReadBytes(SamplePath(sample));
  ASSERT_GE(file.size(), 128u);
  const testing::Recording recording = Play(sample);
  ASSERT_EQ(recording.status, 0) << recording.ErrorLine();
  const std::vector<std::string> actual = ChecksumLines(recording, U16(file, 6));

  const char* update = std::getenv("PALOMIRE_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(WriteLines(GoldenPath(sample), actual)) << "cannot write " << GoldenPath(sample);
    return;
  }
  const std::vector<std::string> expected = ReadLines(GoldenPath(sample));
  ASSERT_FALSE(expected.empty()) << GoldenPath(sample) << " is missing: run make samples";
  EXPECT_EQ(actual.size(), expected.size());
  int shown = 0;
  for (size_t i = 0; i < std::max(actual.size(), expected.size()) && shown < 10; ++i) {
    const std::string want = i < expected.size() ? expected[i] : "(no line)";
    const std::string got = i < actual.size() ? actual[i] : "(no line)";
    if (want != got) {
      ADD_FAILURE() << "line " << i + 1 << "\n  golden: " << want << "\n  played: " << got;
      ++shown;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bundled, Sample, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<SampleCase>& info) {
                           return std::string(info.param.file).substr(0, 4);
                         });

}  // namespace
}  // namespace palomire::samples_test
