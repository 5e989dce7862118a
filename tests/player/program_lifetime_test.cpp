// However the program ends, even by an exception that is none of its own
// ways out, the timer it hooked is unhooked before its records go.
#include <gtest/gtest.h>

#include <stdexcept>

#include "machine/machine.h"
#include "player/player_main.h"
#include "player_fixtures.h"
#include "support/record_harness.h"

namespace palomire::testing {
namespace {

// Throws from the middle of playback, with the fast timer running.
struct ThrowAtThePicture : PlayerEvents {
  void ChunkPresented(int, int, int, uint16_t) override { throw std::runtime_error("host fault"); }
};

TEST(ProgramLifetime, AnyExceptionRestoresVector08hAndTheTimerRate) {
  TempFile file(BlackFrames(2, 1, 10).Build());
  Machine machine;
  const FarProc bios = machine.vectors.Get(Machine::kTimerVector);
  ThrowAtThePicture events;
  EXPECT_THROW(RunProgram(machine, {file.path()}, &events), std::runtime_error);
  EXPECT_EQ(machine.vectors.Get(Machine::kTimerVector), bios);
  EXPECT_EQ(machine.pit.PeriodClocks(), 65536u);
  // The BIOS handler alone now: a tick reaches no program's records.
  const uint32_t ticks = machine.bios.TimeOfDayTicks();
  machine.RaiseIrq0();
  EXPECT_EQ(machine.bios.TimeOfDayTicks(), ticks + 1);
}

}  // namespace
}  // namespace palomire::testing
