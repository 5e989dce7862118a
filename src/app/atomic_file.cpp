#include "app/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace palomire {
namespace {

// The temporary file's name for the signal handler, which may only make
// async-signal-safe calls.
char g_temp_name[4096] = "";
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_old_actions[std::size(kSignals)];

void RemoveTempAndDie(int signal) {
  if (g_temp_name[0] != '\0') unlink(g_temp_name);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void WatchSignals() {
  g_temp_name[0] = '\0';
  struct sigaction action {};
  action.sa_handler = RemoveTempAndDie;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &action, &g_old_actions[i]);
  }
}

void UnwatchSignals() {
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &g_old_actions[i], nullptr);
  }
  g_temp_name[0] = '\0';
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(path), temp_(path + ".XXXXXX") {
  if (temp_.size() >= sizeof g_temp_name) {
    throw std::runtime_error(path + ": " + std::strerror(ENAMETOOLONG));
  }
  // The handler knows the name from the moment the file exists: the signals
  // wait while it is made.
  WatchSignals();
  sigset_t signals, old_mask;
  sigemptyset(&signals);
  for (int signal : kSignals) sigaddset(&signals, signal);
  sigprocmask(SIG_BLOCK, &signals, &old_mask);
  fd_ = mkstemp(temp_.data());
  const int error = errno;
  if (fd_ >= 0) std::snprintf(g_temp_name, sizeof g_temp_name, "%s", temp_.c_str());
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (fd_ < 0) {
    UnwatchSignals();
    throw std::runtime_error(path + ": " + std::strerror(error));
  }
}

AtomicFile::~AtomicFile() {
  Discard();
}

void AtomicFile::Discard() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  unlink(temp_.c_str());
  UnwatchSignals();
}

void AtomicFile::Fail(const std::string& reason) {
  Discard();
  throw std::runtime_error(path_ + ": " + reason);
}

void AtomicFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(offset + done));
    if (n < 0 && errno != EINTR) Fail(std::strerror(errno));
    if (n > 0) done += size_t(n);
  }
  if (offset + bytes.size() > end_) end_ = offset + bytes.size();
}

void AtomicFile::Write(std::span<const uint8_t> bytes) {
  WriteAt(end_, bytes);
}

void AtomicFile::Commit() {
  // mkstemp makes the file private; give it the permissions of a new file.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd_, 0666 & ~mask) != 0) Fail(std::strerror(errno));
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 || std::rename(temp_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    unlink(temp_.c_str());
    UnwatchSignals();
    throw std::runtime_error(path_ + ": " + std::strerror(error));
  }
  UnwatchSignals();
}

}  // namespace palomire
