#include "host/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "host/host_test_support.h"

namespace palomire::testing {

namespace {

Display* X(void* connection) {
  return static_cast<Display*>(connection);
}

// Reads the display number Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  while (std::chrono::steady_clock::now() < end) {
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, 100) <= 0) continue;
    char c;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return number;
    number += c;
  }
  return {};
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  server_ = fork();
  if (server_ == 0) {
    close(pipe_fds[0]);
    const std::string fd = std::to_string(pipe_fds[1]);
    setsid();
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[1]);
  const std::string number = ReadDisplayNumber(pipe_fds[0]);
  close(pipe_fds[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  connection_ = XOpenDisplay(name_.c_str());
}

VirtualDisplay::~VirtualDisplay() {
  if (connection_ != nullptr) XCloseDisplay(X(connection_));
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

unsigned long VirtualDisplay::FindWindow(const std::string& title) {
  Display* display = X(connection_);
  Window found = 0;
  WaitUntil([&] {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
      return false;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes;
      if (XFetchName(display, children[i], &name) && name != nullptr) {
        if (title == name && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
    return found != 0;
  });
  return found;
}

std::pair<int, int> VirtualDisplay::Size(unsigned long window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(X(connection_), window, &attributes);
  return {attributes.width, attributes.height};
}

std::vector<uint32_t> VirtualDisplay::Pixels(unsigned long window, int& width, int& height) {
  std::tie(width, height) = Size(window);
  std::vector<uint32_t> pixels;
  XImage* image = XGetImage(X(connection_), window, 0, 0, unsigned(width), unsigned(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.resize(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[size_t(y) * width + x] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    }
  }
  XDestroyImage(image);
  return pixels;
}

void VirtualDisplay::Resize(unsigned long window, int width, int height) {
  XResizeWindow(X(connection_), window, unsigned(width), unsigned(height));
  XSync(X(connection_), False);
}

void VirtualDisplay::Close(unsigned long window) {
  Display* display = X(connection_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

bool VirtualDisplay::TypeKey(unsigned long window, const std::string& key) {
  return Run({"xdotool", "windowfocus", "--sync", std::to_string(window), "key", key}, nullptr,
             {{"DISPLAY", name_}}) == 0;
}

bool VirtualDisplay::MoveMouse(unsigned long window, int x, int y) {
  return Run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
              std::to_string(y)},
             nullptr, {{"DISPLAY", name_}}) == 0;
}

bool VirtualDisplay::Click(unsigned long window, int x, int y) {
  return Run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
              std::to_string(y), "click", "1"},
             nullptr, {{"DISPLAY", name_}}) == 0;
}

}  // namespace palomire::testing
