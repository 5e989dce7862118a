#include "machine/tick_schedule.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "machine/pit.h"

namespace palomire {
namespace {

using Ns = std::chrono::nanoseconds;

// Edge k of a schedule started at `start`: k periods of 1193181 Hz input
// clocks, rounded down to whole nanoseconds from the start.
Ns Edge(Ns start, uint64_t k, uint32_t period_clocks = 1193) {
  return start + Ns(int64_t(k * period_clocks * 1'000'000'000ull / 1193181));
}

TEST(TickSchedule, EdgesFollowTheInputClockWithoutDrift) {
  const Ns start(123'456'789);
  TickSchedule schedule;
  schedule.Restart(start, 1193);
  Ns last_edge{0};
  for (uint64_t k = 1; k <= 100000; ++k) {
    const Ns edge = Edge(start, k);
    last_edge = schedule.NextEdge();
    ASSERT_EQ(last_edge, edge) << "edge " << k;
    ASSERT_EQ(schedule.TakeDue(edge - Ns(1)), 0u) << "edge " << k << " came early";
    ASSERT_EQ(schedule.TakeDue(edge), 1u) << "edge " << k;
  }
  // 100000 periods of 999847.86 ns; adding a period rounded to 999847 ns
  // would have drifted 30 us by now.
  EXPECT_EQ(last_edge - start, Ns(99'984'830'465));
}

TEST(TickSchedule, BiosPeriodOf65536Clocks) {
  TickSchedule schedule;
  schedule.Restart(Ns(0), 65536);
  EXPECT_EQ(schedule.NextEdge(), Ns(54'925'447));
  EXPECT_EQ(schedule.TakeDue(Edge(Ns(0), 4, 65536)), 4u);
}

TEST(TickSchedule, MissedEdgesAreCaughtUp) {
  TickSchedule schedule;
  schedule.Restart(Ns(0), 1193);
  EXPECT_EQ(schedule.TakeDue(Edge(Ns(0), 10) + Ns(500'000)), 10u);
  EXPECT_EQ(schedule.TakeDue(Edge(Ns(0), 10) + Ns(500'000)), 0u);  // each edge once
  EXPECT_EQ(schedule.NextEdge(), Edge(Ns(0), 11));
  EXPECT_EQ(schedule.TakeDue(Edge(Ns(0), 12)), 2u);
}

TEST(TickSchedule, LateByTheStallLimitStillCatchesUp) {
  TickSchedule schedule;
  schedule.Restart(Ns(0), 1193);
  const Ns now = Edge(Ns(0), 1) + TickSchedule::kStallLimit;
  uint64_t due = 0;
  while (Edge(Ns(0), due + 1) <= now) ++due;
  EXPECT_EQ(schedule.TakeDue(now), due);
  EXPECT_EQ(schedule.NextEdge(), Edge(Ns(0), due + 1));
}

TEST(TickSchedule, AfterALongerStallRestartsFromNow) {
  TickSchedule schedule;
  schedule.Restart(Ns(0), 1193);
  ASSERT_EQ(schedule.TakeDue(Edge(Ns(0), 3)), 3u);
  const Ns now = Edge(Ns(0), 4) + TickSchedule::kStallLimit + Ns(1);
  EXPECT_EQ(schedule.TakeDue(now), 1u);
  EXPECT_EQ(schedule.NextEdge(), Edge(now, 1));
  EXPECT_EQ(schedule.TakeDue(Edge(now, 1) - Ns(1)), 0u);
  EXPECT_EQ(schedule.TakeDue(Edge(now, 1)), 1u);
}

// The schedule keeps its start while the divisor stays, and counts from the
// load of a new one, even one of the same value.
TEST(TickSchedule, FollowingTheDivisorRestartsOnlyAtANewLoad) {
  Pit pit;
  TickSchedule schedule;
  EXPECT_TRUE(schedule.FollowDivisor(Ns(0), pit));
  EXPECT_EQ(schedule.NextEdge(), Edge(Ns(0), 1, 65536));
  EXPECT_FALSE(schedule.FollowDivisor(Ns(5'000'000), pit));
  EXPECT_EQ(schedule.NextEdge(), Edge(Ns(0), 1, 65536));
  for (int again = 0; again < 2; ++again) {
    const Ns load(7'000'000 * (again + 1));
    pit.WriteControl(0x34);
    pit.WriteChannel0(0xA9);
    pit.WriteChannel0(0x04);
    EXPECT_TRUE(schedule.FollowDivisor(load, pit)) << again;
    EXPECT_EQ(schedule.NextEdge(), Edge(load, 1)) << again;
    EXPECT_FALSE(schedule.FollowDivisor(load + Ns(1), pit)) << again;
  }
}

}  // namespace
}  // namespace palomire
