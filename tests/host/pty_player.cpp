#include "host/pty_player.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cstring>

namespace palomire::testing {

PtyProgram::PtyProgram(const Options& options) {
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 40;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &before_);
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    login_tty(slave_);  // its own session, the terminal its controlling one
    ExecProgram(options);
  }
}

PtyProgram::~PtyProgram() {
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

bool PtyProgram::ReadSome(int timeout_ms) {
  pollfd in{master_, POLLIN, 0};
  if (poll(&in, 1, timeout_ms) <= 0) return false;
  char buffer[65536];
  const ssize_t got = read(master_, buffer, sizeof buffer);
  if (got <= 0) return false;
  output_.append(buffer, size_t(got));
  return true;
}

bool PtyProgram::ReadUntil(const std::string& text, size_t from,
                           std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (output_.find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= end) return false;
    ReadSome(20);
  }
  return true;
}

std::optional<int> PtyProgram::Wait(std::chrono::milliseconds deadline) {
  if (status_) return status_;
  WaitUntil(
      [&] {
        while (ReadSome(0)) {
        }
        return Reaped(pid_, &status_, &killed_by_);
      },
      deadline);
  // The slave end stays open here: the rest of the output can still be read.
  while (ReadSome(0)) {
  }
  return status_;
}

termios PtyProgram::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

void PtyProgram::StopOutput(bool stop) {
  tcflow(slave_, stop ? TCOOFF : TCOON);
}

void PtyProgram::Type(const std::string& keys) {
  (void)!write(master_, keys.data(), keys.size());
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace palomire::testing
