#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// The signals whose default action ends the process, as signal(7) lists
// them, written out here rather than taken from the program under test.
namespace palomire::testing {

struct EndingSignal {
  const char* name;  // without "SIG", fit for a test's name
  int signal;
  bool quits;  // SIGHUP, SIGINT, SIGQUIT, SIGTERM: the player's own quit signals
};

inline void PrintTo(const EndingSignal& e, std::ostream* out) {
  *out << e.name;
}

// The standard ones, and the real-time ones at both ends and one inside.
std::vector<EndingSignal> EndingSignalsOfSignal7();

// The environment variables (ASAN_OPTIONS, TSAN_OPTIONS, added to what they
// hold) that keep a sanitizer from catching the crash signals a test sends,
// so that the program's own handling is what it sees: the action the
// program found for them is the default one. `ends_at_once`: the process
// may end with its threads running (a second quit signal), which is no leak.
using Environment = std::vector<std::pair<std::string, std::string>>;
Environment NoSanitizerSignals(bool ends_at_once = false);

}  // namespace palomire::testing
