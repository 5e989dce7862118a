#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"

// A program run on a terminal of the test's own (a pseudo-terminal), its
// standard input, output and error: faster than a tmux pane, and the test
// controls the terminal's flow and sees every byte the program writes.
namespace palomire::testing {

class PtyProgram {
 public:
  // Its argv, environment and ignored signals; the output paths are unused.
  using Options = Child::Options;
  explicit PtyProgram(const Options& options);
  ~PtyProgram();  // kills it if it still runs
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool ok() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Reads what the program writes until `text` stands in it after `from`;
  // false when it does not within the deadline.
  bool ReadUntil(const std::string& text, size_t from = 0,
                 std::chrono::milliseconds deadline = kDeadline);
  // Everything read so far.
  const std::string& output() const { return output_; }
  // The exit status (128 + signal when a signal ended it) once it ended,
  // with everything it wrote read.
  std::optional<int> Wait(std::chrono::milliseconds deadline = kDeadline);
  int killed_by() const { return killed_by_; }
  // The terminal's modes now, and as they were before the program started.
  termios Modes() const;
  const termios& modes_before() const { return before_; }
  // Stops or resumes the terminal's output, as Ctrl+S and Ctrl+Q do.
  void StopOutput(bool stop);
  void Type(const std::string& keys);

 private:
  bool ReadSome(int timeout_ms);

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  termios before_{};
  std::string output_;
  std::optional<int> status_;
  int killed_by_ = 0;
};

// Whether two sets of terminal modes are the same.
bool SameModes(const termios& a, const termios& b);

}  // namespace palomire::testing
