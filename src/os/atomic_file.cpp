#include "os/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "os/ending_signals.h"

namespace palomire {
namespace {

// The temporary names for the signal handler, which may only make
// async-signal-safe calls: a slot's name is complete before it is marked in
// use, and unchanged until it is marked free.
constexpr int kSlots = 8;
struct TempSlot {
  std::atomic<bool> in_use{false};
  char name[PATH_MAX] = "";
};
TempSlot g_slots[kSlots];
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers need lock-free flags");

std::mutex g_mutex;  // claiming and freeing slots, catching and giving back the signals
int g_claimed = 0;
SavedSignalActions g_saved;

void RemoveTempFilesAndPassOn(int signal) {
  const int saved_errno = errno;
  for (TempSlot& slot : g_slots) {
    if (slot.in_use.load(std::memory_order_acquire)) unlink(slot.name);
  }
  g_saved.PassOn(signal);
  errno = saved_errno;
}

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : EndingSignals()) sigaddset(&set, signal);
  return set;
}

// Claims a slot for `name`, catching the signals with the first one; -1 when
// every slot is taken. Called with the ending signals blocked.
int ClaimSlot(const std::string& name) {
  std::lock_guard lock(g_mutex);
  for (int i = 0; i < kSlots; ++i) {
    if (g_slots[i].in_use.load(std::memory_order_relaxed)) continue;
    std::snprintf(g_slots[i].name, sizeof g_slots[i].name, "%s", name.c_str());
    g_slots[i].in_use.store(true, std::memory_order_release);
    if (g_claimed++ == 0) {
      // Another signal that ends the process waits while the handler runs.
      const sigset_t mask = EndingSignalSet();
      for (int signal : EndingSignals()) g_saved.Catch(signal, RemoveTempFilesAndPassOn, mask);
    }
    return i;
  }
  return -1;
}

void FreeSlot(int slot) {
  if (slot < 0) return;
  std::lock_guard lock(g_mutex);
  g_slots[slot].in_use.store(false, std::memory_order_release);
  if (--g_claimed == 0) g_saved.RestoreAll();
}

mode_t NewFileMode() {
  static const mode_t mode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return mode_t(0666 & ~mask);
  }();
  return mode;
}

[[noreturn]] void Throw(const std::string& path, int error) {
  throw std::runtime_error(path + ": " + std::strerror(error));
}

}  // namespace

std::string AtomicFile::TempPathFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  constexpr const char* kSuffix = ".XXXXXX";
  const size_t room = NAME_MAX - 1 - std::strlen(kSuffix);  // after the leading dot
  if (name.size() > room) name.resize(room);
  return dir + "." + name + kSuffix;
}

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
  buffer_.reserve(kBufferBytes);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) Throw(path_, errno);
    return;
  }
  temp_ = TempPathFor(path);
  if (temp_.size() >= PATH_MAX) Throw(path_, ENAMETOOLONG);
  // The handler knows the name from the moment the file exists: the signals
  // wait while it is made.
  const sigset_t signals = EndingSignalSet();
  sigset_t old_mask;
  pthread_sigmask(SIG_BLOCK, &signals, &old_mask);
  fd_ = mkstemp(temp_.data());
  int error = errno;
  if (fd_ >= 0) {
    slot_ = ClaimSlot(temp_);
    if (slot_ < 0) {
      ::close(fd_);
      ::unlink(temp_.c_str());
      fd_ = -1;
      error = EMFILE;
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  if (fd_ < 0) Throw(path_, error);
}

AtomicFile::~AtomicFile() {
  Discard();
}

void AtomicFile::Discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  FreeSlot(std::exchange(slot_, -1));
}

void AtomicFile::Fail(int error) {
  Discard();
  Throw(path_, error);
}

void AtomicFile::WriteOut(uint64_t offset, const uint8_t* bytes, size_t size) {
  // Straight to a device or a pipe, the sequence goes where it stands.
  const bool in_sequence = temp_.empty() && offset == flushed_;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = in_sequence ? ::write(fd_, bytes + done, size - done)
                                  : ::pwrite(fd_, bytes + done, size - done, off_t(offset + done));
    if (n < 0 && errno != EINTR) Fail(errno);
    if (n == 0) Fail(EIO);
    if (n > 0) done += size_t(n);
  }
}

void AtomicFile::Flush() {
  if (buffer_.empty()) return;
  WriteOut(flushed_, buffer_.data(), buffer_.size());
  flushed_ += buffer_.size();
  buffer_.clear();
}

void AtomicFile::Write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) Throw(path_, EBADF);
  if (buffer_.size() + bytes.size() > kBufferBytes) Flush();
  if (bytes.size() >= kBufferBytes) {
    WriteOut(flushed_, bytes.data(), bytes.size());
    flushed_ += bytes.size();
  } else {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  }
  end_ += bytes.size();
}

void AtomicFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  if (fd_ < 0) Throw(path_, EBADF);
  if (offset == end_) return Write(bytes);
  Flush();
  WriteOut(offset, bytes.data(), bytes.size());
  if (offset + bytes.size() > end_) end_ = flushed_ = offset + bytes.size();
}

void AtomicFile::Commit() {
  if (fd_ < 0) Throw(path_, EBADF);
  Flush();
  // mkstemp makes the file private; give it the permissions of a new file.
  if (!temp_.empty() && fchmod(fd_, NewFileMode()) != 0) Fail(errno);
  const int fd = std::exchange(fd_, -1);
  const int slot = std::exchange(slot_, -1);
  int error = 0;
  if (::close(fd) != 0) error = errno;
  if (error == 0 && !temp_.empty() && std::rename(temp_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0 && !temp_.empty()) ::unlink(temp_.c_str());
  FreeSlot(slot);
  if (error != 0) Throw(path_, error);
}

}  // namespace palomire
