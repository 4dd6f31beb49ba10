// Routines: C++20 coroutines owned by a behaviour.
//
//   engine::Routine Blink(float wait) {
//     co_await engine::seconds(wait);   // scaled game time; frozen while the time scale is 0
//     ...
//     co_await engine::nextFrame();
//     co_await engine::until([this] { return done; });
//     co_await download;                // anything with isDone(): resumes once it is done
//   }
//   startRoutine(Blink(0.5f));
//
// A routine runs synchronously up to its first wait. Waits resume no earlier than the next
// frame, in the frame's routine pass. A routine stops when its object is deactivated or
// destroyed, and with its scene.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct RoutineWait {
  enum class Kind { None, Seconds, UnscaledSeconds, NextFrame, Until };
  Kind kind = Kind::None;
  float seconds = 0;
  std::function<bool()> predicate;
  // Filled in by the scheduler when it first sees the wait.
  bool armed = false;
  double resumeAt = 0;
  uint64_t suspendedFrame = 0;
};

struct WaitSeconds {
  float value;
};
struct WaitUnscaledSeconds {
  float value;
};
struct WaitNextFrame {};
struct WaitUntil {
  std::function<bool()> predicate;
};

inline WaitSeconds seconds(float s) {
  return {s};
}
inline WaitUnscaledSeconds unscaledSeconds(float s) {
  return {s};
}
inline WaitNextFrame nextFrame() {
  return {};
}
inline WaitUntil until(std::function<bool()> predicate) {
  return {std::move(predicate)};
}

// Anything that reports `bool isDone() const` (a download, say) can be awaited directly; the
// routine resumes in the first routine pass that finds it done. The awaited value is copied, so
// it must be a cheap handle.
template <class T>
concept Completion = std::copy_constructible<T> && requires(const T& t) {
  { t.isDone() } -> std::convertible_to<bool>;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    std::suspend_always await_transform(WaitSeconds w) {
      return set({RoutineWait::Kind::Seconds, w.value, {}});
    }
    std::suspend_always await_transform(WaitUnscaledSeconds w) {
      return set({RoutineWait::Kind::UnscaledSeconds, w.value, {}});
    }
    std::suspend_always await_transform(WaitNextFrame) {
      return set({RoutineWait::Kind::NextFrame, 0, {}});
    }
    std::suspend_always await_transform(WaitUntil w) {
      return set({RoutineWait::Kind::Until, 0, std::move(w.predicate)});
    }
    template <Completion T>
    std::suspend_always await_transform(const T& c) {
      return set({RoutineWait::Kind::Until, 0, [c] { return static_cast<bool>(c.isDone()); }});
    }

   private:
    std::suspend_always set(RoutineWait w) {
      wait = std::move(w);
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

// Identifies a started routine for stopRoutine(); 0 is "none".
using RoutineId = uint64_t;

}  // namespace engine
