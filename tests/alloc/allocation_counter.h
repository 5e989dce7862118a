#pragma once

#include <cstdint>

// This test program replaces malloc and its relatives (operator new goes
// through malloc) with versions that count, per thread, the allocations made.
namespace palomire::alloc_test {

// Allocations the calling thread has made so far.
uint64_t AllocationsOnThisThread();

// False in sanitizer builds: their allocator stays in place and nothing is counted.
bool CountingAllocations();

}  // namespace palomire::alloc_test
