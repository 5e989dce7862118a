#include "host/recorder.h"

#include <cinttypes>
#include <filesystem>

#include "png/png_io.h"
#include "machine/realtime_timer.h"
#include "machine/vga_rgba.h"
#include "player/player_main.h"

namespace palomire {

namespace {

// Space bar.
constexpr Keystroke kKey{0x39, ' '};

std::string PicturePath(const std::string& dir, uint64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "%05" PRIu64 ".png", number);
  return (std::filesystem::path(dir) / name).string();
}

// One trace line, without its newline, into `line`.
void ToJson(const TraceEvent& e, char (&line)[160]) {
  switch (e.kind) {
    case TraceEvent::kPresent:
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
}

Recorder::~Recorder() {
  if (trace_ != nullptr) std::fclose(trace_);
}

int Recorder::Run() {
  if (options_.trace_path) {
    trace_ = std::fopen(options_.trace_path->c_str(), "w");
    if (trace_ == nullptr) {
      lines_.push_back({Dos::kStderr, "palomire-record: cannot write " + *options_.trace_path});
      return 1;
    }
  }
  if (options_.frames_dir) {
    std::error_code error;
    std::filesystem::create_directories(*options_.frames_dir, error);
    if (error) {
      lines_.push_back({Dos::kStderr, "palomire-record: cannot create " + *options_.frames_dir});
      return 1;
    }
  }
  int status = 0;
  {
    std::unique_ptr<RealtimeTimer> timer;
    if (options_.realtime) timer = std::make_unique<RealtimeTimer>(*machine_);
    status = RunProgram(*machine_, options_.args, this);
  }  // the timer thread is joined here, before the trace ends
  lines_ = machine_->dos.TakeLines();
  lines_.insert(lines_.end(), own_lines_.begin(), own_lines_.end());
  if (png_failed_ && status == 0) status = 1;
  Emit({TraceEvent::kExit, Ticks(), 0, 0, 0, 0, status});
  if (trace_ != nullptr) {
    std::fclose(trace_);
    trace_ = nullptr;
  }
  return status;
}

uint64_t Recorder::Ticks() const {
  if (!timer_started_.load(std::memory_order_acquire)) return 0;
  return machine_->Irq0Count() - ticks_base_.load(std::memory_order_acquire);
}

void Recorder::Emit(const TraceEvent& event) {
  if (!keep_events && trace_ == nullptr) return;
  std::lock_guard lock(mutex_);
  if (keep_events) events_.push_back(event);
  if (trace_ != nullptr) {
    char line[160];
    ToJson(event, line);
    std::fputs(line, trace_);
    std::fputc('\n', trace_);
  }
}

void Recorder::PressKey() {
  {
    std::lock_guard lock(mutex_);
    if (key_pressed_) return;
    key_pressed_ = true;
  }
  machine_->keyboard.Push(kKey);
  Emit({TraceEvent::kKey, Ticks()});
}

void Recorder::Capture() {
  const bool wanted = options_.frames_dir || on_picture;
  if (!wanted) return;
  machine_->vga.Scanout(*image_);
  if (on_picture) on_picture(*image_);
  if (!options_.frames_dir || png_failed_) return;
  std::array<uint8_t, 768> palette{};
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] = WidenDac(image_->dac[i]);
  }
  std::string error;
  const std::string path = PicturePath(*options_.frames_dir, ++pictures_);
  if (!WriteIndexedPng(path, image_->width, image_->height, image_->pixels.data(), palette,
                       &error)) {
    png_failed_ = true;
    own_lines_.push_back({Dos::kStderr, "palomire-record: " + error});
    machine_->RequestBreak(1);
  }
}

void Recorder::DacLoaded() {
  Emit({TraceEvent::kPalette, Ticks()});
}

void Recorder::PitProgrammed(uint32_t /*period_clocks*/) {
  if (timer_started_.exchange(true, std::memory_order_acq_rel)) return;
  ticks_base_.store(machine_->Irq0Count(), std::memory_order_release);
}

void Recorder::Irq0Raised(uint64_t /*count*/) {
  if (!timer_started_.load(std::memory_order_acquire)) return;
  const uint64_t ticks = Ticks();
  if (options_.key_at && ticks >= *options_.key_at) PressKey();
  if (options_.max_ticks && ticks >= *options_.max_ticks) machine_->RequestBreak(0);
}

void Recorder::ChunkPresented(int pass, int frame, int chunk, uint16_t type) {
  Emit({TraceEvent::kPresent, Ticks(), pass, frame, chunk, type});
  if (options_.every_chunk) Capture();
  if (max_presentations != 0 && ++presentations_ >= max_presentations) machine_->RequestBreak(0);
}

void Recorder::FrameDone(int /*pass*/, int /*frame*/) {
  if (!options_.every_chunk) Capture();
}

void Recorder::PlayFramesReturned(int pass) {
  if (uint64_t(pass) >= options_.passes) PressKey();
}

}  // namespace palomire
