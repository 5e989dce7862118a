#include "alloc/allocation_counter.h"

#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PALOMIRE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define PALOMIRE_SANITIZED 1
#endif
#endif

namespace palomire::alloc_test {

namespace {
// Constant-initialised, so touching it allocates nothing, even in a new thread.
thread_local uint64_t t_allocations = 0;
}  // namespace

uint64_t AllocationsOnThisThread() {
  return t_allocations;
}

#ifdef PALOMIRE_SANITIZED
bool CountingAllocations() {
  return false;
}
#else
bool CountingAllocations() {
  return true;
}
#endif

}  // namespace palomire::alloc_test

#ifndef PALOMIRE_SANITIZED
// glibc's allocator under its own names; ours count and hand over to it.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
  ++palomire::alloc_test::t_allocations;
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  ++palomire::alloc_test::t_allocations;
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  ++palomire::alloc_test::t_allocations;
  return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
  ++palomire::alloc_test::t_allocations;
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  ++palomire::alloc_test::t_allocations;
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  ++palomire::alloc_test::t_allocations;
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

void free(void* block) {
  __libc_free(block);
}
}
#endif
