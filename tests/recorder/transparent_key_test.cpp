// --transparent: the key index as alpha 0 in the PNG frames (tRNS), the GIF
// and the WebP, each read back by a decoder of its own, against the player's
// screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "encode/flic_encoder.h"
#include "machine/vga_rgba.h"
#include "recorder/gif_frames.h"
#include "recorder/steady_period.h"
#include "recorder/webp_frames.h"
#include "support/file_text.h"
#include "support/record_harness.h"
#include "support/shell_run.h"

namespace palomire::testing {
namespace {

constexpr uint8_t kKey = 7;

// A sprite of two colours moving over a background of the key colour, a
// quarter of its width a frame, so that every frame turns pixels it covered
// back into the key; an opaque block stays near a corner.
std::vector<uint8_t> SpritesOverTheKey(bool key_in_every_corner) {
  std::vector<IndexedFrame> frames(10);
  for (size_t f = 0; f < frames.size(); ++f) {
    IndexedFrame& frame = frames[f];
    frame.pixels.assign(320 * 200, kKey);
    for (int i = 0; i < 256; ++i) {
      frame.palette[3 * i] = uint8_t(i);
      frame.palette[3 * i + 1] = uint8_t(255 - i);
      frame.palette[3 * i + 2] = uint8_t(i * 7);
    }
    for (int y = 140; y < 190; ++y) {
      for (int x = 10; x < 70; ++x) frame.pixels[size_t(y) * 320 + x] = 3;
    }
    if (!key_in_every_corner) frame.pixels[319] = 4;
    const int left = 40 + int(f) * 25, top = 60 + int(f) * 3;
    for (int y = top; y < top + 30; ++y) {
      for (int x = left; x < left + 100; ++x) {
        frame.pixels[size_t(y) * 320 + x] = (x + y) % 9 == 0 ? 2 : 1;
      }
    }
  }
  return EncodeFlic(frames, FlicKind::kFlc, 40);
}

// The screen with the key's pixels transparent.
std::vector<uint32_t> Keyed(const Shown& shown) {
  std::vector<uint32_t> out = shown.rgb;
  for (size_t i = 0; i < out.size(); ++i) {
    if (shown.screen.pixels[i] == kKey) out[i] = kTransparentPixel;
  }
  return out;
}

ShellRun Record(const std::string& arguments) {
  return RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + arguments);
}

// Each frame of the file's loop, the key's pixels transparent.
std::vector<std::vector<uint32_t>> KeyedLoop(const std::string& file) {
  std::vector<std::vector<uint32_t>> out;
  for (const Shown& shown : SteadyPeriod(file, {}, 320, 200).changes) out.push_back(Keyed(shown));
  return out;
}

TEST(TransparentKey, TheGifShowsTheKeyAsTransparentInEveryFrame) {
  const TempFile file(SpritesOverTheKey(true));
  const ShellRun run = Record(file.path() + " --transparent 7 --gif " + file.dir() + "/out.gif");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string error;
  const std::optional<DecodedGif> gif = DecodeGif(file.dir() + "/out.gif", &error);
  ASSERT_TRUE(gif) << error;
  std::vector<std::vector<uint32_t>> shown;
  int cleared = 0;
  for (const ShownFrame& frame : gif->frames) {
    if (shown.empty() || shown.back() != frame.rgb) shown.push_back(frame.rgb);
    cleared += frame.cleared_after;
  }
  EXPECT_EQ(shown, KeyedLoop(file.path()));
  EXPECT_GT(cleared, 0) << "the sprite leaves the key behind: pictures are cleared";
}

TEST(TransparentKey, TheWebpShowsTheKeyAsTransparentInEveryFrame) {
  const TempFile file(SpritesOverTheKey(true));
  const ShellRun run = Record(file.path() + " --transparent 7 --webp " + file.dir() + "/out.webp");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string error;
  const std::optional<DecodedWebp> webp = DecodeWebp(file.dir() + "/out.webp", &error);
  ASSERT_TRUE(webp) << error;
  std::vector<std::vector<uint32_t>> shown;
  for (const WebpFrame& frame : DistinctFrames(webp->frames)) {
    std::vector<uint32_t> rgb(frame.argb.size());
    for (size_t i = 0; i < rgb.size(); ++i) {
      const uint32_t alpha = frame.argb[i] >> 24;
      ASSERT_TRUE(alpha == 0 || alpha == 255) << alpha;
      rgb[i] = alpha == 0 ? kTransparentPixel : frame.argb[i] & 0xFFFFFF;
    }
    shown.push_back(std::move(rgb));
  }
  EXPECT_EQ(shown, KeyedLoop(file.path()));
}

// Each PNG frame holds its indices and palette as before, and a tRNS chunk
// that makes the key, and only the key, transparent: ffmpeg's PNG decoder
// reads alpha 0 exactly where the player's screen has the key.
TEST(TransparentKey, ThePngFramesCarryTheKeyInTheirTrns) {
  const TempFile file(SpritesOverTheKey(true));
  const std::string frames = file.dir() + "/frames";
  const ShellRun run = Record(file.path() + " --transparent 7 --frames " + frames);
  ASSERT_EQ(run.status, 0) << run.err;
  RecorderOptions options;
  options.args = {file.path()};
  const Recording recording = palomire::testing::Record(options);
  ASSERT_EQ(TempDir::NamesIn(frames).size(), recording.pictures.size());
  const std::string raw = file.dir() + "/frames.rgba";
  const ShellRun decode =
      RunShell("ffmpeg -v error -i " + frames + "/%05d.png -f rawvideo -pix_fmt rgba " + raw);
  ASSERT_EQ(decode.status, 0) << decode.err;
  std::ifstream in(raw, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), recording.pictures.size() * 320 * 200 * 4);
  for (size_t f = 0; f < recording.pictures.size(); ++f) {
    const ScanoutImage& screen = recording.pictures[f];
    for (size_t i = 0; i < 320 * 200; ++i) {
      const uint8_t* p = &bytes[(f * 320 * 200 + i) * 4];
      const uint8_t* dac = &screen.dac[3 * size_t{screen.pixels[i]}];
      const bool key = screen.pixels[i] == kKey;
      ASSERT_EQ(p[3], key ? 0 : 255) << "frame " << f + 1 << " pixel " << i;
      if (!key) {
        ASSERT_EQ(p[0], WidenDac(dac[0])) << "frame " << f + 1 << " pixel " << i;
      }
    }
  }
}

// auto takes the index of the first picture's four corners; where they do
// not agree, nothing is transparent. The same bytes as the index given, or as
// no key at all.
TEST(TransparentKey, AutoIsTheCornersIndexWhenTheyAgree) {
  for (const bool agree : {true, false}) {
    SCOPED_TRACE(agree ? "corners agree" : "corners differ");
    const TempFile file(SpritesOverTheKey(agree));
    const std::string out = file.dir() + "/";
    for (const std::string& run :
         {" --transparent auto --gif " + out + "auto.gif --webp " + out + "auto.webp",
          std::string(agree ? " --transparent 7" : "") + " --gif " + out + "same.gif --webp " +
              out + "same.webp"}) {
      const ShellRun recorded = Record(file.path() + run);
      ASSERT_EQ(recorded.status, 0) << recorded.err;
    }
    EXPECT_TRUE(ReadFile(out + "auto.gif") == ReadFile(out + "same.gif"));
    EXPECT_TRUE(ReadFile(out + "auto.webp") == ReadFile(out + "same.webp"));
  }
}

}  // namespace
}  // namespace palomire::testing
