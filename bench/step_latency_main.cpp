// palomire-step-latency PLAYER [STEPS]: how soon a step shows in the window.
// Writes an FLC of six frames, each all one colour, plays it with PLAYER
// --controls on the X display in DISPLAY, pauses it, then presses "." and ","
// STEPS times each with xdotool and polls the middle pixel of the window
// until its colour changes: from just before xdotool starts to the new
// picture on the screen, xdotool's own start-up included.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "encode/chunk_encoders.h"
#include "encode/flic_builder.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> ColourFrames() {
  palomire::FlicBuilder b(palomire::flic::kFlcMagic, 200);
  b.Speed(5);
  std::array<uint8_t, 768> palette{};
  for (int k = 1; k <= 6; ++k) {
    palette[3 * k] = uint8_t(k & 1 ? 255 : 0);
    palette[3 * k + 1] = uint8_t(k & 2 ? 255 : 0);
    palette[3 * k + 2] = uint8_t(k & 4 ? 255 : 0);
  }
  for (int k = 1; k <= 6; ++k) {
    palomire::RawFrame& frame = b.AddFrame();
    if (k == 1) frame.Chunk(palomire::flic::COLOR_256, palomire::EncodeColorData(palette, nullptr));
    frame.Chunk(palomire::flic::BYTE_RUN,
                palomire::EncodeByteRun(std::vector<uint8_t>(64000, uint8_t(k))));
  }
  return b.Build();
}

Window FindWindow(Display* display, Window under, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(display, under, &name) != 0 && name != nullptr) {
    const bool found = title == name;
    XFree(name);
    if (found) return under;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i)
    found = FindWindow(display, children[i], title);
  if (children != nullptr) XFree(children);
  return found;
}

unsigned long Middle(Display* display, Window window) {
  XWindowAttributes a{};
  XGetWindowAttributes(display, window, &a);
  XImage* image = XGetImage(display, window, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return ~0ul;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

void Key(Window window, const char* key) {
  const std::string command =
      "xdotool key --window " + std::to_string(window) + " " + key + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "xdotool failed\n");
}

struct Latency {
  double total = -1;  // ms from before xdotool starts to a new colour in the middle
  double after = -1;  // ms of that after xdotool returned, its key sent
};

Latency Press(Display* display, Window window, const char* key) {
  const unsigned long before = Middle(display, window);
  const auto start = Clock::now();
  Key(window, key);
  const auto sent = Clock::now();
  Latency latency;
  while (Clock::now() - start < std::chrono::seconds(1)) {
    if (Middle(display, window) != before) {
      const auto now = Clock::now();
      latency.total = std::chrono::duration<double, std::milli>(now - start).count();
      latency.after = std::chrono::duration<double, std::milli>(now - sent).count();
      break;
    }
  }
  return latency;
}

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-46s median %6.1f ms   max %6.1f ms   (%zu steps)\n", what, ms[ms.size() / 2],
              ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Usage: palomire-step-latency PLAYER [STEPS]\n");
    return 2;
  }
  const int steps = argc > 2 ? std::atoi(argv[2]) : 20;
  const std::string path = "/tmp/palomire-step-latency-" + std::to_string(getpid()) + ".flc";
  const std::vector<uint8_t> bytes = ColourFrames();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  const pid_t player = fork();
  if (player == 0) {
    execl(argv[1], argv[1], "--controls", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string title = path.substr(path.rfind('/') + 1);
  Window window = 0;
  for (int i = 0; i < 500 && window == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    window = FindWindow(display, DefaultRootWindow(display), title);
  }
  int status = 1;
  if (window != 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Key(window, "space");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<double> forward, back, forward_after, back_after;
    for (int i = 0; i < steps; ++i) {
      const Latency on = Press(display, window, "period");
      const Latency off = Press(display, window, "comma");
      if (on.total >= 0) forward.push_back(on.total), forward_after.push_back(on.after);
      if (off.total >= 0) back.push_back(off.total), back_after.push_back(off.after);
    }
    Key(window, "period");  // off the first frame, should the pause have come there
    if (!forward.empty() && !back.empty()) {
      Report("'.' to the next frame on the screen", forward);
      Report("  of that after xdotool returned", forward_after);
      Report("',' to the frame before (a replay)", back);
      Report("  of that after xdotool returned", back_after);
      status = 0;
    }
    Key(window, "q");
  }
  kill(player, SIGTERM);
  waitpid(player, nullptr, 0);
  XCloseDisplay(display);
  unlink(path.c_str());
  return status;
}
