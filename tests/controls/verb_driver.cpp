/*
 * Plays a script of verbs into a run of the program and checks what the controls show against a
 * recorded reference. Stops, waits and machine events reach CoreRun as callbacks, and it passes
 * them to the engine, which decides whether the next action is due, issues it through DrivenRun
 * and notes where it must land. A later stop or hold settles that landing and compares ticks,
 * position and picture. The engine must hear of a stop before it is offered that stop as a moment,
 * because conditions and log text read the state kept from it. Everything runs on one thread, from
 * the first pause to Finish.
 */
#include "controls/verb_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace palomire::testing {

namespace {

// Where a step or a seek must land: the controls' rules for it, seen from
// outside.
struct Landing {
  // CheckLanding names these kinds by index in its message, so the order here and there must
  // agree.
  enum Kind { kPresentation, kFrameEnd, kTicks } kind;
  // A presentation number counted from 1, a count of frames done, or a tick count, depending on
  // kind.
  uint64_t value;
};

// A moment that does not come within this many of any kind comes anyway:
// a verb waiting for a run-ahead stop while the program plays on.
constexpr int kPatience = 64;
// Counts the stops of replays too, so a run that keeps replaying fails here instead of going on
// without end.
constexpr uint64_t kMaxStops = 20000;

}  // namespace

class VerbEngine::Impl {
 public:
  Impl(const Reference& reference, std::vector<Action> actions, std::string name, DrivenRun& run)
      : reference_(reference), actions_(std::move(actions)), run_(run) {
    log_ << name << ":";
  }

  // A failed run has reported already and ended with status 1, so nothing more is asked of it.
  // After a key the remaining verbs are dropped on purpose, and what counts is that the key is
  // still waiting. A run that went beyond the reference without a key is not judged on verbs left
  // over.
  void Finish(int status, bool key_left) {
    if (std::getenv("PALOMIRE_VERB_LOG") != nullptr) std::printf("%s\n", Log().c_str());
    if (failed_) return;
    if (key_pressed_) {
      EXPECT_EQ(status, 0) << Log();
      EXPECT_TRUE(key_left) << "the key was not left " << Log();
    } else if (!beyond_reference_) {
      EXPECT_EQ(status, 0) << Log();
      EXPECT_EQ(next_, actions_.size()) << "not every verb came " << Log();
      EXPECT_FALSE(landing_) << "the last step or seek never landed " << Log();
    }
  }

  // Stops passed on the way to a target are counted and remembered but not compared, since the
  // controls still show another stop. Those the program plays through or holds at are checked.
  void Stopped(const PlaybackStop& stop, PlaybackNext next) {
    stop_ = stop;
    next_decision_ = next;
    palette_loaded_ = false;
    if (++stops_ > kMaxStops) return Fail("the program never came to a hold");
    if (next != PlaybackNext::kPlay && next != PlaybackNext::kHold) return;
    if (stop.presentation > reference_.presents.size()) {
      beyond_reference_ = true;  // played past what the reference holds: enough
      run_.Quit(0);
      return;
    }
    // While the controls are busy the target is still ahead, so the landing stays pending.
    if (landing_ && !Controls().Busy()) CheckLanding("at its stop");
    CheckShown("a stop shown");
    if (key_pressed_ && ++stops_after_key_ > kStopsAfterKey) {
      Fail("the program went on after the key");
    }
  }

  void PaletteLoaded() { palette_loaded_ = true; }

  // Settles the pending landing before the next action comes, since issuing a step or seek
  // overwrites it. With no action left, the hold ends the run with status 0.
  void Held() {
    if (failed_ || beyond_reference_) return run_.Quit(failed_ ? 1 : 0);
    if (Controls().Busy()) return Fail("held while a step or seek is under way");
    if (key_pressed_) return Fail("held after a key: the key was lost");
    if (landing_) CheckLanding("at a hold");
    CheckShown("a hold");
    if (failed_) return;
    if (next_ < actions_.size()) {
      // Nothing moves while the program is held, so the action's own moment might not come: its
      // kind, skip and condition are all set aside.
      Opportunity(Moment::kHold, /*forced=*/true);
      return;
    }
    run_.Quit(0);  // every verb came, and the last one was checked
  }

  // A moment of kind `moment` came: the next action comes now if it is
  // its moment (a hold is every action's moment).
  bool Opportunity(Moment moment, bool forced = false) {
    // A moment reported while Issue is still at work must not start a second verb inside the
    // first.
    if (issuing_ || failed_ || beyond_reference_) return false;
    if (next_ >= actions_.size()) {
      // Every verb came: a playing program is paused to end on a hold.
      if (key_pressed_ || Controls().Paused() || final_pause_) return false;
      final_pause_ = true;
      log_ << "\n  " << MomentName(moment) << ", at the end: ";
      Issue({Verb::kPause});
      return true;
    }
    Action& action = actions_[next_];
    // Counts moments of every kind offered to this action, not just fitting ones. With a patience
    // of 64, the 65th moment fits whatever its kind, but skip and only_if still apply: an action
    // with skip 2 that has met no fitting moment lets the 65th and 66th go and comes at the 67th.
    ++waited_;
    const Situation now{moment, stop_, next_decision_, palette_loaded_, run_.Runs()};
    const bool fits = action.when == moment || waited_ > kPatience || forced;
    if (!fits || (action.only_if && !action.only_if(now) && !forced)) return false;
    if (action.skip > 0 && !forced) {
      --action.skip;
      return false;
    }
    log_ << "\n  " << MomentName(moment) << " after " << StopText(stop_) << " (run " << run_.Runs()
         << "): ";
    // Actions marked kAtOnce follow in the same moment, without a look at their skip or condition.
    // The index moves on before Issue runs, so a key, which sets it to the end, also ends this
    // loop.
    for (;;) {
      Issue(actions_[next_++].verb);
      waited_ = 0;
      if (next_ >= actions_.size() || actions_[next_].when != Moment::kAtOnce) break;
      log_ << ", ";
    }
    return true;
  }

 private:
  static constexpr int kStopsAfterKey = 6;  // a frame's chunks and its end, and a pass's end

  PlaybackControls& Controls() { return run_.Controls(); }
  std::string Log() const { return log_.str(); }

  // The first failure is the one reported; later ones are mostly its consequences and are dropped.
  void Fail(const std::string& what) {
    if (failed_) return;
    failed_ = true;
    ADD_FAILURE() << what << "\n  shown: " << StopText(Controls().Shown()) << "\n  " << Log();
    run_.Quit(1);
  }

  static std::string StopText(const PlaybackStop& stop) {
    std::ostringstream s;
    s << (stop.frame_end ? "end of frame " : "presentation ")
      << (stop.frame_end ? stop.frames_done : stop.presentation) << " (pass " << stop.pass
      << " frame " << stop.frame << " chunk " << stop.chunk << ", " << stop.ticks << " ticks)";
    return s.str();
  }

  // Works out the expected landing before calling the controls, because the call may change both
  // the stop shown and whether they are busy. Pauses, speeds and keys leave a pending landing in
  // place, so that target must still be reached; a step or seek replaces it.
  void Issue(const Verb& verb) {
    issuing_ = true;
    log_ << VerbText(verb);
    const PlaybackStop shown = Controls().Shown();
    // Where relative steps count from: the target under way, or the stop shown.
    const bool under_way = Controls().Busy() && landing_.has_value();
    // A step adds to a target under way only if both are of the same kind. Stepping back one frame
    // twice from the end of frame 6 wants frame 5, then frame 4, even if the first step has not
    // landed.
    auto from = [&](Landing::Kind kind, uint64_t otherwise) {
      return under_way && landing_->kind == kind ? landing_->value : otherwise;
    };
    // There is no end of frame 0 to land on, so a target before frame 1 becomes the first
    // presentation: two frames done and a step of -3 gives -1, hence presentation 1.
    auto to_frame = [&](int64_t frame) {
      landing_ = frame < 1 ? Landing{Landing::kPresentation, 1}
                           : Landing{Landing::kFrameEnd, uint64_t(frame)};
    };
    switch (verb.kind) {
      case Verb::kPause:
        Controls().Pause();
        break;
      case Verb::kResume:
        Controls().Resume();
        break;
      case Verb::kTogglePause:
        Controls().TogglePause();
        break;
      case Verb::kStepFrames: {
        // Partway through a frame, that frame counts as the current one. With 4 frames done and
        // the fifth begun, the base is 5, so a step of -1 wants the end of frame 4 and +1 the end
        // of frame 6.
        const bool within = !shown.frame_end && shown.presentation > 0;
        const int64_t base =
            int64_t(from(Landing::kFrameEnd, shown.frames_done + (within ? 1 : 0)));
        to_frame(base + verb.arg);
        Controls().StepFrames(int(verb.arg));
        break;
      }
      case Verb::kStepChunks: {
        const int64_t base = int64_t(from(Landing::kPresentation, shown.presentation));
        // Steps back past the start stay at presentation 1: from 3, a step of -5 gives -2, raised
        // to 1.
        landing_ = Landing{Landing::kPresentation, uint64_t(std::max<int64_t>(base + verb.arg, 1))};
        Controls().StepChunks(int(verb.arg));
        break;
      }
      case Verb::kSeekToFrame:
        to_frame(verb.arg);
        Controls().SeekToFrame(uint64_t(verb.arg));
        break;
      case Verb::kSeekInPass: {
        // Turns a frame of the pass into one counted from the start of playback. With 10 frames in
        // pass 2, frame 3 is (2 - 1) * 10 + 3 = 13, and frame 12 is clamped to 10, giving 20. A
        // pass of 0 is taken as the first.
        const int64_t pass = std::max(shown.pass, 1);
        const int64_t n = reference_.frame_count;
        to_frame((pass - 1) * n + std::clamp<int64_t>(verb.arg, 1, n));
        Controls().SeekInPass(uint32_t(verb.arg));
        break;
      }
      case Verb::kSeekSeconds: {
        const int64_t base = int64_t(from(Landing::kTicks, shown.ticks));
        // A second is 1000 ticks, and the target does not go below 0: 5 seconds back from tick
        // 3000 wants tick 0.
        landing_ = Landing{Landing::kTicks, uint64_t(std::max<int64_t>(base + verb.arg * 1000, 0))};
        Controls().SeekSeconds(int(verb.arg));
        break;
      }
      case Verb::kRestart:
        landing_ = Landing{Landing::kFrameEnd, 1};  // frame 1 whole
        Controls().Restart();
        break;
      case Verb::kFaster:
        Controls().Faster();
        break;
      case Verb::kSlower:
        Controls().Slower();
        break;
      case Verb::kNormalSpeed:
        Controls().NormalSpeed();
        break;
      case Verb::kKey:
        key_pressed_ = true;
        next_ = actions_.size();  // nothing after a key: the program ends
        run_.PressKey(Keystroke{0x39, ' '});
        break;
    }
    run_.Wake();
    issuing_ = false;
    // A step to where the program stands is there already.
    if (landing_ && !Controls().Busy()) CheckLanding("at once");
  }

  // The stop shown is the one the last step or seek must land on.
  void CheckLanding(const char* when) {
    // Copied and cleared first, so that one landing is judged once.
    const Landing landing = *landing_;
    landing_.reset();
    const PlaybackStop& shown = Controls().Shown();
    bool right = false;
    switch (landing.kind) {
      case Landing::kPresentation:
        right = !shown.frame_end && shown.presentation == landing.value;
        break;
      case Landing::kFrameEnd:
        right = shown.frame_end && shown.frames_done == landing.value;
        break;
      case Landing::kTicks: {
        // Presentations count from 1, so a 0 names none in the reference, and the landing is then
        // accepted wherever it is.
        const uint64_t presentation = reference_.FirstAtOrAfter(landing.value);
        right = presentation == 0 || (!shown.frame_end && shown.presentation == presentation);
        break;
      }
    }
    if (!right) {
      static constexpr const char* kKinds[] = {"presentation", "end of frame", "ticks"};
      Fail(std::string("landed elsewhere ") + when + ": wanted " + kKinds[landing.kind] + " " +
           std::to_string(landing.value));
    }
  }

  // The stop shown agrees with the recorder's plain run, and the screen
  // shows its picture and palette.
  void CheckShown(const char* where) {
    const PlaybackStop& shown = Controls().Shown();
    // Before the first presentation, or past the last recorded one, there is nothing to compare
    // with. Otherwise presentation n is at index n - 1.
    if (shown.presentation == 0 || shown.presentation > reference_.presents.size()) return;
    const TraceEvent& present = reference_.presents[shown.presentation - 1];
    std::string wrong;
    if (shown.ticks != present.t) wrong += " ticks " + std::to_string(present.t);
    if (shown.pass != present.pass || shown.frame != present.frame) wrong += " frame";
    if (!shown.frame_end && (shown.chunk != present.chunk || shown.type != present.type)) {
      wrong += " chunk";
    }
    // A frame may take several presentations, so its end must match the last one made by then, not
    // the frame number.
    if (shown.frame_end && reference_.PresentedBy(shown.frames_done) != shown.presentation) {
      wrong += " frame end";
    }
    if (!run_.Shows(reference_.pictures[shown.presentation - 1])) wrong += " picture";
    if (!wrong.empty()) Fail(std::string("not the recorder's") + wrong + " at " + where);
  }

  // Held by reference, as is run_: both must outlive the engine.
  const Reference& reference_;
  // The engine's own copy, because Opportunity counts skip down in place.
  std::vector<Action> actions_;
  DrivenRun& run_;
  size_t next_ = 0;  // the next action
  int waited_ = 0;   // moments since it became the next
  bool issuing_ = false;
  bool final_pause_ = false;
  bool key_pressed_ = false;
  int stops_after_key_ = 0;
  bool failed_ = false;
  bool beyond_reference_ = false;
  std::optional<Landing> landing_;  // of the last step or seek, until it lands
  // The last stop the program passed, which during a replay differs from the stop the controls
  // show.
  PlaybackStop stop_;
  PlaybackNext next_decision_ = PlaybackNext::kPlay;
  bool palette_loaded_ = false;
  uint64_t stops_ = 0;
  std::ostringstream log_;
};

VerbEngine::VerbEngine(const Reference& reference, std::vector<Action> actions, std::string name,
                       DrivenRun& run)
    : impl_(std::make_unique<Impl>(reference, std::move(actions), std::move(name), run)) {}

// Defined here because unique_ptr needs the complete Impl to destroy it.
VerbEngine::~VerbEngine() = default;

void VerbEngine::Stopped(const PlaybackStop& stop, PlaybackNext next) {
  impl_->Stopped(stop, next);
}

void VerbEngine::Held() {
  impl_->Held();
}

void VerbEngine::PaletteLoaded() {
  impl_->PaletteLoaded();
}

bool VerbEngine::Opportunity(Moment moment) {
  return impl_->Opportunity(moment);
}

void VerbEngine::Finish(int status, bool key_left) {
  impl_->Finish(status, key_left);
}

namespace {

// The core on a host with one thread and a clock that moves only when the
// program waits for it.
class CoreRun : public ControlHost, public MachineObserver, public DrivenRun {
 public:
  // The engine gets this object while it is still being built, which works because its constructor
  // keeps the reference and makes no call through it.
  CoreRun(const std::string& path, const Reference& reference, std::vector<Action> actions,
          const std::string& name)
      : controls_(path),
        run_(controls_, *this, this),
        engine_(reference, std::move(actions), name, *this) {}

  // Pausing before the run makes it begin under the controls' hold, so the first action can come
  // before playback proceeds.
  void Drive(const std::string& path) {
    controls_.Pause();
    const int status = run_.Run({path});
    engine_.Finish(status, run_.Running()->keyboard.KeyWaiting());
  }

  // DrivenRun
  PlaybackControls& Controls() override { return controls_; }
  void Wake() override { run_.Wake(); }
  void PressKey(Keystroke key) override {
    // As the window does: a key while paused goes on playing, so that the
    // program sees it.
    run_.PushKey(key);
    if (controls_.Paused()) controls_.Resume();
  }
  void Quit(int status) override { run_.Quit(status); }
  bool Shows(const ScanoutImage& picture) override {
    // Reads the machine whose picture is on show, which during a replay need not be the one
    // running.
    run_.Shown()->vga.Scanout(scanout_);
    return SamePicture(scanout_, picture);
  }
  uint64_t Runs() override { return run_.Runs(); }

  // ControlHost
  Nanoseconds Now() override { return now_; }
  void Wait(Nanoseconds deadline, Machine& /*machine*/, uint32_t /*wakeups_seen*/) override {
    // A wait without a deadline is a hold: time would not end it, so the engine must issue a verb
    // or quit.
    if (deadline == kForever) return engine_.Held();
    // Early after a verb: the program looks at the controls again.
    if (!engine_.Opportunity(Moment::kWait)) now_ = std::max(now_, deadline);
  }
  void Stopped(const PlaybackStop& stop, PlaybackNext next) override {
    engine_.Stopped(stop, next);
    // One run-ahead stop is offered twice if the first offer brings no verb, so it counts as two
    // moments towards the patience.
    if (!engine_.Opportunity(Moment::kStop) && next == PlaybackNext::kRunAhead) {
      engine_.Opportunity(Moment::kRunAheadStop);
    }
  }

  // MachineObserver: moments between stops.
  void DacLoaded() override {
    // Told first, so that a condition on this very moment already sees the palette as loaded.
    engine_.PaletteLoaded();
    engine_.Opportunity(Moment::kBetweenStops);
  }
  void KeyboardPolled() override { engine_.Opportunity(Moment::kBetweenStops); }
  void Irq0Raised(uint64_t /*count*/) override { engine_.Opportunity(Moment::kBetweenStops); }

 private:
  // Declaration order matters: run_ is built on controls_, and both must exist before engine_ and
  // outlive it.
  PlaybackControls controls_;
  ControlledRun run_;
  VerbEngine engine_;
  Nanoseconds now_{0};
  ScanoutImage scanout_;
};

}  // namespace

std::string VerbText(const Verb& verb) {
  // Indexed by Verb::Kind, so a new kind needs its name at the same place.
  static constexpr const char* kNames[] = {
      "Pause",       "Resume",      "TogglePause", "StepFrames", "StepChunks",
      "SeekToFrame", "SeekInPass",  "SeekSeconds", "Restart",    "Faster",
      "Slower",      "NormalSpeed", "Key"};
  std::string text = kNames[verb.kind];
  switch (verb.kind) {
    case Verb::kStepFrames:
    case Verb::kStepChunks:
    case Verb::kSeekToFrame:
    case Verb::kSeekInPass:
    case Verb::kSeekSeconds:
      text += "(" + std::to_string(verb.arg) + ")";
      break;
    default:
      break;
  }
  return text;
}

const char* MomentName(Moment moment) {
  // In the order of Moment, whose value is the index.
  static constexpr const char* kNames[] = {"hold", "stop",          "run-ahead stop",
                                           "wait", "between stops", "at once"};
  return kNames[int(moment)];
}

// Takes its choices from the generator passed in, so its state decides the script. `moments` must
// not be empty and frame_count must be at least 1, or the ranges drawn from would be upside down.
std::vector<Action> RandomActions(std::mt19937_64& random, uint32_t frame_count, int count,
                                  const std::vector<Moment>& moments) {
  auto pick = [&](int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(random);
  };
  auto step = [&] {
    const int64_t by = pick(1, 3);
    return pick(0, 2) == 0 ? by : -by;  // back more often: replays
  };
  std::vector<Action> actions;
  for (int i = 0; i < count; ++i) {
    Action action{
        moments[size_t(pick(0, int64_t(moments.size()) - 1))], {Verb::kPause}, int(pick(0, 3))};
    // Twenty equal chances, shared out by the bounds below: 5 to 8 give StepFrames, four in
    // twenty, and 9 to 11 give StepChunks, three in twenty.
    const int64_t kind = pick(0, 19);
    if (kind < 2) {
      action.verb = {Verb::kPause};
    } else if (kind < 4) {
      action.verb = {Verb::kResume};
    } else if (kind < 5) {
      action.verb = {Verb::kTogglePause};
    } else if (kind < 9) {
      action.verb = {Verb::kStepFrames, step()};
    } else if (kind < 12) {
      action.verb = {Verb::kStepChunks, step()};
    } else if (kind < 14) {
      // Reaches into later passes: with 10 frames, a target of 25 is frame 5 of the third pass.
      action.verb = {Verb::kSeekToFrame, pick(1, 3 * int64_t(frame_count))};
    } else if (kind < 15) {
      action.verb = {Verb::kSeekInPass, pick(1, frame_count)};
    } else if (kind < 16) {
      action.verb = {Verb::kSeekSeconds, pick(0, 1) == 0 ? 5 : -5};
    } else if (kind < 17) {
      action.verb = {Verb::kRestart};
    } else {
      static constexpr Verb::Kind kSpeeds[] = {Verb::kFaster, Verb::kSlower, Verb::kNormalSpeed};
      // Here kind is 17, 18 or 19, giving index 0, 1 or 2.
      action.verb = {kSpeeds[kind - 17]};
    }
    actions.push_back(action);
  }
  // One script in six ends with a key. It goes last because Issue drops whatever follows a key.
  if (pick(0, 5) == 0) actions.push_back({Moment::kAtOnce, {Verb::kKey}});
  return actions;
}

void DriveCore(const std::string& path, const Reference& reference,
               const std::vector<Action>& actions, const std::string& name) {
  // A fresh CoreRun for each call, so no clock, controls or log carries over between scripts.
  CoreRun(path, reference, actions, name).Drive(path);
}

}  // namespace palomire::testing
