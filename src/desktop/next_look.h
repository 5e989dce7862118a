#pragma once

#include <chrono>

namespace palomire {

class Machine;

// When a host's loop has something to look at next, so it sleeps until then
// instead of waking at every display refresh: a little after the halted
// program wakes (a presentation may follow), never while the program is
// paused (only input and signals wake the loop), and `while_running` while
// the program runs without halting.
std::chrono::steady_clock::time_point NextLook(const Machine& machine,
                                               std::chrono::steady_clock::time_point while_running);

// Milliseconds from now to `when` for poll(), rounded up; -1 for
// time_point::max() (no timeout).
int PollTimeoutMs(std::chrono::steady_clock::time_point when);

}  // namespace palomire
