#include "display/processor_class.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "machine/cpu.h"
#include "machine/machine.h"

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

}  // namespace
}  // namespace palomire
