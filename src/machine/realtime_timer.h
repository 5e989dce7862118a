#pragma once

#include <atomic>
#include <thread>

namespace palomire {

class Machine;

// The PIT's oscillator on the wall clock: a thread that raises IRQ 0 on the
// schedule the channel 0 divisor gives, until it is stopped.
class RealtimeTimer {
 public:
  explicit RealtimeTimer(Machine& machine);
  ~RealtimeTimer();  // stops and joins
  RealtimeTimer(const RealtimeTimer&) = delete;
  RealtimeTimer& operator=(const RealtimeTimer&) = delete;

  void Stop();

 private:
  void Run();

  Machine& machine_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace palomire
