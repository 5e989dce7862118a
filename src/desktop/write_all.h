#pragma once

#include <cstddef>

namespace palomire {

// The write(2) that WriteAll makes; tests give one of their own.
using WriteCall = long (*)(int fd, const void* bytes, size_t size);

// Writes all `size` bytes of `bytes` to `fd`: a signal in the middle does not
// cut an escape sequence in two, a full non-blocking terminal is waited for.
// With `patience_ms` >= 0 it waits no longer than that for the terminal to
// take more (a stopped or full one), and never blocks in a write for it.
// Gives up, returning false, when the terminal is gone or takes nothing.
// Async-signal-safe.
bool WriteAll(int fd, const char* bytes, size_t size, int patience_ms = -1,
              WriteCall write_call = nullptr);

}  // namespace palomire
