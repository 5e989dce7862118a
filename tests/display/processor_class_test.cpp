#include "display/processor_class.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "machine/cpu.h"
#include "machine/machine.h"
#include "player/player_fixtures.h"
#include "player/player_main.h"
#include "support/record_harness.h"
#include "support/vga_fixtures.h"

namespace palomire {
namespace {

TEST(ProcessorClass, EachModelGivesItsClass) {
  const struct {
    CpuModel model;
    uint16_t first_run;
    uint16_t second_run;  // the 8086's decrement stays overwritten
  } cases[] = {
      {CpuModel::k8086, 0, 1},  {CpuModel::k8088, 1, 1},  {CpuModel::k80286, 2, 2},
      {CpuModel::k80386, 3, 3}, {CpuModel::k80486, 4, 4},
  };
  for (const auto& c : cases) {
    Machine machine(TimeMode::kVirtual, c.model);
    DisplayState display;
    EXPECT_EQ(ProcessorClass(machine.cpu, display), c.first_run) << int(c.model);
    EXPECT_EQ(ProcessorClass(machine.cpu, display), c.second_run) << int(c.model);
  }
}

TEST(ProcessorClass, LeavesFlagsAndStackPointerAsItFoundThem) {
  for (CpuModel model :
       {CpuModel::k8086, CpuModel::k8088, CpuModel::k80286, CpuModel::k80386, CpuModel::k80486}) {
    for (bool fresh : {true, false}) {
      Cpu cpu(model);
      if (!fresh) {
        cpu.LoadFlags(0x0ED5);  // carry, parity, adjust, sign, interrupt, direction, overflow
        cpu.SetStackPointer(0x1233);
      }
      const uint16_t flags = cpu.ReadFlags();
      const uint32_t eflags = model >= CpuModel::k80386 ? cpu.ReadEflags() : 0;
      const uint16_t sp = cpu.StackPointer();
      DisplayState display;
      ProcessorClass(cpu, display);
      EXPECT_EQ(cpu.ReadFlags(), flags) << int(model) << (fresh ? " fresh" : "");
      if (model >= CpuModel::k80386) {
        EXPECT_EQ(cpu.ReadEflags(), eflags) << int(model);
      }
      EXPECT_EQ(cpu.StackPointer(), sp) << int(model);
    }
  }
}

// In a whole run the class decides the width of every linear presentation:
// 32-bit moves from the 386 on, 16-bit moves before it.
TEST(ProcessorClass, PicksTheWidthOfEveryLinearPresentationInARun) {
  const testing::TempFile file(testing::BlackFrames(2, 2, 0).Build());
  const struct {
    CpuModel model;
    bool wide;
  } cases[] = {
      {CpuModel::k8086, false}, {CpuModel::k8088, false}, {CpuModel::k80286, false},
      {CpuModel::k80386, true}, {CpuModel::k80486, true},
  };
  for (const auto& c : cases) {
    Machine machine(TimeMode::kVirtual, c.model);
    machine.keyboard.Push({0x39, ' '});  // playback stops after the first frame
    ASSERT_EQ(RunProgram(machine, {file.path()}), 0) << int(c.model);
    const Vga::MemoryStores stores = machine.vga.Stores();
    // The set-up's presentation and one after each chunk of the first frame.
    const Vga::MemoryStores expected =
        c.wide ? Vga::MemoryStores{0, 0, 3 * 16000} : Vga::MemoryStores{0, 3 * 32000, 0};
    EXPECT_EQ(stores, expected) << int(c.model);
  }
}

}  // namespace
}  // namespace palomire
