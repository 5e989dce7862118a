/*
 * Gives the calling process a wall-clock alarm and a lower soft limit on address space. The alarm
 * is set first, so every early return below still leaves the time bound in place.
 */
#include "thumbnail/run_bounds.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

namespace palomire {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

void BoundThisProcess(unsigned seconds, unsigned long address_space_mib) {
  // An ignored SIGALRM is inherited across exec and would let the alarm pass unnoticed; the
  // default action ends the process.
  std::signal(SIGALRM, SIG_DFL);
  alarm(seconds);
  if (kSanitized) return;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return;
  // MiB to bytes: 512 becomes 536870912.
  const rlim_t wanted = rlim_t(address_space_mib) << 20;
  // Never above a bound the caller set already.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) return;
  limit.rlim_cur = wanted;
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace palomire
