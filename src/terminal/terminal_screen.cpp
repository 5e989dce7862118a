#include "terminal/terminal_screen.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>

#include "controls/playback_text.h"
#include "desktop/host_signals.h"
#include "desktop/next_look.h"
#include "desktop/terminal_owner.h"
#include "desktop/write_all.h"
#include "machine/machine.h"
#include "machine/screen_shape.h"

namespace palomire {

namespace {

constexpr const char* kTakeScreen = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr const char* kGiveBackScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr const char* kClear = "\x1b[0m\x1b[2J";

}  // namespace

ColourDepth TerminalColourDepth(const char* colorterm) {
  if (colorterm != nullptr &&
      (std::strstr(colorterm, "truecolor") != nullptr || std::strstr(colorterm, "24bit"))) {
    return ColourDepth::kTrueColour;
  }
  return ColourDepth::k256;
}

TerminalScreen::TerminalScreen(ScreenHost& host, ColourDepth depth)
    : host_(host), machine_(&host.Shown()), painter_(depth) {}

std::unique_ptr<TerminalScreen> TerminalScreen::Open(ScreenHost& host, std::string* error) {
  if (!isatty(STDOUT_FILENO)) {
    *error = "standard output is not a terminal";
    return nullptr;
  }
  // A terminal that names no type, or "dumb", knows no cursor addressing,
  // no alternate screen and no colours.
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0' || std::strcmp(type, "dumb") == 0) {
    *error = type == nullptr || *type == '\0' ? "the terminal names no type (TERM)"
                                              : "the terminal cannot show pictures (TERM=dumb)";
    return nullptr;
  }
  std::unique_ptr<TerminalScreen> screen(
      new TerminalScreen(host, TerminalColourDepth(std::getenv("COLORTERM"))));
  if (pipe2(screen->wake_fds_, O_NONBLOCK | O_CLOEXEC) != 0) {
    *error = std::string("no pipe: ") + std::strerror(errno);
    return nullptr;
  }
  screen->watch_keys_ = isatty(STDIN_FILENO) != 0;
  screen->modes_fd_ = screen->watch_keys_ ? STDIN_FILENO : STDOUT_FILENO;
  termios modes;
  if (tcgetattr(screen->modes_fd_, &modes) != 0) {
    *error = std::string("the terminal's modes cannot be read: ") + std::strerror(errno);
    return nullptr;
  }
  screen->Enter();
  return screen;
}

TerminalScreen::~TerminalScreen() {
  Leave();
  for (int fd : wake_fds_) {
    if (fd >= 0) close(fd);
  }
}

void TerminalScreen::Wake() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wake_fds_[1], &byte, 1);  // full: awake anyway
}

void TerminalScreen::Enter() {
  // Continued in the background (`bg`), the player plays on without the
  // terminal; it takes it when it is continued in the foreground (`fg`).
  if (!InForeground(modes_fd_)) return;
  // A continue without a stop before it (SIGSTOP from outside) finds the
  // terminal still taken: keep the modes saved the first time.
  if (!entered_ && tcgetattr(modes_fd_, &saved_) != 0) return;
  // Armed before the modes change: a crash from here on gives them back.
  SetCrashGiveBack(modes_fd_, saved_, kGiveBackScreen);
  termios raw = saved_;
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO);  // ISIG stays: Ctrl+C and Ctrl+Z are signals
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  int set = 0;
  {
    TtouBlocked blocked;
    set = tcsetattr(modes_fd_, TCSANOW, &raw);
  }
  if (set != 0 && !entered_) {
    ClearCrashGiveBack();
    return;
  }
  entered_ = true;
  out_ += kTakeScreen;
  cols_ = rows_ = 0;
  Refit();
  painter_.Invalidate();
  dirty_ = true;
  schedule_.Reset(std::chrono::steady_clock::now());
  Flush();
}

void TerminalScreen::Leave() {
  if (!entered_) return;
  out_.clear();
  // In the background the terminal is another program's now: left alone.
  if (InForeground(modes_fd_)) {
    TtouBlocked blocked;
    out_ += kGiveBackScreen;
    Flush();
    // TCSANOW, not TCSAFLUSH: the key that stopped playback stays unread.
    tcsetattr(modes_fd_, TCSANOW, &saved_);
  }
  ClearCrashGiveBack();
  entered_ = false;
}

void TerminalScreen::Step() {
  using std::chrono::steady_clock;
  // Without the terminal (continued in the background) nothing is painted:
  // the loop sleeps until a signal (SIGCONT from `fg`) or a wake-up.
  if (!entered_) {
    WatchKeyboard(-1);
    return;
  }
  Machine& shown = host_.Shown();
  if (&shown != machine_) {
    machine_ = &shown;  // a replay reached its target, or another file plays: its picture now
    dirty_ = true;
  }
  // Asked first: once playback is held, nothing changes after this.
  const bool held = host_.Held();
  auto now = steady_clock::now();
  const bool waiting = dirty_ || diff_.Pending(*machine_) || LineDue(now);
  const auto look = schedule_.Look(host_, *machine_, held, waiting, message_.Until(now));
  WatchKeyboard(PollTimeoutMs(std::min(look, keys_.Deadline())));
  if (TakeSignal(SIGWINCH)) Refit();
  if (!entered_) return;
  now = steady_clock::now();
  ActOnKeys(now);  // an ESC whose wait is over is the Esc key
  if (!schedule_.Due(now)) return;
  const bool changed = dirty_ || diff_.Pending(*machine_);
  if (!changed && !LineDue(now)) return;
  schedule_.Painted(now);
  if (changed) {
    Paint();
  } else {
    PaintLine(now, false);
    Flush();
  }
}

// Waits up to `timeout_ms` (-1: no limit) for input on the terminal, a
// wake-up or a signal. Without the keyboard controls a byte waiting is a
// keystroke for the program, left where it is; with them, keys are read.
void TerminalScreen::WatchKeyboard(int timeout_ms) {
  pollfd fds[2] = {{wake_fds_[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  // In the background what is typed is the foreground's (reading it would
  // stop the process with SIGTTIN).
  const bool watching =
      watch_keys_ && (host_.KeyboardControls() || !key_pushed_) && InForeground(STDIN_FILENO);
  if (poll(fds, watching ? 2 : 1, timeout_ms) <= 0) return;
  if ((fds[0].revents & POLLIN) != 0) {
    char drain[64];
    while (read(wake_fds_[0], drain, sizeof drain) > 0) {
    }
  }
  if (!watching || fds[1].revents == 0) return;
  if ((fds[1].revents & POLLIN) == 0) {
    watch_keys_ = false;  // hung up or closed: there is nothing to watch any more
    return;
  }
  if (host_.KeyboardControls()) {
    ReadControlKeys();
  } else {
    host_.ProgramKey(Keystroke{});
    key_pushed_ = true;
  }
}

void TerminalScreen::ReadControlKeys() {
  char bytes[256];
  const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
  if (got <= 0) {
    if (got == 0) watch_keys_ = false;
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  keys_.Add(std::string_view(bytes, size_t(got)), now);
  ActOnKeys(now);
}

void TerminalScreen::ActOnKeys(std::chrono::steady_clock::time_point now) {
  for (const ControlAction action : keys_.Take(now)) {
    if (action == ControlAction::kQuit) {
      host_.Quit(0);
      continue;
    }
    if (action == ControlAction::kToggleInfo) {
      info_ = !info_;
      cols_ = rows_ = 0;  // the picture makes room for the line, or takes it back
      Refit();
    } else {
      host_.Control(action);
    }
    message_.Show(action, now, info_);
  }
}

int TerminalScreen::LineRow() const {
  const int below = where_.row + where_.rows;
  return info_ || below < rows_ ? below : below - 1;
}

bool TerminalScreen::LineOverPicture() const {
  return LineRow() < where_.row + where_.rows;
}

std::string TerminalScreen::WantedLine(std::chrono::steady_clock::time_point now) {
  if (!info_ && !message_.Shown(now)) return "";
  const PlaybackState state = host_.State();
  std::string line = message_.Text(state, now);
  if (line.empty()) line = InfoLine(state);
  return line;
}

bool TerminalScreen::LineDue(std::chrono::steady_clock::time_point now) {
  return WantedLine(now) != line_shown_;
}

void TerminalScreen::PaintLine(std::chrono::steady_clock::time_point now, bool again) {
  if (where_.rows <= 0) return;
  std::string line = WantedLine(now);
  if (line == line_shown_ && !(again && !line.empty())) return;
  const bool over_picture = LineOverPicture();
  if (over_picture && line.empty()) {
    // The picture's row comes back at the next paint.
    painter_.ForgetRow(LineRow() - where_.row);
    dirty_ = true;
    line_shown_.clear();
    return;
  }
  line_shown_ = line;
  const int room = over_picture ? where_.cols : cols_;
  if (over_picture) line = " " + line + " ";  // a margin on the picture
  if (int(line.size()) > room) line.resize(size_t(std::max(room, 0)));
  const int col = over_picture ? where_.col : 0;
  out_ += "\x1b[" + std::to_string(LineRow() + 1) + ";" + std::to_string(col + 1) + "H\x1b[0m";
  if (!over_picture) out_ += "\x1b[2K";
  out_ += line;
}

void TerminalScreen::Refit() {
  winsize size{};
  int cols = 80, rows = 24;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    cols = size.ws_col;
    rows = size.ws_row;
  }
  if (cols == cols_ && rows == rows_ && aspect_ == fitted_aspect_) return;
  cols_ = cols;
  rows_ = rows;
  fitted_aspect_ = aspect_;
  // The info line below the picture.
  where_ = FitPicture(cols, info_ ? rows - 1 : rows, aspect_.first, aspect_.second);
  line_shown_.clear();
  out_ += kClear;
  painter_.Invalidate();
  dirty_ = true;
}

void TerminalScreen::Paint() {
  diff_.Take(*machine_);
  const ScanoutImage& image = diff_.image();
  // A picture of its own size at its aspect: known at its first scanout.
  if (image.graphics) {
    const PictureShape shape = ShapeOnScreen(image.width, image.height, image.square_pixels);
    aspect_ = {shape.width, shape.height};
    if (aspect_ != fitted_aspect_) Refit();
  }
  int first = 0, last = 0;
  // Cells are sampled again when the picture changed, or when what the
  // terminal shows is not known (refitted, written over).
  const bool redraw = dirty_ || diff_.NewFormat() || diff_.ChangedRows(first, last);
  dirty_ = false;
  if (image.graphics && where_.cols > 0 && redraw) {
    SampleCells(image, where_.cols, where_.rows, cells_);
    painter_.Paint(cells_, where_, out_);
    diff_.Shown();
  }
  PaintLine(std::chrono::steady_clock::now(), true);  // the cells may have covered it
  Flush();
}

void TerminalScreen::Flush() {
  // A deadly signal on another thread gave the terminal back: nothing more
  // goes to the user's screen.
  if (out_.empty() || GivenBackForCrash()) return;
  // Nor to a terminal the process no longer owns (put in the background
  // while it had it, by SIGSTOP): Enter redraws all when it is its own again.
  if (InForeground(STDOUT_FILENO)) WriteAll(STDOUT_FILENO, out_.data(), out_.size());
  out_.clear();
}

}  // namespace palomire
