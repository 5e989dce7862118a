#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A private X server for one test, and what the test asks of it: find a
// window, read its pixels, resize it, close it as a window manager would.
namespace palomire::testing {

class VirtualDisplay {
 public:
  // Starts Xvfb on a free display with one 1280x1024x24 screen.
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ok() const { return connection_ != nullptr; }
  const std::string& name() const { return name_; }  // ":N"

  // The top-level window titled `title`, once it is mapped; 0 if none came.
  unsigned long FindWindow(const std::string& title);
  // Width and height of a window.
  std::pair<int, int> Size(unsigned long window);
  // The window's pixels as 0xRRGGBB, row by row.
  std::vector<uint32_t> Pixels(unsigned long window, int& width, int& height);
  void Resize(unsigned long window, int width, int height);
  // Sends WM_DELETE_WINDOW, the close button's message.
  void Close(unsigned long window);
  // Focuses the window and types a key on it through the XTEST extension.
  bool TypeKey(unsigned long window, const std::string& key);
  // Moves the pointer to (x, y) of the window, and clicks the left button there.
  bool MoveMouse(unsigned long window, int x, int y);
  bool Click(unsigned long window, int x, int y);

 private:
  pid_t server_ = -1;
  std::string name_;
  void* connection_ = nullptr;  // Display*
};

}  // namespace palomire::testing
