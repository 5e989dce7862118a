// The card's 256-colour linear modes, set through the BIOS's video extension:
// a mode of every size that fits its video memory, shown as its own pixels.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "machine/machine.h"
#include "support/vga_fixtures.h"

namespace palomire {
namespace {

constexpr uint16_t kOwnSizeMode = Bios::kOwnSizeMode | Bios::kLinearFrameBuffer;

TEST(VideoExtension, SetsTheLinearModeOfTheSizeAskedFor) {
  Machine machine;
  machine.bios.SetVideoMode(Bios::kMode13);
  const std::vector<uint8_t> grey(768, 0x15);
  machine.vga.LoadDac(0, 256, grey.data());

  ASSERT_EQ(machine.bios.SetLinearMode(105, 61), Bios::kExtensionOk);
  EXPECT_EQ(machine.bios.VideoMode(), kOwnSizeMode);
  EXPECT_EQ(machine.vga.Linear(), (LinearMode{105, 61}));
  EXPECT_EQ(machine.vga.Dac(), DefaultVgaPalette());

  // The frame buffer is shown from its first byte, rows of the width one
  // after the other; the mode set cleared it.
  std::vector<uint8_t> picture(105 * 61);
  std::iota(picture.begin(), picture.end(), uint8_t{1});
  auto image = std::make_unique<ScanoutImage>();
  machine.vga.Scanout(*image);
  EXPECT_EQ(std::vector<uint8_t>(image->pixels.begin(), image->pixels.begin() + 105 * 61),
            std::vector<uint8_t>(105 * 61, 0));
  machine.vga.WriteLinear8(0, picture.data(), picture.size());
  machine.vga.Scanout(*image);
  EXPECT_TRUE(image->graphics);
  EXPECT_TRUE(image->square_pixels);
  EXPECT_EQ(std::tie(image->width, image->height), std::make_tuple(105, 61));
  EXPECT_EQ(std::vector<uint8_t>(image->pixels.begin(), image->pixels.begin() + 105 * 61), picture);
  EXPECT_EQ(image->dac, machine.vga.Dac());
}

TEST(VideoExtension, RefusesSizesTheCardHasNoModeOf) {
  for (const auto& [w, h] : std::vector<std::pair<uint16_t, uint16_t>>{
           {0, 10}, {10, 0}, {4097, 1}, {1, 4097}, {2048, 2049}}) {
    Machine machine;
    machine.bios.SetVideoMode(Bios::kMode13);
    EXPECT_EQ(machine.bios.SetLinearMode(w, h), Bios::kExtensionFailed) << w << "x" << h;
    EXPECT_EQ(machine.bios.VideoMode(), Bios::kMode13);
    EXPECT_FALSE(machine.vga.Linear().on());
  }
  // The largest it has: 4096 wide, and 4 MiB of pixels.
  Machine machine;
  EXPECT_EQ(machine.bios.SetLinearMode(4096, 1024), Bios::kExtensionOk);
  EXPECT_EQ(machine.bios.SetLinearMode(2048, 2048), Bios::kExtensionOk);
}

TEST(VideoExtension, StoresPastTheFrameBufferAreLostAndCounted) {
  Machine machine;
  ASSERT_EQ(machine.bios.SetLinearMode(3, 5), Bios::kExtensionOk);
  const uint32_t words[5] = {0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D, 0x14131211};
  const Vga::MemoryStores stores =
      testing::StoresMadeBy(machine, [&] { machine.vga.WriteLinear32(0, words, 5); });
  EXPECT_EQ(stores, (Vga::MemoryStores{0, 0, 5}));
  EXPECT_EQ(machine.vga.ReadLinear(14), 15);
  EXPECT_EQ(machine.vga.ReadLinear(15), 0);  // past the 15 bytes: nothing there
}

TEST(VideoExtension, TheVgasOwnModesLeaveTheLinearMode) {
  Machine machine;
  ASSERT_EQ(machine.bios.SetLinearMode(640, 480), Bios::kExtensionOk);
  machine.bios.SetVideoMode(Bios::kMode13);
  EXPECT_FALSE(machine.vga.Linear().on());
  auto image = std::make_unique<ScanoutImage>();
  machine.vga.Scanout(*image);
  EXPECT_EQ(std::tie(image->width, image->height), std::make_tuple(320, 200));
  EXPECT_FALSE(image->square_pixels);
  ASSERT_EQ(machine.bios.SetLinearMode(640, 480), Bios::kExtensionOk);
  machine.bios.SetVideoMode(Bios::kTextMode3);
  machine.vga.Scanout(*image);
  EXPECT_FALSE(image->graphics);
}

}  // namespace
}  // namespace palomire
