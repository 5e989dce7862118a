#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// `count` actions at random moments among `moments`; the last may be a key.
std::vector<Action> RandomActions(std::mt19937_64& random, uint32_t frame_count, int count,
                                  const std::vector<Moment>& moments);

// What a host under the verbs lends them and the checks.
class DrivenRun {
 public:
  virtual ~DrivenRun() = default;
  virtual PlaybackControls& Controls() = 0;
  // After a verb: the program looks at the controls again.
  virtual void Wake() = 0;
  // A key for the program, as the host gives it.
  virtual void PressKey(Keystroke key) = 0;
  virtual void Quit(int status) = 0;
  // Whether the screen shows `picture`, palette included.
  virtual bool Shows(const ScanoutImage& picture) = 0;
  // Runs of the program so far: 1, and one more for every replay.
  virtual uint64_t Runs() = 0;
};

// Issues `actions` at their moments as the host reports them, and checks
// every stop shown against the recorder's plain run: picture, palette,
// ticks, and where each step or seek lands. Failures are the test's, with
// the actions issued so far in the message; the run is then ended.
class VerbEngine {
 public:
  VerbEngine(const Reference& reference, std::vector<Action> actions, std::string name,
             DrivenRun& run);
  ~VerbEngine();
  VerbEngine(const VerbEngine&) = delete;
  VerbEngine& operator=(const VerbEngine&) = delete;

  // The program passed `stop`, and the controls decided `next` there.
  void Stopped(const PlaybackStop& stop, PlaybackNext next);
  // The program is held: the next action comes, whatever its moment.
  void Held();
  // The DAC was loaded (a palette chunk).
  void PaletteLoaded();
  // A moment of kind `moment`: the next action comes if it is its moment.
  // True when a verb came.
  bool Opportunity(Moment moment);
  // After the run, with its status and whether a key was left for whatever
  // runs next.
  void Finish(int status, bool key_left);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// The core under `actions` on a host with one thread and a clock of the
// test's own, from a pause at the start of `path`; verbs come at holds,
// stops, waits and between stops (machine events).
void DriveCore(const std::string& path, const Reference& reference,
               const std::vector<Action>& actions, const std::string& name);

}  // namespace palomire::testing
