// The functions the page calls: one run of the program at a time, the keys,
// the picture for the canvas and the text screen.
#include <emscripten.h>

#include <string>
#include <vector>

#include "host/web/web_host.h"

namespace {

palomire::WebHost host;
std::string text_screen;

}  // namespace

extern "C" {

// Runs the program with `argc` arguments (0 to 2); the page awaits it.
EMSCRIPTEN_KEEPALIVE int palomire_run(int argc, const char* arg1, const char* arg2) {
  std::vector<std::string> args;
  if (argc >= 1) args.emplace_back(arg1);
  if (argc >= 2) args.emplace_back(arg2);
  return host.Run(args);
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

EMSCRIPTEN_KEEPALIVE int palomire_width() {
  return host.Width();
}

EMSCRIPTEN_KEEPALIVE int palomire_height() {
  return host.Height();
}

EMSCRIPTEN_KEEPALIVE double palomire_ticks() {
  return double(host.Ticks());
}

EMSCRIPTEN_KEEPALIVE const char* palomire_text_screen() {
  text_screen = host.TextScreen();
  return text_screen.c_str();
}

}  // extern "C"
