#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

// Running the real player binary as a user would, for the host tests.
namespace palomire::testing {

// Every wait in these tests: generous, so that no test depends on the
// machine's speed.
constexpr std::chrono::seconds kDeadline{10};

// Polls `done` until it holds or `deadline` passes; returns whether it held.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kDeadline);

// The colours of the test picture, as 0xRRGGBB.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF,
                   kYellow = 0xFFFF00;

// A one-frame animation of four quadrants (red, green / blue, white) with a
// yellow line a quarter of the way down: rows 50 of 200 or 100 and 101 of
// 400, so both heights show the same picture at 4:3. FLI for 200 lines,
// FLC for 400. `bad_second_frame` adds a frame whose type is wrong.
std::vector<uint8_t> QuadrantAnimation(int height, bool bad_second_frame = false);

// The colour at picture position (x, y) of a 320x200 quadrant picture.
uint32_t QuadrantColour(int x, int y);

// A process with its standard input from /dev/null and its output in files.
class Child {
 public:
  struct Options {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> set_env;
    std::vector<std::string> unset_env;
    std::string stdout_path = "/dev/null";
    std::string stderr_path = "/dev/null";
  };
  explicit Child(const Options& options);
  ~Child();  // kills it if it still runs
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status (128 + signal when a signal ended it) once it ended
  // within `deadline`.
  std::optional<int> Wait(std::chrono::milliseconds deadline = kDeadline);
  // The signal that ended it, or 0 when it exited (after Wait).
  int killed_by() const { return killed_by_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  int killed_by_ = 0;
};

// Whether process `pid` runs the program `path` and has a handler of its
// own for `signal` (from /proc): a child between fork and exec has the
// handlers of the test, a sanitizer's among them.
bool Catches(pid_t pid, const std::string& path, int signal);

// Runs a command to its end and returns its status, its output in `out`.
int Run(const std::vector<std::string>& argv, std::string* out = nullptr,
        const std::vector<std::pair<std::string, std::string>>& set_env = {});

}  // namespace palomire::testing
