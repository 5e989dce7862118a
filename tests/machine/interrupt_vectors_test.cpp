// Setting a vector while its handler is being delivered on another thread.
#include "machine/interrupt_vectors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/child_process.h"

namespace palomire {
namespace {

struct InFlight {
  InterruptVectors* vectors;
  FarProc replacement;
  std::atomic<bool> running{false};
  std::atomic<bool> set_returned{false};
  std::atomic<bool> finished{false};
};

// Waits, inside the delivery, until the vector was replaced, then a while
// for Set to return (it must not), and then finishes.
void SlowHandler(void* data) {
  auto& flight = *static_cast<InFlight*>(data);
  flight.running = true;
  testing::WaitUntil([&] { return flight.vectors->Get(8) == flight.replacement; });
  testing::WaitUntil([&] { return flight.set_returned.load(); }, std::chrono::milliseconds(100));
  flight.finished = true;
}

void Other(void*) {}

// The program lets go of a handler's data once Set returns: no call of the
// old handler may still be running then.
TEST(InterruptVectors, SetWaitsForADeliveryInFlight) {
  InterruptVectors vectors;
  InFlight flight{&vectors, FarProc{&Other, nullptr}};
  vectors.Set(8, FarProc{&SlowHandler, &flight});
  std::thread deliverer([&] { vectors.Deliver(8); });
  ASSERT_TRUE(testing::WaitUntil([&] { return flight.running.load(); }));
  vectors.Set(8, flight.replacement);
  const bool finished_before_set_returned = flight.finished;
  flight.set_returned = true;
  deliverer.join();
  EXPECT_TRUE(finished_before_set_returned);
  EXPECT_EQ(vectors.Get(8), flight.replacement);
}

}  // namespace
}  // namespace palomire
