// The functions the page calls: one run of the program at a time, the keys,
// the controls, the picture for the canvas, the text screen and the
// inspector's report of a file.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "inspect/flic_inspection.h"
#include "inspect/inspection_report.h"
#include "player/command_line.h"
#include "web/web_host.h"

namespace {

palomire::WebHost host;
std::string text_screen;
std::string report;
std::string chunk_name;
std::string size_notice;

}  // namespace

extern "C" {

// Runs the program with `argc` arguments (0 to 2); the page awaits it.
EMSCRIPTEN_KEEPALIVE int palomire_run(int argc, const char* arg1, const char* arg2) {
  std::vector<std::string> args;
  if (argc >= 1) args.emplace_back(arg1);
  if (argc >= 2) args.emplace_back(arg2);
  return host.Run(args);
}

// The page's controls; the page then wakes the program, which looks at them.
enum Verb : int {
  kPause,
  kResume,
  kStepFrames,  // by `count`
  kStepChunks,  // by `count`
  kSeekInPass,  // to frame `count` of the pass shown
  kRestart,
  kSpeedStep,  // -2 .. 2
};

EMSCRIPTEN_KEEPALIVE void palomire_control(int verb, int count) {
  if (verb == kSpeedStep) {
    host.SetSpeedStep(count);
    host.Wake();
    return;
  }
  palomire::PlaybackControls* controls = host.Controls();
  if (controls == nullptr) return;
  switch (verb) {
    case kPause:
      controls->Pause();
      break;
    case kResume:
      controls->Resume();
      break;
    case kStepFrames:
      controls->StepFrames(count);
      break;
    case kStepChunks:
      controls->StepChunks(count);
      break;
    case kSeekInPass:
      controls->SeekInPass(uint32_t(std::max(count, 1)));
      break;
    case kRestart:
      controls->Restart();
      break;
    default:
      break;
  }
  host.Wake();
}

// What the page shows of playback: the stop shown and the controls' state,
// as numbers (see the page's `readState`), the frame count last (0 until the
// program has read the header); all 0 without a run.
EMSCRIPTEN_KEEPALIVE const double* palomire_state() {
  static std::array<double, 13> state;
  state.fill(0);
  if (palomire::PlaybackControls* controls = host.Controls()) {
    const palomire::PlaybackStop& stop = controls->Shown();
    const palomire::PlaybackState shown = controls->State();
    state = {1,
             double(stop.pass),
             double(stop.frame),
             double(stop.chunk),
             double(stop.type),
             double(stop.presentation),
             double(stop.frames_done),
             stop.frame_end ? 1.0 : 0.0,
             double(stop.ticks),
             shown.paused ? 1.0 : 0.0,
             shown.busy ? 1.0 : 0.0,
             double(shown.speed_step),
             double(shown.frame_count)};
  }
  return state.data();
}

// Whether runs from now on, and the inspector, take pictures of every size
// (--any-size); off at first.
EMSCRIPTEN_KEEPALIVE void palomire_set_any_size(int any_size) {
  host.SetAnySize(any_size != 0);
}

// After a run that ended in "Unsupported resolution": the notice line that
// names the size and what plays it, as the desktop's commands print it;
// empty otherwise.
EMSCRIPTEN_KEEPALIVE const char* palomire_size_notice(const char* name) {
  size_notice = host.SizeNotice(name);
  return size_notice.c_str();
}

EMSCRIPTEN_KEEPALIVE void palomire_key(int scan_code, int ascii) {
  host.PressKey(palomire::Keystroke{uint8_t(scan_code), uint8_t(ascii)});
}

EMSCRIPTEN_KEEPALIVE void palomire_quit() {
  host.Quit();
}

EMSCRIPTEN_KEEPALIVE int palomire_take_picture() {
  return host.TakePicture() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* palomire_pixels() {
  return host.Pixels();
}

EMSCRIPTEN_KEEPALIVE const uint8_t* palomire_palette() {
  return host.Palette();
}

EMSCRIPTEN_KEEPALIVE void palomire_track_changes(int track) {
  host.TrackChanges(track != 0);
}

EMSCRIPTEN_KEEPALIVE const int* palomire_changed() {
  return host.Changed();
}

EMSCRIPTEN_KEEPALIVE int palomire_width() {
  return host.Width();
}

EMSCRIPTEN_KEEPALIVE int palomire_height() {
  return host.Height();
}

EMSCRIPTEN_KEEPALIVE const char* palomire_text_screen() {
  text_screen = host.TextScreen();
  return text_screen.c_str();
}

// The name palomire-info gives a chunk type (DELTA_FLI, type N).
EMSCRIPTEN_KEEPALIVE const char* palomire_chunk_name(int type) {
  chunk_name = palomire::ChunkTypeText(uint16_t(type));
  return chunk_name.c_str();
}

// palomire-info's report of the file at `path`, named `name`, in its lines.
EMSCRIPTEN_KEEPALIVE const char* palomire_inspect(const char* path, const char* name) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  std::ostringstream out;
  const std::unique_ptr<palomire::InspectionWriter> writer =
      palomire::MakeInspectionWriter(out, name, false);
  writer->Finish(palomire::InspectFlic(file, writer.get(), host.AnySize()));
  report = out.str();
  return report.c_str();
}

}  // extern "C"
