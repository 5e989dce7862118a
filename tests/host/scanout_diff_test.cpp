// The screens' scanout diff: what changed in the VGA since the picture shown.
#include <gtest/gtest.h>

#include "desktop/scanout_diff.h"
#include "machine/machine.h"

namespace palomire::testing {
namespace {

TEST(ScanoutDiff, FindsTheRowsThatChangedAndAPaletteOrNothingShownIsWhole) {
  Machine machine;
  machine.bios.SetVideoMode(0x13);
  ScanoutDiff diff;
  EXPECT_TRUE(diff.Pending(machine));
  diff.Take(machine);
  EXPECT_TRUE(diff.NewFormat()) << "nothing shown yet";
  diff.Shown();
  EXPECT_FALSE(diff.Pending(machine));

  // Pixels on rows 50 and 120 of the 320x200 picture.
  const uint8_t white = 15;
  machine.vga.WriteBytes(50 * 320 + 7, &white, 1);
  machine.vga.WriteBytes(120 * 320 + 300, &white, 1);
  EXPECT_TRUE(diff.Pending(machine));
  diff.Take(machine);
  EXPECT_FALSE(diff.NewFormat());
  int first = 0, last = 0;
  ASSERT_TRUE(diff.ChangedRows(first, last));
  EXPECT_EQ(first, 50);
  EXPECT_EQ(last, 121);
  diff.Shown();

  // The same pixels again: the VGA changed, the picture did not.
  machine.vga.WriteBytes(50 * 320 + 7, &white, 1);
  diff.Take(machine);
  EXPECT_FALSE(diff.ChangedRows(first, last));

  const uint8_t red[3] = {63, 0, 0};
  machine.vga.LoadDac(0, 1, red);
  diff.Take(machine);
  EXPECT_TRUE(diff.NewFormat()) << "a palette change repaints everything";
  diff.Shown();
  diff.Forget();
  EXPECT_TRUE(diff.Pending(machine));
  diff.Take(machine);
  EXPECT_TRUE(diff.NewFormat()) << "forgotten: drawn whole";
}

}  // namespace
}  // namespace palomire::testing
