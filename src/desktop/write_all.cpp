#include "desktop/write_all.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace palomire {

namespace {

long SystemWrite(int fd, const void* bytes, size_t size) {
  return long(::write(fd, bytes, size));
}

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A terminal that reports room has room for one byte at least: written a
// byte at a time, a patient write never blocks (the give-back is a few
// dozen bytes).
constexpr size_t kPatientWriteBytes = 1;

}  // namespace

bool WriteAll(int fd, const char* bytes, size_t size, int patience_ms, WriteCall write_call) {
  if (write_call == nullptr) write_call = &SystemWrite;
  const bool patient = patience_ms >= 0;
  int64_t last_progress = patient ? NowMs() : 0;
  size_t done = 0;
  while (done < size) {
    size_t chunk = size - done;
    if (patient) {
      const int left = int(std::max<int64_t>(0, last_progress + patience_ms - NowMs()));
      pollfd out{fd, POLLOUT, 0};
      const int ready = poll(&out, 1, left);
      if (ready == 0) return false;  // no room within the patience
      if (ready < 0 && errno != EINTR) return false;
      if (ready < 0) continue;
      if ((out.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
      chunk = std::min(chunk, kPatientWriteBytes);
    }
    const long n = write_call(fd, bytes + done, chunk);
    if (n > 0) {
      done += size_t(n);
      if (patient) last_progress = NowMs();
    } else if (n == 0) {
      return false;  // a write that takes nothing will not take the rest
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!patient) {
        pollfd out{fd, POLLOUT, 0};
        poll(&out, 1, 100);
      }
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace palomire
