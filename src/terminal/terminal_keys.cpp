/*
 * Gathers raw terminal input and splits it into key actions, keeping an unfinished key between
 * calls. After Add, call Take, and again at Deadline if bytes remain.
 */
#include "terminal/terminal_keys.h"

namespace palomire {

void TerminalKeys::Add(std::string_view bytes, Clock::time_point now) {
  kept_.append(bytes);
  last_bytes_ = now;
}

std::vector<ControlAction> TerminalKeys::Take(Clock::time_point now) {
  std::vector<ControlAction> actions;
  // At the deadline itself this turns false, so a Take made then no longer waits for more bytes.
  const bool more_may_come = now < last_bytes_ + kEscapeWait;
  size_t taken = 0;
  while (taken < kept_.size()) {
    size_t used = 0;
    const ControlAction action =
        TerminalKey(std::string_view(kept_).substr(taken), used, more_may_come);
    if (used == 0) break;  // the start of a key: its rest may follow
    taken += used;
    if (action != ControlAction::kNone) actions.push_back(action);
  }
  kept_.erase(0, taken);
  return actions;
}

TerminalKeys::Clock::time_point TerminalKeys::Deadline() const {
  // With nothing kept there is no wait to end, hence the latest possible time.
  return kept_.empty() ? Clock::time_point::max() : last_bytes_ + kEscapeWait;
}

}  // namespace palomire
