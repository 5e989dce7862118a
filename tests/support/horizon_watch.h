#pragma once

#include <cstdint>
#include <vector>

#include "machine/machine_observer.h"

namespace palomire::testing {

// Wants to hear of the interrupt at count `horizon`, as the recorder does
// for a key or a limit, and notes every count it hears of.
class HorizonWatch : public MachineObserver {
 public:
  uint64_t Irq0Horizon() const override { return horizon; }
  void Irq0Raised(uint64_t count) override { counts.push_back(count); }
  uint64_t horizon = UINT64_MAX;
  std::vector<uint64_t> counts;
};

}  // namespace palomire::testing
