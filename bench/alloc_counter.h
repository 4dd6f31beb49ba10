// Counts every heap allocation of a benchmark binary, by who asked for it. Include it in exactly
// one source file of the binary: it defines the replacement global allocation functions and the
// C allocator's malloc, calloc and realloc (glibc's own underneath).
//
// Each allocation is put down to the module its call came from: the game (the binary itself),
// the GL driver, the font library, the physics library, or another library (SDL, X, SQLite, ...),
// or, for a call from code in no loaded module, to none. A call that comes through the C or C++
// runtime (strdup, asprintf, std::string's own members, which the binary exports for the
// libraries that use them too) is put down to the first caller outside the runtime: a string
// the GL driver builds with the C++ library is the driver's. Modules are named by their file, so
// a report can say which driver or library it was. A driver allocating in steady frames is the
// driver's business; the game's own count is what its no-allocation rule is about.
//
// Every way into glibc's allocator is hooked: malloc, calloc, realloc, reallocarray,
// posix_memalign, aligned_alloc, memalign, valloc, pvalloc and the global operator new.
#pragma once

#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace bench {

// Unattributed: a call from code that lies in no loaded module (a software GL driver's
// compiled shaders run from memory it mapped itself), or made while the modules were being
// listed.
enum class Source {
  Game,
  GlDriver,
  FontLibrary,
  PhysicsLibrary,
  OtherLibrary,
  Unattributed,
  Count
};

inline const char* sourceName(Source s) {
  switch (s) {
    case Source::Game:
      return "game";
    case Source::GlDriver:
      return "GL driver";
    case Source::FontLibrary:
      return "font library";
    case Source::PhysicsLibrary:
      return "physics library";
    case Source::OtherLibrary:
      return "other libraries";
    default:
      return "code in no loaded module";
  }
}

inline std::atomic<std::size_t> gBySource[static_cast<int>(Source::Count)];
// The game's allocations made on the calling thread alone (the frame runs on one thread; the
// download workers run on others).
inline thread_local std::size_t tGameAllocations = 0;
// While set, every allocation of the game writes its call stack to stderr (symbolize with
// addr2line or c++filt); the way to find what still allocates in a loop that should not.
inline std::atomic<bool> gTraceAllocations{false};

// One loaded module, where its code lies, and how often it allocated.
struct Module {
  std::uintptr_t lo = 0, hi = 0;  // its executable segment
  const char* file = nullptr;     // the loader's own string, valid while the module is loaded
  Source source = Source::OtherLibrary;
  bool runtime = false;  // the C or C++ runtime: its callers are looked through
  bool main = false;     // the binary itself
  std::atomic<std::size_t> count{0};
};
// A window with a software GL driver maps some 150 modules' code.
inline constexpr int kMaxModules = 1024;
inline Module gModules[kMaxModules];
inline std::atomic<int> gModuleCount{0};

inline bool isRuntimeFile(const char* file) {
  if (!file) return false;
  for (const char* runtime : {"libstdc++", "libgcc_s", "/libc.so", "/libm.so"})
    if (std::strstr(file, runtime)) return true;
  return false;
}

inline Source classifyFile(const char* file, bool mainBinary) {
  if (mainBinary || !file || !*file || isRuntimeFile(file)) return Source::Game;
  auto has = [&](const char* part) { return std::strstr(file, part) != nullptr; };
  for (const char* gl : {"libGL", "libEGL", "libGLES", "libgallium", "_dri", "libglapi", "libLLVM",
                         "libdrm", "libgbm", "libvulkan", "libxshmfence", "libOpenGL"})
    if (has(gl)) return Source::GlDriver;
  for (const char* font : {"libfreetype", "libSDL2_ttf", "libharfbuzz", "libfontconfig", "libpng",
                           "libbrotli", "libgraphite"})
    if (has(font)) return Source::FontLibrary;
  if (has("libBullet") || has("libLinearMath")) return Source::PhysicsLibrary;
  return Source::OtherLibrary;
}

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

inline Source classifyFile(const char* file, bool mainBinary);

// Adds the modules loaded since the last look (the GL driver comes in while the window opens).
inline int rescanModules(dl_phdr_info* info, std::size_t, void* first) {
  const bool mainBinary = *static_cast<bool*>(first);
  *static_cast<bool*>(first) = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
    const std::uintptr_t lo = info->dlpi_addr + ph.p_vaddr, hi = lo + ph.p_memsz;
    const int n = gModuleCount.load(std::memory_order_relaxed);
    bool known = false;
    for (int k = 0; k < n && !known; ++k)
      known = gModules[k].lo == lo && gModules[k].hi == hi;
    if (known || n == kMaxModules) continue;
    Module& m = gModules[n];
    m.lo = lo, m.hi = hi;
    m.file = info->dlpi_name;
    m.source = classifyFile(info->dlpi_name, mainBinary);
    m.runtime = !mainBinary && isRuntimeFile(info->dlpi_name);
    m.main = mainBinary;
    gModuleCount.store(n + 1, std::memory_order_release);
  }
  return 0;
}

inline Module* moduleAt(std::uintptr_t address) {
  const int n = gModuleCount.load(std::memory_order_acquire);
  for (int k = 0; k < n; ++k)
    if (address >= gModules[k].lo && address < gModules[k].hi) return &gModules[k];
  return nullptr;
}

inline Module* moduleOrRescan(std::uintptr_t address) {
  if (Module* m = moduleAt(address)) return m;
  bool first = gModuleCount.load(std::memory_order_acquire) == 0;
  dl_iterate_phdr(rescanModules, &first);
  return moduleAt(address);
}

// While off, calls through the runtime are put down to the runtime's caller's module as they
// come (the game), without following the stack: following it costs microseconds a call, which
// a benchmark timing a start-up of a hundred thousand allocations must not pay.
inline std::atomic<bool> gFollowRuntimeCallers{true};

// Whether a return address in the binary lies in a standard library member it exports: dladdr
// searches the symbol table, so its answers are kept, each as address * 2 + answer in one word.
inline bool exportedStandardMember(std::uintptr_t address) {
  constexpr std::size_t kSlots = 4096;
  static std::atomic<std::uintptr_t> kept[kSlots];
  const std::size_t slot = (address >> 2) * 0x9E3779B97F4A7C15ull >> 52;  // 12 bits
  const std::uintptr_t k = kept[slot].load(std::memory_order_relaxed);
  if (k >> 1 == address) return k & 1;
  Dl_info info{};
  bool standard = false;
  if (dladdr(reinterpret_cast<void*>(address), &info) && info.dli_sname) {
    const char* n = info.dli_sname;
    standard = !std::strncmp(n, "_ZNSt", 5) || !std::strncmp(n, "_ZNKSt", 6) ||
               !std::strncmp(n, "_ZSt", 4);
  }
  kept[slot].store(address << 1 | (standard ? 1 : 0), std::memory_order_relaxed);
  return standard;
}

// Code of the C or C++ runtime: the runtime's own modules, or a standard library member that
// the binary carries and exports (the libraries' calls bind to the binary's copy).
inline bool inRuntime(const Module& m, std::uintptr_t address) {
  if (m.runtime) return true;
  return m.main && exportedStandardMember(address);
}

// The module of the first caller outside the runtime, from `m` (where `caller` lies) up the
// stack; `m` itself when the stack cannot be followed past it.
inline Module* callerOutsideRuntime(Module* m, const void* caller) {
  void* frames[48];
  const int n = ::backtrace(frames, 48);
  int i = 0;
  while (i < n && frames[i] != caller)
    ++i;
  for (++i; i < n; ++i) {
    const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
    Module* up = moduleOrRescan(address);
    if (up && !inRuntime(*up, address)) return up;
  }
  return m;
}

// Puts one allocation down to the module that `caller` (a return address) lies in, or through
// the runtime to the module that called it.
inline void countFrom(const void* caller) {
  thread_local bool inside = false;  // the loader may allocate while modules are listed
  Source source = Source::Unattributed;
  if (!inside) {
    inside = true;
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    Module* m = moduleOrRescan(address);
    if (m && gFollowRuntimeCallers.load(std::memory_order_relaxed) && inRuntime(*m, address))
      m = callerOutsideRuntime(m, caller);
    if (m) {
      m->count.fetch_add(1, std::memory_order_relaxed);
      source = m->source;
    }
    inside = false;
  }
  gBySource[static_cast<int>(source)].fetch_add(1, std::memory_order_relaxed);
  if (source == Source::Game) ++tGameAllocations;
  if (source == Source::Game && gTraceAllocations.load(std::memory_order_relaxed))
    traceAllocation();
}

// The game's own allocations so far; read it around a frame to count that frame's.
inline std::size_t allocations(Source s = Source::Game) {
  return gBySource[static_cast<int>(s)].load(std::memory_order_relaxed);
}

// The game's own allocations so far on the calling thread.
inline std::size_t threadAllocations() {
  return tGameAllocations;
}

// Allocation counts per module, to tell apart later which modules allocated in between.
struct ModuleCounts {
  std::size_t count[kMaxModules] = {};
  static ModuleCounts now() {
    ModuleCounts c;
    for (int i = 0; i < gModuleCount.load(std::memory_order_acquire); ++i)
      c.count[i] = gModules[i].count.load(std::memory_order_relaxed);
    return c;
  }
};

// "libgallium-23.so (12), libGLX_mesa.so.0 (3)": the modules of `source` that allocated
// between `before` and `after`, with their counts; "none" when there were none.
inline void describe(Source source, const ModuleCounts& before, const ModuleCounts& after,
                     char* out, std::size_t size) {
  if (source == Source::Unattributed) {
    std::snprintf(out, size, "calls from memory no module maps: compiled shaders, the loader");
    return;
  }
  std::size_t used = 0;
  out[0] = '\0';
  for (int i = 0; i < gModuleCount.load(std::memory_order_acquire); ++i) {
    const std::size_t n = after.count[i] - before.count[i];
    if (gModules[i].source != source || n == 0) continue;
    const char* file = gModules[i].file ? gModules[i].file : "?";
    const char* slash = std::strrchr(file, '/');
    const int w = std::snprintf(out + used, size - used, "%s%s (%zu)", used ? ", " : "",
                                slash ? slash + 1 : file, n);
    if (w < 0 || static_cast<std::size_t>(w) >= size - used) break;
    used += static_cast<std::size_t>(w);
  }
  if (used == 0) std::snprintf(out, size, "none");
}

// For a library's own allocator hook (Bullet's): memory that this counter does not count again.
inline void* uncountedMalloc(std::size_t size) {
  return __libc_malloc(size);
}

}  // namespace bench

// GCC cannot see that these deletes pair with the news above when it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

extern "C" {
void* malloc(std::size_t size) {
  bench::countFrom(__builtin_return_address(0));
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  bench::countFrom(__builtin_return_address(0));
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  bench::countFrom(__builtin_return_address(0));
  return __libc_realloc(p, size);
}
void* reallocarray(void* p, std::size_t count, std::size_t size) {
  bench::countFrom(__builtin_return_address(0));
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(p, bytes);
}
void* memalign(std::size_t alignment, std::size_t size) {
  bench::countFrom(__builtin_return_address(0));
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  bench::countFrom(__builtin_return_address(0));
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  bench::countFrom(__builtin_return_address(0));
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t size) {
  bench::countFrom(__builtin_return_address(0));
  return __libc_valloc(size);
}
void* pvalloc(std::size_t size) {
  bench::countFrom(__builtin_return_address(0));
  return __libc_pvalloc(size);
}
}

namespace bench {
inline void* newFrom(std::size_t size, const void* caller) {
  countFrom(caller);
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
inline void* alignedNewFrom(std::size_t size, std::align_val_t align, const void* caller) {
  countFrom(caller);
  // glibc's own, not counted again.
  if (void* p = __libc_memalign(static_cast<std::size_t>(align), size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace bench

void* operator new(std::size_t size) {
  return bench::newFrom(size, __builtin_return_address(0));
}
void* operator new[](std::size_t size) {
  return bench::newFrom(size, __builtin_return_address(0));
}
void* operator new(std::size_t size, std::align_val_t align) {
  return bench::alignedNewFrom(size, align, __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return bench::alignedNewFrom(size, align, __builtin_return_address(0));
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
