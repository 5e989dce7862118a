#include "machine/graphics_runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <span>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "machine/twk256_driver.h"
#include "support/vga_fixtures.h"

namespace palomire {
namespace {

using Bytes = std::vector<uint8_t>;
using GR = GraphicsRuntime;

Bytes Twk256Bytes() {
  const auto image = Twk256DriverImage();
  return Bytes(image.begin(), image.end());
}

// Sets the last byte so that the image sums to 0 again after an edit.
void Reseal(Bytes& image) {
  image.back() = 0;
  image.back() = uint8_t(-std::accumulate(image.begin(), image.end(), 0u));
}

// A detection function whose answer and registration the test chooses.
struct Detector {
  static int16_t Detect(void* data) {
    auto& self = *static_cast<Detector*>(data);
    ++self.calls;
    if (self.registers) self.machine->graphics.RegisterBgiDriver(self.image);
    return self.answer;
  }
  GR::DetectProc Proc() { return {&Detect, this}; }

  Machine* machine;
  bool registers = true;
  int16_t answer = 0;
  Bytes image = Twk256Bytes();
  int calls = 0;
};

TEST(GraphicsRuntime, RegisteringBeforeInstallingFails) {
  Machine machine;
  EXPECT_EQ(machine.graphics.RegisterBgiDriver(Twk256DriverImage()), GR::grInvalidDriver);
  EXPECT_EQ(machine.graphics.GraphResult(), GR::grInvalidDriver);
  EXPECT_EQ(machine.graphics.GraphResult(), GR::grOk);  // reading reset it

  // Installing afterwards does not bind the image refused before.
  Detector detector{&machine, false};
  machine.graphics.InstallUserDriver("Twk256", detector.Proc());
  int16_t driver = GR::kDetect, mode = 0;
  machine.graphics.InitGraph(driver, mode, "");
  EXPECT_EQ(machine.graphics.GraphResult(), GR::grFileNotFound);
}

TEST(GraphicsRuntime, NamesAreKeptInUpperCase) {
  Machine machine;
  const int16_t number = machine.graphics.InstallUserDriver("Twk256", {});
  EXPECT_GE(number, GR::kFirstUserDriver);
  EXPECT_EQ(machine.graphics.InstallUserDriver("TWK256", {}), number);  // the same entry
  EXPECT_EQ(machine.graphics.RegisterBgiDriver(Twk256DriverImage()), number);
  EXPECT_EQ(machine.graphics.GraphResult(), GR::grOk);
}

TEST(GraphicsRuntime, BadImageHeadersAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(Bytes&);
    int16_t result;
  };
  const Case cases[] = {
      {"signature",
       [](Bytes& b) {
         b[1] = 'X';
         Reseal(b);
       },
       GR::grInvalidDriver},
      {"checksum", [](Bytes& b) { b.back() ^= 1; }, GR::grInvalidDriver},
      {"size past the end", [](Bytes& b) { b.pop_back(); }, GR::grInvalidDriver},
      {"too short for a header", [](Bytes& b) { b.resize(12); }, GR::grInvalidDriver},
      {"major version",
       [](Bytes& b) {
         b[7] = 2;
         Reseal(b);
       },
       GR::grInvalidVersion},
      {"minor version",
       [](Bytes& b) {
         b[8] = 1;
         Reseal(b);
       },
       GR::grInvalidVersion},
      {"name of no installed driver",
       [](Bytes& b) {
         b[14] = '7';
         Reseal(b);
       },
       GR::grInvalidDriver},
  };
  for (const Case& c : cases) {
    Machine machine;
    machine.graphics.InstallUserDriver("Twk256", {});
    Bytes image = Twk256Bytes();
    c.spoil(image);
    EXPECT_EQ(machine.graphics.RegisterBgiDriver(image), c.result) << c.what;
    EXPECT_EQ(machine.graphics.GraphResult(), c.result) << c.what;
  }
}

TEST(GraphicsRuntime, InitGraphOutcomes) {
  struct Case {
    const char* what;
    bool registers;
    int16_t answer;
    int16_t result;
  };
  const Case cases[] = {
      {"detected and registered", true, 0, GR::grOk},
      {"entry without an image", false, 0, GR::grFileNotFound},
      {"hardware absent", true, -1, GR::grNotDetected},
      {"mode the driver lacks", true, 1, GR::grInvalidMode},
  };
  for (const Case& c : cases) {
    Machine machine;
    Detector detector{&machine, c.registers, c.answer};
    const int16_t number = machine.graphics.InstallUserDriver("Twk256", detector.Proc());
    int16_t driver = GR::kDetect, mode = 0;
    machine.graphics.InitGraph(driver, mode, "");
    EXPECT_EQ(detector.calls, 1) << c.what;
    EXPECT_EQ(machine.graphics.GraphResult(), c.result) << c.what;
    EXPECT_EQ(machine.graphics.GraphResult(), GR::grOk) << c.what;
    const bool ok = c.result == GR::grOk;
    EXPECT_EQ(machine.graphics.Settings().initialised, ok) << c.what;
    // Only a successful start changes the video mode.
    EXPECT_EQ(machine.bios.VideoMode(), ok ? Bios::kMode13 : Bios::kTextMode3) << c.what;
    if (ok) {
      EXPECT_EQ(driver, number);
      EXPECT_EQ(mode, 0);
    }
  }
}

// Detection asks the installed drivers in turn; the image a detection
// function registers goes to the entry named in the image's header, whichever
// driver registered it, and InitGraph loads that entry's mode.
TEST(GraphicsRuntime, DetectionBindsTheRegisteredImageByItsHeaderName) {
  for (const char* header_name : {"TWK256", "OTHER"}) {
    SCOPED_TRACE(header_name);
    Machine machine;
    machine.bios.SetVideoMode(Bios::kMode13);
    testing::FillAllPlanes(machine, 0x5A);
    machine.bios.SetVideoMode(Bios::kTextMode3);
    Detector absent{&machine, false, -1};
    Detector twk{&machine};
    std::fill_n(&twk.image[9], 8, 0);  // the name field
    std::copy_n(header_name, std::strlen(header_name), &twk.image[9]);
    Reseal(twk.image);
    machine.graphics.InstallUserDriver("Absent", absent.Proc());
    const int16_t other = machine.graphics.InstallUserDriver("Other", {});
    const int16_t twk256 = machine.graphics.InstallUserDriver("Twk256", twk.Proc());

    int16_t driver = GR::kDetect, mode = 5;
    machine.graphics.InitGraph(driver, mode, "");
    EXPECT_EQ(absent.calls, 1);
    EXPECT_EQ(twk.calls, 1);
    EXPECT_EQ(driver, twk256);
    EXPECT_EQ(mode, 0);
    if (std::string_view(header_name) == "OTHER") {
      // TWK256's entry holds no image, so nothing was set; OTHER's loads.
      EXPECT_EQ(machine.graphics.GraphResult(), GR::grFileNotFound);
      EXPECT_EQ(machine.bios.VideoMode(), Bios::kTextMode3);
      driver = other;
      mode = 0;
      machine.graphics.InitGraph(driver, mode, "");
    }
    EXPECT_EQ(machine.graphics.GraphResult(), GR::grOk);
    testing::ExpectTweakedVideoState(machine);
  }
}

TEST(DriverImage, SerialiseAndParseRoundTrip) {
  DriverImage original;
  original.name = "ABCDEFGH";  // the full eight bytes, no NUL
  original.modes.push_back({"first",
                            0x13,
                            {{DriverOperation::kIndexedPortWrite, 0x3C4, 0x04, 0x06},
                             {DriverOperation::kClearPlanes},
                             {DriverOperation::kIndexedPortWrite, 0x3D4, 0x09, 0x40}}});
  original.modes.push_back({"", 0x12, {}});
  const Bytes bytes = original.Serialise();
  EXPECT_EQ(std::accumulate(bytes.begin(), bytes.end(), 0u) % 256, 0u);
  EXPECT_EQ(size_t(bytes[17] | bytes[18] << 8), bytes.size());

  Bytes padded = bytes;
  padded.resize(bytes.size() + 5, 0xEE);  // bytes after the image's size are not part of it
  for (const Bytes& input : {bytes, padded}) {
    const auto parsed = DriverImage::Parse(input);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->name, original.name);
    ASSERT_EQ(parsed->modes.size(), original.modes.size());
    for (size_t m = 0; m < original.modes.size(); ++m) {
      const DriverMode& want = original.modes[m];
      const DriverMode& got = parsed->modes[m];
      EXPECT_EQ(got.name, want.name);
      EXPECT_EQ(got.base_bios_mode, want.base_bios_mode);
      ASSERT_EQ(got.operations.size(), want.operations.size());
      for (size_t i = 0; i < want.operations.size(); ++i) {
        EXPECT_EQ(got.operations[i].kind, want.operations[i].kind);
        EXPECT_EQ(got.operations[i].port, want.operations[i].port);
        EXPECT_EQ(got.operations[i].index, want.operations[i].index);
        EXPECT_EQ(got.operations[i].value, want.operations[i].value);
      }
    }
    EXPECT_EQ(parsed->Serialise(), bytes);
  }
}

TEST(DriverImage, TruncatedBodyIsRefused) {
  Bytes image = Twk256Bytes();
  image[19] = 2;  // claims a second mode that is not there
  Reseal(image);
  DriverImage::Error error = DriverImage::Error::kNone;
  EXPECT_FALSE(DriverImage::Parse(image, &error).has_value());
  EXPECT_EQ(error, DriverImage::Error::kBadHeader);
}

}  // namespace
}  // namespace palomire
