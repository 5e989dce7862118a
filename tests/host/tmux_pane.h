#pragma once

#include <sys/types.h>

#include <string>

#include "host/host_test_support.h"

// A detached tmux server of the test's own, with one pane of a fixed size
// running a shell script: a real terminal to run the player in.
namespace palomire::testing {

class TmuxPane {
 public:
  TmuxPane(const TempDir& dir, const std::string& script, int cols = 100, int rows = 40);
  ~TmuxPane();  // ends this server only
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  bool ok() const { return ok_; }
  // The pane's screen, with the escapes of its colours.
  std::string Capture();
  // A tmux format evaluated for the pane, e.g. "#{alternate_on}".
  std::string Format(const std::string& format);
  void SendKeys(const std::string& keys);
  // Several keys in one go: tmux writes them to the pane's terminal at once.
  void SendKeys(const std::vector<std::string>& keys);
  void Resize(int cols, int rows);
  // The pane's terminal modes as `stty -g` prints them.
  std::string Modes();

 private:
  int Tmux(const std::vector<std::string>& args, std::string* out = nullptr);

  std::string socket_;
  bool ok_ = false;
};

}  // namespace palomire::testing
