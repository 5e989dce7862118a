#include <gtest/gtest.h>

#include <functional>

#include "machine/machine.h"

namespace palomire {
namespace {

// A vector 08h handler whose body the test writes; it counts its calls and
// notes how deep they nest (a handler must never be entered twice at once).
struct ProbeHandler {
  explicit ProbeHandler(Machine& m) : machine(m) {
    machine.vectors.Set(Machine::kTimerVector, FarProc{&Entry, this});
  }
  static void Entry(void* data) {
    auto& self = *static_cast<ProbeHandler*>(data);
    ++self.calls;
    ++self.depth;
    if (self.depth > self.max_depth) self.max_depth = self.depth;
    if (self.body) self.body(self.calls);
    --self.depth;
  }
  void Eoi() { machine.Out8(0x20, 0x20); }

  Machine& machine;
  std::function<void(int call)> body;
  int calls = 0;
  int depth = 0;
  int max_depth = 0;
};

TEST(Pic, IrqDuringTheHandlerIsHeldUntilItsEoiThenDelivered) {
  Machine machine;
  ProbeHandler handler(machine);
  int calls_when_raised = -1;
  handler.body = [&](int call) {
    if (call == 1) {
      machine.RaiseIrq0();  // the next edge comes while this one is in service
      calls_when_raised = handler.calls;
    }
    handler.Eoi();
  };
  machine.RaiseIrq0();
  EXPECT_EQ(calls_when_raised, 1);  // not delivered inside the handler
  EXPECT_EQ(handler.calls, 2);      // but right after it acknowledged and returned
  EXPECT_EQ(handler.max_depth, 1);
  EXPECT_FALSE(machine.pic.InService());
}

TEST(Pic, RequestLatchHoldsOneIrq) {
  Machine machine;
  ProbeHandler handler(machine);
  handler.body = [&](int call) {
    if (call == 1) {
      for (int i = 0; i < 3; ++i) machine.RaiseIrq0();
    }
    handler.Eoi();
  };
  machine.RaiseIrq0();
  EXPECT_EQ(handler.calls, 2);
  EXPECT_EQ(machine.Irq0Count(), 4u);
}

TEST(Pic, HandlerWithoutEoiBlocksIrq0UntilTheEoi) {
  Machine machine;
  ProbeHandler handler(machine);  // sends no end of interrupt
  machine.RaiseIrq0();
  EXPECT_TRUE(machine.pic.InService());
  machine.RaiseIrq0();
  machine.RaiseIrq0();
  EXPECT_EQ(handler.calls, 1);

  handler.body = [&](int) { handler.Eoi(); };
  handler.Eoi();
  machine.RaiseIrq0();
  // The held request is not lost: it and the new one have both been delivered.
  EXPECT_EQ(handler.calls, 3);
  EXPECT_FALSE(machine.pic.InService());
  EXPECT_EQ(handler.max_depth, 1);
}

}  // namespace
}  // namespace palomire
