#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "controls/controlled_run.h"
#include "controls/controls_harness.h"
#include "controls/playback_controls.h"

// Verbs of the controls issued at any moment of a run: at a hold, at a stop
// (one that a step or a replay passes on its way too), inside a wait, or
// between stops while the program decodes, as a host's thread may issue
// them. The driver checks every stop the controls show against the
// recorder's plain run: picture, palette and ticks, and that a step or a
// seek lands where it must.
namespace palomire::testing {

struct Verb {
  enum Kind {
    kPause,
    kResume,
    kTogglePause,
    kStepFrames,   // by `arg`
    kStepChunks,   // by `arg`
    kSeekToFrame,  // frame `arg` from the start of playback
    kSeekInPass,   // frame `arg` of the pass shown
    kSeekSeconds,  // by `arg`
    kRestart,
    kFaster,
    kSlower,
    kNormalSpeed,
    kKey,  // a key for the program, as the hosts give it: it resumes a pause
  } kind;
  int64_t arg = 0;
};

// When a verb comes.
enum class Moment {
  kHold,          // the program is held, at a stop or inside a wait
  kStop,          // at any stop
  kRunAheadStop,  // at a stop passed on the way to a target
  kWait,          // the program waits for ticks in real time
  kBetweenStops,  // the program decodes or its timer ticks
  kAtOnce,        // right after the verb before
};

// What the driver knows when a moment comes.
struct Situation {
  Moment moment;
  PlaybackStop stop;    // the last stop the program passed
  PlaybackNext next;    // what the controls decided there
  bool palette_loaded;  // since that stop
  uint64_t runs;
};

struct Action {
  Moment when;
  Verb verb;
  int skip = 0;  // moments of its kind to let go by first
  std::function<bool(const Situation&)> only_if = nullptr;
};

std::string VerbText(const Verb& verb);
const char* MomentName(Moment moment);

// `count` actions at random moments; the last may be a key.
std::vector<Action> RandomActions(std::mt19937_64& random, uint32_t frame_count, int count);

// Runs the program on `path` under `actions`, from a pause at its start.
// Failures are the test's, with the actions issued so far in the message.
// Returns the program's exit status.
int DriveVerbs(const std::string& path, const Reference& reference,
               const std::vector<Action>& actions, const std::string& name);

}  // namespace palomire::testing
