#include "host/tmux_pane.h"

namespace palomire::testing {

TmuxPane::TmuxPane(const TempDir& dir, const std::string& script, int cols, int rows)
    : socket_(dir.File("tmux.sock")) {
  const std::string script_path = dir.File("pane.sh");
  dir.Write(script_path.substr(dir.path().size() + 1),
            std::vector<uint8_t>(script.begin(), script.end()));
  ok_ = Tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(cols), "-y",
              std::to_string(rows), "bash " + script_path}) == 0;
}

TmuxPane::~TmuxPane() {
  Tmux({"kill-server"});
}

int TmuxPane::Tmux(const std::vector<std::string>& args, std::string* out) {
  std::vector<std::string> argv{"tmux", "-S", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, out);
}

std::string TmuxPane::Capture() {
  std::string out;
  Tmux({"capture-pane", "-p", "-e"}, &out);
  return out;
}

std::string TmuxPane::Format(const std::string& format) {
  std::string out;
  Tmux({"display-message", "-p", format}, &out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void TmuxPane::SendKeys(const std::string& keys) {
  Tmux({"send-keys", keys});
}

void TmuxPane::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys"};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxPane::Resize(int cols, int rows) {
  Tmux({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxPane::Modes() {
  std::string out;
  Run({"stty", "-g", "-F", Format("#{pane_tty}")}, &out);
  return out;
}

}  // namespace palomire::testing
