#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Programs run by the tests as a user would run them.
namespace palomire::testing {

// Every wait for a process or what it does: generous, so that no test
// depends on the machine's speed.
constexpr std::chrono::seconds kDeadline{10};

// Polls `done` until it holds or `deadline` passes; returns whether it held.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kDeadline);

// A process with its standard input from /dev/null and its output in files.
class Child {
 public:
  struct Options {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> set_env;
    std::vector<std::string> unset_env;
    std::vector<int> ignored_signals;  // ignored when it starts, as nohup's SIGHUP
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

// In a child after fork, its descriptors set: the environment and the
// ignored signals of `options`, no core dumps (some tests kill the player
// with SIGSEGV and the like on purpose: none lands in the build tree), and
// then its program.
[[noreturn]] void ExecProgram(const Child::Options& options);

// Whether child `pid` has ended; if so its exit status (128 + signal when a
// signal ended it) and the signal, 0 when it exited.
bool Reaped(pid_t pid, std::optional<int>* status, int* killed_by);

}  // namespace palomire::testing
