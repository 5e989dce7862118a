#pragma once

#include <cstddef>

namespace palomire {

// Writes all `size` bytes of `bytes` to `fd`: a signal in the middle does not
// cut an escape sequence in two, a full non-blocking terminal is waited for.
// Gives up only when the terminal is gone. Async-signal-safe.
void WriteAll(int fd, const char* bytes, size_t size);

}  // namespace palomire
