#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace engine {

Scheduler::Scheduler(const Time& time, Log& log) : time_(time), log_(log) {}

Scheduler::~Scheduler() {
  clear();
}

void Scheduler::clear() {
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
  routines_.clear();
}

void Scheduler::forget(const Behaviour& b) {
  cancelInvokes(b, nullptr, true);
  stopRoutines(b);
}

void Scheduler::run() {
  runDelayed();
  runRoutines();
}

// --- Delayed calls ---------------------------------------------------------------------------

void Scheduler::addInvoke(Behaviour& b, Behaviour::Method m, float delay, float rate) {
  if (b.pendingDestroy_ || !b.alive()) return;
  invokes_.push_back(
      {&b, m, time_.time() + std::max(0.0f, delay), rate, invokeSeq_++, time_.frameCount(), false});
}

void Scheduler::cancelInvokes(const Behaviour& b, Behaviour::Method m, bool all) {
  for (auto& e : invokes_)
    if (e.target == &b && (all || e.method == m)) e.cancelled = true;
}

bool Scheduler::invokePending(const Behaviour& b, Behaviour::Method m, bool all) const {
  for (auto& e : invokes_)
    if (!e.cancelled && e.target == &b && (all || e.method == m)) return true;
  return false;
}

void Scheduler::runDelayed() {
  // Due calls in due order. A call never runs in the frame that scheduled it (a zero delay means
  // the next frame, as a zero wait does in a routine); calls scheduled while this pass runs wait
  // for the next frame too.
  const uint64_t seqLimit = invokeSeq_;
  const double now = time_.time();
  invokeScratch_.clear();
  for (auto& e : invokes_)
    if (!e.cancelled && e.seq < seqLimit && e.frame < time_.frameCount() && e.due <= now)
      invokeScratch_.push_back(e);
  if (invokeScratch_.empty()) return;
  // Calls due at the same time run in the order they were scheduled. The order (due, seq) is
  // total, so a plain sort keeps it without the buffer a stable sort allocates.
  std::sort(invokeScratch_.begin(), invokeScratch_.end(),
            [](const InvokeEntry& a, const InvokeEntry& b) {
              return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
  for (const InvokeEntry& due : invokeScratch_) {
    auto it = std::find_if(invokes_.begin(), invokes_.end(),
                           [&](const InvokeEntry& e) { return e.seq == due.seq; });
    if (it == invokes_.end() || it->cancelled) continue;
    Behaviour* target = it->target;
    if (target->pendingDestroy_) continue;
    if (it->rate < 0)
      it->cancelled = true;
    else
      it->due += std::max(it->rate, 1e-4f);
    (target->*(due.method))();
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [](const InvokeEntry& e) { return e.cancelled; }),
                 invokes_.end());
}

// --- Routines --------------------------------------------------------------------------------

RoutineId Scheduler::addRoutine(Behaviour& b, Routine r) {
  Routine::Handle h = r.release();
  if (!h) return 0;
  const GameObject& owner = b.gameObject();
  if (b.pendingDestroy_ || !owner.activeInHierarchy() || owner.isTemplate()) {
    log_.error("Coroutine couldn't be started because the game object '" + owner.name() +
               "' is inactive!");
    h.destroy();
    return 0;
  }
  RoutineId id = nextRoutineId_++;
  routines_.push_back({&b, h, id, false});
  // Runs at once up to its first wait.
  resumeRoutine(routines_.back());
  return id;
}

bool Scheduler::resumeRoutine(RoutineEntry& entry) {
  RoutineId id = entry.id;
  Routine::Handle h = entry.handle;
  Routine::Handle outer = runningRoutine_;
  runningRoutine_ = h;
  h.resume();
  runningRoutine_ = outer;
  // The entry may have moved while the routine ran (it may have started others).
  auto it = std::find_if(routines_.begin(), routines_.end(),
                         [&](const RoutineEntry& e) { return e.id == id; });
  if (it == routines_.end()) return false;
  if (it->stopped || h.done()) {
    it->stopped = true;
    if (it->handle) it->handle.destroy();
    it->handle = {};
    return false;
  }
  RoutineWait& w = h.promise().wait;
  w.armed = true;
  w.suspendedFrame = time_.frameCount();
  if (w.kind == RoutineWait::Kind::Seconds) w.resumeAt = time_.time() + w.seconds;
  if (w.kind == RoutineWait::Kind::UnscaledSeconds) w.resumeAt = time_.unscaledTime() + w.seconds;
  return true;
}

bool Scheduler::routineWaitOver(RoutineEntry& e) {
  RoutineWait& w = e.handle.promise().wait;
  if (time_.frameCount() <= w.suspendedFrame) return false;
  switch (w.kind) {
    case RoutineWait::Kind::Seconds:
      return time_.time() >= w.resumeAt;
    case RoutineWait::Kind::UnscaledSeconds:
      return time_.unscaledTime() >= w.resumeAt;
    case RoutineWait::Kind::Until:
      return !w.predicate || w.predicate();
    case RoutineWait::Kind::NextFrame:
    case RoutineWait::Kind::None:
      return true;
  }
  return true;
}

void Scheduler::stopRoutine(const Behaviour& b, RoutineId id) {
  for (auto& e : routines_) {
    if (e.id != id || e.owner != &b || e.stopped) continue;
    e.stopped = true;
    // A routine that stops itself is torn down once it has suspended.
    if (e.handle && e.handle != runningRoutine_) {
      e.handle.destroy();
      e.handle = {};
    }
  }
}

void Scheduler::stopRoutines(const Behaviour& b) {
  for (auto& e : routines_)
    if (e.owner == &b && !e.stopped) stopRoutine(b, e.id);
}

void Scheduler::runRoutines() {
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
    if (routines_[i].stopped || !routines_[i].handle) continue;
    if (routines_[i].owner->pendingDestroy_) continue;
    if (routineWaitOver(routines_[i])) resumeRoutine(routines_[i]);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const RoutineEntry& e) { return e.stopped && !e.handle; }),
                  routines_.end());
}

}  // namespace engine
