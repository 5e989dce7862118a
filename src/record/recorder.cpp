/*
 * Runs the program once on a machine and records what it shows. Start opens the outputs,
 * RunProgram calls back into the observer and player methods while it plays, and Finish closes the
 * outputs and settles the exit status. Presented chunks and finished frames feed the trace, the
 * frame files and one timeline for GIF, WebP and video. Until the frame of --start-at, quiet_
 * holds output back while the counters go on. IRQ 0 may be raised on another thread, so the key
 * and the trace are under mutex_, and the tick base and quiet_ are atomic.
 */
#include "record/recorder.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <filesystem>

#include "desktop/file_notice.h"
#include "desktop/realtime_timer.h"
#include "flic/chunk_kinds.h"
#include "machine/bios.h"
#include "machine/vga_rgba.h"
#include "player/player_main.h"
#include "png/png_io.h"
#include "record/animation_frames.h"
#include "record/frame_files.h"
#include "record/gif_recording.h"
#include "record/video_recording.h"
#include "record/webp_recording.h"

namespace palomire {

namespace {

// Space bar.
constexpr Keystroke kKey{0x39, ' '};

// The status of a command line that cannot be carried out.
constexpr int kStartPastTheEnd = 2;

// One trace line, without its newline, into `line`.
void ToJson(const TraceEvent& e, char (&line)[160]) {
  switch (e.kind) {
    case TraceEvent::kPresent:
      // With every number at its widest this line has 116 characters, so it fits the buffer uncut.
      std::snprintf(line, sizeof line,
                    "{\"t\":%" PRIu64
                    ",\"event\":\"present\",\"pass\":%d,\"frame\":%d,"
                    "\"chunk\":%d,\"type\":%u}",
                    e.t, e.pass, e.frame, e.chunk, unsigned{e.type});
      break;
    case TraceEvent::kPalette:
      std::snprintf(line, sizeof line, "{\"t\":%" PRIu64 ",\"event\":\"palette\"}", e.t);
      break;
    case TraceEvent::kKey:
      std::snprintf(line, sizeof line, "{\"t\":%" PRIu64 ",\"event\":\"key\"}", e.t);
      break;
    case TraceEvent::kExit:
      std::snprintf(line, sizeof line, "{\"t\":%" PRIu64 ",\"event\":\"exit\",\"status\":%d}", e.t,
                    e.status);
      break;
  }
}

}  // namespace

Recorder::Recorder(RecorderOptions options)
    : options_(std::move(options)),
      machine_(std::make_unique<Machine>(options_.realtime ? TimeMode::kReal : TimeMode::kVirtual)),
      image_(std::make_unique<ScanoutImage>()) {
  machine_->SetObserver(this);
  if (options_.start_at > 1 && !options_.args.empty()) {
    // The target waits for the frame count, which the program reads.
    controls_ = std::make_unique<PlaybackControls>(options_.args[0]);
    // --start-at 5 seeks to frame 4, so that the events of frame 5 are the first to be put out.
    controls_->SeekToFrame(options_.start_at - 1);
    quiet_ = true;
  }
}

Recorder::~Recorder() {
  // Finish closes the trace and clears the pointer; this covers a run that Start refused after it
  // had opened the file.
  if (trace_ != nullptr) std::fclose(trace_);
}

int Recorder::Run() {
  // A refused start skips Finish, which would replace the message Start left in lines_.
  if (const int refused = Start(); refused != 0) return refused;
  int status = 0;
  {
    std::unique_ptr<RealtimeTimer> timer;
    if (options_.realtime) timer = std::make_unique<RealtimeTimer>(*machine_);
    status = RunProgram(*machine_, options_.args, this, ProgramOptions{options_.any_size});
  }  // the machine has no tick source from here on, before the trace ends
  return Finish(status);
}

int Recorder::Start() {
  if (options_.frames_dir) {
    const std::string& dir = *options_.frames_dir;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
      lines_.push_back({Dos::kStderr, "palomire-record: cannot create " + dir});
      return 1;
    }
    // New frames among an earlier run's would pass for one set.
    if (HoldsFrameFiles(dir)) {
      lines_.push_back({Dos::kStderr,
                        "palomire-record: " + dir + " already holds frames; give an empty folder"});
      return 2;
    }
  }
  if (options_.trace_path) {
    trace_ = std::fopen(options_.trace_path->c_str(), "w");
    if (trace_ == nullptr) {
      lines_.push_back({Dos::kStderr, "palomire-record: cannot write " + *options_.trace_path +
                                          ": " + std::strerror(errno)});
      return 1;
    }
  }
  if (options_.video_path && !FfmpegInstalled()) {
    lines_.push_back({Dos::kStderr,
                      "palomire-record: --video needs the ffmpeg program, which is not installed"});
    return 2;
  }
  // Both are 0 unless --scale was given; the three exports share them.
  const int width = options_.gif_width, height = options_.gif_height;
  if (options_.gif_path) {
    exports_.push_back(std::make_unique<AnimationFrames>(
        std::make_unique<GifRecording>(*options_.gif_path, width, height, options_.transparent)));
  }
  if (options_.webp_path) {
    exports_.push_back(std::make_unique<AnimationFrames>(
        std::make_unique<WebpRecording>(*options_.webp_path, width, height, options_.transparent)));
  }
  if (options_.video_path) {
    VideoSettings video;
    video.path = *options_.video_path;
    // The path must end in a known container's suffix: ParseRecorderOptions refuses others, and
    // options built by hand must keep to the same rule.
    video.container = *VideoContainerFor(video.path);
    video.rate = int(options_.video_rate);
    video.extra_args = options_.video_args;
    exports_.push_back(std::make_unique<VideoRecording>(std::move(video), width, height));
  }
  if (!exports_.empty()) {
    std::vector<ShownScreens*> outputs;
    // The timeline gets plain pointers, so exports_ must outlive it; Finish resets the timeline
    // first for this reason.
    for (const auto& output : exports_) outputs.push_back(output.get());
    timeline_ = std::make_unique<ScreenTimeline>(std::move(outputs));
  }
  return 0;
}

int Recorder::Finish(int status) {
  // This replaces what lines_ held, so the recorder's own messages wait in own_lines_ and are
  // appended at the end.
  lines_ = machine_->dos.TakeLines();
  if (!options_.args.empty()) {
    const std::optional<std::string> notice =
        FileNotice("palomire-record", options_.args[0], lines_, FactsOf(machine_->dos),
                   options_.any_size);
    if (notice) lines_.push_back({Dos::kStderr, *notice});
  }
  // A run that ended with another status, or with a failed output, leaves its exports unfinished.
  if (timeline_ && status == 0 && !output_failed_) {
    // The next pass would start where this run ended.
    std::string error;
    if (!timeline_->Finish(Ticks(), &error)) {
      // The message is matched word for word: with other wording in the timeline, the lines that
      // name each output path would be lost.
      if (error == "no picture was shown") {
        for (const auto* path : {&options_.gif_path, &options_.webp_path, &options_.video_path}) {
          if (*path) Fail("palomire-record: cannot write " + **path + ": " + error);
        }
      } else {
        Fail("palomire-record: " + error);
      }
    }
  }
  timeline_.reset();
  exports_.clear();  // an unfinished export leaves no file behind
  // Fail may be called after the program has ended, as just above, when its break can no longer
  // set the status. A nonzero status from the program is kept.
  if (output_failed_ && status == 0) status = 1;
  // Emitted before the trace closes, so its status does not yet count a failure of the trace
  // itself.
  Emit({TraceEvent::kExit, Ticks(), 0, 0, 0, 0, status});
  if (trace_ != nullptr) {
    // fclose writes out what is still buffered, so a full disk may show only here. An earlier
    // failure keeps its own errno.
    if (std::fclose(trace_) != 0 && !trace_failed_) {
      trace_failed_ = true;
      trace_errno_ = errno;
    }
    trace_ = nullptr;
  }
  if (trace_failed_) {
    own_lines_.push_back({Dos::kStderr, "palomire-record: cannot write " + *options_.trace_path +
                                            ": " + std::strerror(trace_errno_)});
    if (status == 0) status = 1;
  }
  lines_.insert(lines_.end(), own_lines_.begin(), own_lines_.end());
  return status;
}

uint64_t Recorder::Ticks() const {
  // Pairs with the release store in PitProgrammed. With a base of 40, an IRQ 0 count of 112 is
  // tick 72.
  const uint64_t base = ticks_base_.load(std::memory_order_acquire);
  if (base == kTimerNotStarted) return 0;
  return machine_->Irq0Count() - base;
}

void Recorder::Emit(const TraceEvent& event) {
  if (!keep_events && trace_ == nullptr) return;
  // The exit event passes even while quiet, so a run that ends before its start frame still
  // records its status.
  if (event.kind != TraceEvent::kExit && quiet_.load(std::memory_order_acquire)) return;
  std::lock_guard lock(mutex_);
  if (keep_events) events_.push_back(event);
  // After the first failed write no more lines are tried, while events in memory go on being kept.
  if (trace_ != nullptr && !trace_failed_) {
    char line[160];
    ToJson(event, line);
    if (std::fputs(line, trace_) == EOF || std::fputc('\n', trace_) == EOF) {
      trace_failed_ = true;
      trace_errno_ = errno;
      machine_->RequestBreak(1);
    }
  }
}

void Recorder::PressKey() {
  {
    // The key can come from the tick of --key-at or from the last pass, on different threads; the
    // flag lets one of them through. The lock ends with this block because Emit takes the same
    // mutex, which a thread cannot lock twice.
    std::lock_guard lock(mutex_);
    if (key_pressed_) return;
    key_pressed_ = true;
  }
  machine_->keyboard.Push(kKey);
  Emit({TraceEvent::kKey, Ticks()});
}

void Recorder::Fail(const std::string& message) {
  // Later captures and timeline calls test this flag, so one failure gives one message while the
  // program winds down.
  output_failed_ = true;
  own_lines_.push_back({Dos::kStderr, message});
  machine_->RequestBreak(1);
}

// At the first stop, or at the end of a pass of no frames: the header was
// read, and the file plays.
void Recorder::RefuseStartPastTheEnd() {
  if (!controls_ || start_checked_) return;
  start_checked_ = true;
  const uint64_t frames = controls_->FrameCount();
  const uint64_t last = frames * options_.passes;
  // With 10 frames and 3 passes the last is 30: --start-at 30 is accepted, 31 refused.
  if (options_.start_at <= last) return;
  std::string line = "palomire-record: --start-at " + std::to_string(options_.start_at) +
                     " is past the last frame: " + options_.args[0] + " has " +
                     std::to_string(frames) + (frames == 1 ? " frame" : " frames");
  if (options_.passes > 1) {
    line += ", " + std::to_string(last) + " in " + std::to_string(options_.passes) + " passes";
  }
  own_lines_.push_back({Dos::kStderr, line});
  machine_->RequestBreak(kStartPastTheEnd);
}

bool Recorder::BeforeStart(const PlaybackStop& stop) {
  // Relaxed is enough here, since the program thread is the one that clears the flag; the release
  // store below is for Emit on other threads.
  if (!quiet_.load(std::memory_order_relaxed)) return false;
  RefuseStartPastTheEnd();
  // A refused start, or any other break, must not open the output on its way out.
  if (machine_->BreakRequested()) return true;
  // Output begins with the event after the target.
  if (controls_->AtStop(stop) != PlaybackNext::kRunAhead) {
    quiet_.store(false, std::memory_order_release);
  }
  // The target's own stop still counts as before the start, though quiet_ may just have been
  // cleared. Callers must therefore go by this result and not by the flag.
  return true;
}

void Recorder::Capture(bool quiet) {
  if (quiet) {
    // With --start-at 5 and a picture per frame, four quiet frames bring the count to 4, and the
    // first file is 00005.png.
    if (options_.frames_dir) ++pictures_;  // the files keep a whole run's numbers
    return;
  }
  const bool wanted = options_.frames_dir || on_picture;
  if (!wanted) return;
  machine_->vga.Scanout(*image_);
  if (on_picture) on_picture(*image_);
  if (!options_.frames_dir || output_failed_) return;
  const std::array<uint8_t, 768> palette = DacToRgb8(image_->dac);
  // The first picture written decides for the whole set. The flag is separate because corners that
  // disagree leave frames_key_ empty, which must not lead to a second look at a later picture.
  if (options_.transparent && !frames_key_resolved_) {
    frames_key_resolved_ = true;
    frames_key_ =
        KeyIndexFor(*options_.transparent, image_->width, image_->height, image_->pixels.data());
  }
  std::string error;
  const std::string path = FramePath(*options_.frames_dir, ++pictures_);
  if (!WriteIndexedPng(path, image_->width, image_->height, image_->pixels.data(), palette, &error,
                       frames_key_)) {
    Fail("palomire-record: " + error);
  }
}

void Recorder::VideoModeSet(uint16_t mode) {
  if (mode != Bios::kTextMode3) played_ = true;
}

void Recorder::DacLoaded() {
  Emit({TraceEvent::kPalette, Ticks()});
}

// Called on the program thread only, when the player programs the PIT.
void Recorder::PitProgrammed(uint32_t /*period_clocks*/) {
  // Only the first programming sets tick 0; a later change of the timer's rate must not restart
  // the count.
  if (ticks_base_.load(std::memory_order_relaxed) != kTimerNotStarted) return;
  ticks_base_.store(machine_->Irq0Count(), std::memory_order_release);
}

void Recorder::Irq0Raised(uint64_t /*count*/) {
  const uint64_t ticks = Ticks();  // 0 until the player has started its timer
  // At or past, not equal, so that a tick count that jumps still triggers. PressKey ignores the
  // repeats on later ticks.
  if (options_.key_at && ticks >= *options_.key_at) PressKey();
  if (options_.max_ticks && ticks >= *options_.max_ticks) machine_->RequestBreak(0);
}

// Ticks delivered together stop at the tick of the key or of the limit.
uint64_t Recorder::Irq0Horizon() const {
  const uint64_t base = ticks_base_.load(std::memory_order_acquire);
  if (base == kTimerNotStarted) return 0;
  uint64_t at = UINT64_MAX;
  if (options_.key_at) {
    std::lock_guard lock(mutex_);
    // A key already pressed no longer bounds the horizon; otherwise it would stay at a tick in the
    // past.
    if (!key_pressed_) at = *options_.key_at;
  }
  if (options_.max_ticks) at = std::min(at, *options_.max_ticks);
  // The result is an IRQ 0 count, not a tick: base 40 with the key at 100 and the limit at 70
  // gives 110. The test keeps base from being added to UINT64_MAX, which would wrap.
  return at == UINT64_MAX ? UINT64_MAX : base + at;
}

void Recorder::HeaderRead(uint16_t frame_count) {
  if (controls_) controls_->SetFrameCount(frame_count);
}

void Recorder::ChunkPresented(int pass, int frame, int chunk, uint16_t type) {
  // Read once, so that the stop, the trace line and the timeline agree on the time even if IRQ 0
  // is raised meanwhile.
  const uint64_t tick = Ticks();
  const bool quiet = BeforeStart(stops_.Presented(pass, frame, chunk, type, tick));
  // Tested here as well as in Emit, because BeforeStart may have cleared quiet_ at this very stop,
  // whose event must still be left out.
  if (!quiet) Emit({TraceEvent::kPresent, tick, pass, frame, chunk, type});
  // Quiet presentations count too, so --max-presentations is measured from the start of the run,
  // not from --start-at.
  ++presentations_;
  if (options_.every_chunk) Capture(quiet);
  if (timeline_ && !output_failed_ && !quiet) {
    machine_->vga.Scanout(*image_);
    std::string error;
    if (!timeline_->Present(tick, *image_, DrawsPixels(type), &error)) {
      Fail("palomire-record: " + error);
    }
  }
  if (options_.max_presentations && presentations_ >= *options_.max_presentations) {
    machine_->RequestBreak(0);
  }
}

void Recorder::FrameDone(int pass, int frame) {
  // The stop is counted even when --every-chunk has already captured the pictures, since the seek
  // can end at a frame's end.
  const bool quiet = BeforeStart(stops_.FrameEnded(pass, frame, Ticks()));
  if (!options_.every_chunk) Capture(quiet);
}

void Recorder::PlayFramesReturned(int pass) {
  RefuseStartPastTheEnd();  // a file of no frames has no stop before this
  // With --passes 2, pass 1 goes on and pass 2 presses the key, unless --key-at has already done
  // so.
  if (uint64_t(pass) >= options_.passes) PressKey();
}

}  // namespace palomire
