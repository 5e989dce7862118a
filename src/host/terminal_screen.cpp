#include "host/terminal_screen.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/host_signals.h"
#include "host/next_look.h"
#include "host/write_all.h"
#include "machine/machine.h"

namespace palomire {

namespace {

constexpr auto kPaintPeriod = std::chrono::milliseconds(33);  // at most ~30 repaints a second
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

TerminalScreen::TerminalScreen(Machine& machine, ColourDepth depth)
    : machine_(machine), painter_(depth), image_(std::make_unique<ScanoutImage>()) {}

std::unique_ptr<TerminalScreen> TerminalScreen::Open(Machine& machine, std::string* error) {
  if (!isatty(STDOUT_FILENO)) {
    *error = "standard output is not a terminal";
    return nullptr;
  }
  std::unique_ptr<TerminalScreen> screen(
      new TerminalScreen(machine, TerminalColourDepth(std::getenv("COLORTERM"))));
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
}

void TerminalScreen::Enter() {
  // A continue without a stop before it (SIGSTOP from outside) finds the
  // terminal still taken: keep the modes saved the first time.
  if (!entered_ && tcgetattr(modes_fd_, &saved_) != 0) return;
  // Armed before the modes change: a crash from here on gives them back.
  SetCrashGiveBack(modes_fd_, saved_, kGiveBackScreen);
  termios raw = saved_;
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO);  // ISIG stays: Ctrl+C and Ctrl+Z are signals
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(modes_fd_, TCSANOW, &raw);
  entered_ = true;
  out_ += kTakeScreen;
  cols_ = rows_ = 0;
  Refit();
  painter_.Invalidate();
  dirty_ = true;
  next_paint_ = std::chrono::steady_clock::now();
  Flush();
}

void TerminalScreen::Leave() {
  if (!entered_) return;
  out_.clear();
  out_ += kGiveBackScreen;
  Flush();
  // TCSANOW, not TCSAFLUSH: the key that stopped playback stays unread.
  tcsetattr(modes_fd_, TCSANOW, &saved_);
  ClearCrashGiveBack();
  entered_ = false;
}

void TerminalScreen::Step() {
  using std::chrono::steady_clock;
  // Cells waiting to be painted are painted when the next paint is due;
  // with none, the loop sleeps until the program can present again.
  const bool waiting = dirty_ || machine_.vga.ChangeCount() != shown_changes_;
  const auto look =
      waiting ? next_paint_
              : std::max(next_paint_, NextLook(machine_, steady_clock::now() + kPaintPeriod));
  WatchKeyboard(PollTimeoutMs(look));
  if (TakeSignal(SIGWINCH)) Refit();
  if (!entered_) return;
  const auto now = steady_clock::now();
  if (now < next_paint_) return;
  if (!dirty_ && machine_.vga.ChangeCount() == shown_changes_) return;
  next_paint_ = now + kPaintPeriod;
  Paint();
}

// Waits up to `timeout_ms` for input on the terminal, or a signal. A byte
// waiting is a keystroke; it is left where it is.
void TerminalScreen::WatchKeyboard(int timeout_ms) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  const bool watching = watch_keys_ && !key_pushed_;
  if (poll(&in, watching ? 1 : 0, timeout_ms) <= 0 || !watching) return;
  if ((in.revents & POLLIN) != 0) {
    machine_.keyboard.Push(Keystroke{});
    key_pushed_ = true;
  } else {
    watch_keys_ = false;  // hung up or closed: there is nothing to watch any more
  }
}

void TerminalScreen::Refit() {
  winsize size{};
  int cols = 80, rows = 24;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    cols = size.ws_col;
    rows = size.ws_row;
  }
  if (cols == cols_ && rows == rows_) return;
  cols_ = cols;
  rows_ = rows;
  where_ = FitPicture(cols, rows);
  out_ += kClear;
  painter_.Invalidate();
  dirty_ = true;
}

void TerminalScreen::Paint() {
  shown_changes_ = machine_.vga.ChangeCount();  // before the scanout: a change during it repaints
  machine_.vga.Scanout(*image_);
  dirty_ = false;
  if (image_->graphics && where_.cols > 0) {
    SampleCells(*image_, where_.cols, where_.rows, cells_);
    painter_.Paint(cells_, where_, out_);
  }
  Flush();
}

void TerminalScreen::Flush() {
  // A deadly signal on another thread gave the terminal back: nothing more
  // goes to the user's screen.
  if (out_.empty() || GivenBackForCrash()) return;
  WriteAll(STDOUT_FILENO, out_.data(), out_.size());
  out_.clear();
}

}  // namespace palomire
