// Counts every C++ heap allocation of a benchmark binary. Include it in exactly one source file
// of the binary: it defines the replacement global allocation functions (malloc underneath).
#pragma once

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace bench {

inline std::atomic<std::size_t> gAllocations{0};
// The same for the calling thread alone (the game's frame runs on one; download workers do not).
inline thread_local std::size_t tThreadAllocations = 0;
// While set, every allocation writes its call stack to stderr (symbolize with addr2line or
// c++filt); the way to find what still allocates in a loop that should not.
inline std::atomic<bool> gTraceAllocations{false};

inline void traceAllocation(const char* mark = "-- allocation\n") {
  thread_local bool inside = false;  // backtrace() may allocate the first time it runs
  if (inside) return;
  inside = true;
  void* frames[24];
  const int n = ::backtrace(frames, 24);
  (void)!::write(2, mark, std::strlen(mark));
  ::backtrace_symbols_fd(frames + 2, n - 2, 2);
  inside = false;
}

// Allocations so far; read it around a frame to count that frame's.
inline std::size_t allocations() {
  return gAllocations.load(std::memory_order_relaxed);
}
inline std::size_t threadAllocations() {
  return tThreadAllocations;
}

}  // namespace bench

// GCC cannot see that these deletes pair with the news above when it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  ++bench::tThreadAllocations;
  if (bench::gTraceAllocations.load(std::memory_order_relaxed)) bench::traceAllocation();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  ++bench::tThreadAllocations;
  std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return operator new(size, align);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
