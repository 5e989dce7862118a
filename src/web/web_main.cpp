// The functions the page calls: one run of the program at a time, the keys,
// the controls, the picture for the canvas, the text screen and the
// inspector's report of a file. The page reads the state and calls the verbs
// by the names in the two tables below, which it learns from palomire_names:
// the tables are the one list of them.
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

using palomire::PlaybackControls;
using palomire::PlaybackStop;

palomire::WebHost host;
std::string text_screen;
std::string report;
std::string chunk_name;
std::string size_notice;

// What the page shows of playback: the stop shown and the controls' state,
// the frame count 0 until the program has read the header. A flag is 1 or
// 0; every field is 0 without a run.
struct StateField {
  const char* name;
  bool flag;
  double (*read)(const PlaybackStop& shown, const PlaybackControls& controls);
};
constexpr StateField kStateFields[] = {
    {"running", true, [](const PlaybackStop&, const PlaybackControls&) { return 1.0; }},
    {"pass", false, [](const PlaybackStop& s, const PlaybackControls&) { return double(s.pass); }},
    {"frame", false,
     [](const PlaybackStop& s, const PlaybackControls&) { return double(s.frame); }},
    {"chunk", false,
     [](const PlaybackStop& s, const PlaybackControls&) { return double(s.chunk); }},
    {"type", false, [](const PlaybackStop& s, const PlaybackControls&) { return double(s.type); }},
    {"presentation", false,
     [](const PlaybackStop& s, const PlaybackControls&) { return double(s.presentation); }},
    {"framesDone", false,
     [](const PlaybackStop& s, const PlaybackControls&) { return double(s.frames_done); }},
    {"frameEnd", true,
     [](const PlaybackStop& s, const PlaybackControls&) { return s.frame_end ? 1.0 : 0.0; }},
    {"ticks", false,
     [](const PlaybackStop& s, const PlaybackControls&) { return double(s.ticks); }},
    {"paused", true,
     [](const PlaybackStop&, const PlaybackControls& c) { return c.Paused() ? 1.0 : 0.0; }},
    {"busy", true,
     [](const PlaybackStop&, const PlaybackControls& c) { return c.Busy() ? 1.0 : 0.0; }},
    {"speedStep", false,
     [](const PlaybackStop&, const PlaybackControls& c) { return double(c.SpeedStep()); }},
    {"frameCount", false,
     [](const PlaybackStop&, const PlaybackControls& c) { return double(c.FrameCount()); }},
};
constexpr size_t kStateSize = std::size(kStateFields);

// The page's controls, each with its one number argument; the page then
// wakes the program, which looks at them. The speed is the host's, for
// every run from now on.
struct Verb {
  const char* name;
  void (*apply)(PlaybackControls& controls, int count);
};
constexpr Verb kVerbs[] = {
    {"pause", [](PlaybackControls& c, int) { c.Pause(); }},
    {"resume", [](PlaybackControls& c, int) { c.Resume(); }},
    {"togglePause", [](PlaybackControls& c, int) { c.TogglePause(); }},
    {"stepFrames", [](PlaybackControls& c, int count) { c.StepFrames(count); }},
    {"stepChunks", [](PlaybackControls& c, int count) { c.StepChunks(count); }},
    // To frame `count` of the pass shown.
    {"seekInPass",
     [](PlaybackControls& c, int count) { c.SeekInPass(uint32_t(std::max(count, 1))); }},
    {"seekSeconds", [](PlaybackControls& c, int count) { c.SeekSeconds(count); }},
    {"restart", [](PlaybackControls& c, int) { c.Restart(); }},
    // -2 .. 2: x1/4 .. x4.
    {"speedStep", nullptr},
};

std::string JsonNames(auto&& pick) {
  std::string out = "[";
  for (const auto& entry : pick) {
    if (out.size() > 1) out += ',';
    out += std::string("\"") + entry + "\"";
  }
  return out + "]";
}

}  // namespace

extern "C" {

// The names of the state's fields, in the order palomire_state gives them,
// of those of them that are flags, and of the verbs, in palomire_control's
// numbering: {"state": [...], "flags": [...], "verbs": [...]}.
EMSCRIPTEN_KEEPALIVE const char* palomire_names() {
  static const std::string names = [] {
    std::vector<const char*> state, flags, verbs;
    for (const StateField& field : kStateFields) {
      state.push_back(field.name);
      if (field.flag) flags.push_back(field.name);
    }
    for (const Verb& verb : kVerbs) verbs.push_back(verb.name);
    return "{\"state\":" + JsonNames(state) + ",\"flags\":" + JsonNames(flags) +
           ",\"verbs\":" + JsonNames(verbs) + "}";
  }();
  return names.c_str();
}

// Runs the program with `argc` arguments (0 to 2); the page awaits it.
EMSCRIPTEN_KEEPALIVE int palomire_run(int argc, const char* arg1, const char* arg2) {
  std::vector<std::string> args;
  if (argc >= 1) args.emplace_back(arg1);
  if (argc >= 2) args.emplace_back(arg2);
  return host.Run(args);
}

// Verb number `verb` of kVerbs with its argument.
EMSCRIPTEN_KEEPALIVE void palomire_control(int verb, int count) {
  if (verb < 0 || size_t(verb) >= std::size(kVerbs)) return;
  if (kVerbs[verb].apply == nullptr) {
    host.SetSpeedStep(count);
  } else if (PlaybackControls* controls = host.Controls()) {
    kVerbs[verb].apply(*controls, count);
  } else {
    return;
  }
  host.Wake();
}

// The state, one number per field of kStateFields.
EMSCRIPTEN_KEEPALIVE const double* palomire_state() {
  static std::array<double, kStateSize> state;
  state.fill(0);
  if (const PlaybackControls* controls = host.Controls()) {
    for (size_t i = 0; i < kStateSize; ++i) {
      state[i] = kStateFields[i].read(controls->Shown(), *controls);
    }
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

// After a run refused for its picture size: 1 when --any-size was off and
// plays that size, so the page may offer it.
EMSCRIPTEN_KEEPALIVE int palomire_any_size_plays() {
  return host.AnySizePlays() ? 1 : 0;
}

// Whether the picture last taken has square pixels (a picture of its own size).
EMSCRIPTEN_KEEPALIVE int palomire_square_pixels() {
  return host.SquarePixels() ? 1 : 0;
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

// palomire-info's report of the file at `path`, named `name`, as its JSON.
EMSCRIPTEN_KEEPALIVE const char* palomire_inspect(const char* path, const char* name) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  std::ostringstream out;
  const std::unique_ptr<palomire::InspectionWriter> writer =
      palomire::MakeInspectionWriter(out, name, true);
  writer->Finish(palomire::InspectFlic(file, writer.get(), host.AnySize()));
  report = out.str();
  return report.c_str();
}

}  // extern "C"
