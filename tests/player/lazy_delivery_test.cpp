// Playback on real time, on a fake clock: ticks raised in runs at the halts
// against the same ticks one by one, each halt waking at every edge. The
// program must see the same: the tick of every presentation, TickCount as
// the reset after it leaves it, and the BIOS handler's share of the ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/halt_timer.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "player/player_events.h"
#include "player/player_fixtures.h"
#include "player/player_main.h"
#include "player/program.h"
#include "support/fake_clock.h"
#include "support/file_text.h"
#include "support/record_harness.h"

namespace palomire {
namespace {

using testing::FakeClock;
using Ns = std::chrono::nanoseconds;

struct Presented {
  uint64_t tick;        // Irq0Count at the presentation
  uint32_t bios_ticks;  // calls of the BIOS handler so far
  int32_t count_after;  // TickCount right after the reset
  int pass, frame, chunk;
  friend bool operator==(const Presented&, const Presented&) = default;
};

void PrintTo(const Presented& p, std::ostream* os) {
  *os << "{tick " << p.tick << ", BIOS " << p.bios_ticks << ", after reset " << p.count_after
      << ", pass " << p.pass << " frame " << p.frame << " chunk " << p.chunk << "}";
}

struct Case {
  const char* what;
  std::vector<uint8_t> file;
  std::vector<std::string> args;  // after the file
  int presentations;              // a key is pressed at this one
  int stall_at = 0;               // the clock jumps 300 ms after this presentation
};

// Plays `c` on a fake clock; every presentation costs 150 us of it, so
// ticks also come due while the program runs.
class PacedRun : public PlayerEvents {
 public:
  PacedRun(const Case& c, bool batching) : c_(c) {
    machine_.SetTickBatching(batching);
    testing::TempFile file(c.file, "anim.fli");
    std::vector<std::string> args{file.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    HaltTimer timer(machine_, clock_);
    Program program(machine_, this);
    program_ = &program;
    try {
      PlayerMain(program, args);
    } catch (const ProgramEnd& end) {
      status = end.exit_code;
    }
    eoi_count = machine_.pic.EoiCount();
    sleeps = clock_.sleeps.size();
    bios_ticks = machine_.bios.TimeOfDayTicks();
  }

  void ChunkPresented(int pass, int frame, int chunk, uint16_t) override {
    presented.push_back({machine_.Irq0Count(), machine_.bios.TimeOfDayTicks(),
                         program_->timer.TickCount.load(), pass, frame, chunk});
    clock_.now += Ns(150'000);
    const int n = int(presented.size());
    if (n == c_.stall_at) clock_.now += std::chrono::milliseconds(300);
    if (n == c_.presentations) machine_.keyboard.Push(Keystroke{0x39, ' '});
  }

  std::vector<Presented> presented;
  int status = -1;
  uint64_t eoi_count = 0;
  uint32_t bios_ticks = 0;
  size_t sleeps = 0;  // of the host

 private:
  const Case& c_;
  Machine machine_{TimeMode::kReal};
  FakeClock clock_{machine_};
  Program* program_ = nullptr;
};

std::vector<uint8_t> Sample(const char* name) {
  const std::string bytes =
      testing::ReadFile(std::string(PALOMIRE_SOURCE_DIR) + "/samples/" + name);
  return {bytes.begin(), bytes.end()};
}

TEST(LazyDelivery, RunsOfTicksShowTheProgramWhatSingleTicksShowIt) {
  using testing::BlackFrames;
  const Case cases[] = {
      {"demo.fli at its own speed", Sample("demo.fli"), {}, 40},
      {"demo.fli, FLI speed 1 (14 ms)", Sample("demo.fli"), {"1"}, 100},
      {"demo.fli, FLI speed 14 (200 ms)", Sample("demo.fli"), {"14"}, 12},
      {"tall.flc", Sample("tall.flc"), {}, 70},
      {"speed 1", BlackFrames(6, 2, 1).Build(), {}, 30},
      {"speed 0", BlackFrames(6, 2, 0).Build(), {}, 30},
      {"speed 2000", BlackFrames(2, 1, 2000).Build(), {}, 3},
      {"a stall of 300 ms", Sample("demo.fli"), {}, 30, 7},
      {"a stall at speed 0", BlackFrames(6, 2, 0).Build(), {}, 30, 11},
  };
  for (const Case& c : cases) {
    const PacedRun single(c, false), batched(c, true);
    ASSERT_EQ(single.status, 0) << c.what;
    EXPECT_EQ(batched.status, 0) << c.what;
    ASSERT_GE(single.presented.size(), size_t(c.presentations)) << c.what;
    EXPECT_EQ(batched.presented, single.presented) << c.what;
    EXPECT_EQ(batched.bios_ticks, single.bios_ticks) << c.what;
    EXPECT_EQ(batched.eoi_count, single.eoi_count) << c.what;
    // One sleep a wait (a wait after every chunk and one after every pass),
    // where single ticks sleep once a tick.
    EXPECT_LE(batched.sleeps, 2 * batched.presented.size() + 1) << c.what;
  }
}

}  // namespace
}  // namespace palomire
