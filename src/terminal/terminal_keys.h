#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "controls/control_keys.h"

namespace palomire {

// The control keys a terminal sends, taken as they come in: a key's escape
// sequence that one read cut in two is put together with the rest from the
// next, and an ESC alone is the Esc key only once nothing has followed it
// for kEscapeWait (a key's sequence comes within that, however it is read).
class TerminalKeys {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kEscapeWait = std::chrono::milliseconds(100);

  // Bytes read at `now`.
  void Add(std::string_view bytes, Clock::time_point now);
  // The keys whole at `now`, in the order they came; the start of one whose
  // rest may still come is kept.
  std::vector<ControlAction> Take(Clock::time_point now);
  // When what is kept is taken as it stands; time_point::max() when nothing is.
  Clock::time_point Deadline() const;

 private:
  std::string kept_;
  Clock::time_point last_bytes_{};  // when the latest bytes came
};

}  // namespace palomire
