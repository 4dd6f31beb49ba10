// The scheduler: what behaviours ask to run later, delayed calls by method (`invoke`) and
// routines (routine.h). The engine owns one, hands the behaviours' requests to it, and runs it in
// the frame's delayed pass (engine.h): due calls by due time, then routines whose wait is over.
// Nothing scheduled runs in the frame that scheduled it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace engine {

class Log;
class Time;

class Scheduler {
 public:
  Scheduler(const Time& time, Log& log);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // --- Delayed calls (scaled time; `rate` < 0: once) ----------------------------------------
  void addInvoke(Behaviour& b, Behaviour::Method m, float delay, float rate);
  // `all`: every call of `b`, whatever its method.
  void cancelInvokes(const Behaviour& b, Behaviour::Method m, bool all);
  bool invokePending(const Behaviour& b, Behaviour::Method m, bool all) const;

  // --- Routines ------------------------------------------------------------------------------
  // Runs the routine at once up to its first wait; 0 (with an error line) when `b` cannot run
  // routines now (its object is inactive or a template, or it is being destroyed).
  RoutineId addRoutine(Behaviour& b, Routine r);
  void stopRoutine(const Behaviour& b, RoutineId id);
  // Every routine of `b`: its object was deactivated.
  void stopRoutines(const Behaviour& b);

  // Everything `b` scheduled ends with it.
  void forget(const Behaviour& b);
  // The frame's delayed pass.
  void run();
  // Frees every routine's frame, run or not (the engine is going away).
  void clear();

 private:
  struct InvokeEntry {
    Behaviour* target;
    Behaviour::Method method;
    double due;
    float rate;  // < 0: once
    uint64_t seq;
    uint64_t frame;  // frame it was scheduled in; it runs no earlier than the next one
    bool cancelled;
  };
  struct RoutineEntry {
    Behaviour* owner;
    Routine::Handle handle;
    RoutineId id;
    bool stopped;
  };

  void runDelayed();
  void runRoutines();
  bool resumeRoutine(RoutineEntry& e);
  bool routineWaitOver(RoutineEntry& e);

  const Time& time_;
  Log& log_;
  std::vector<InvokeEntry> invokes_;
  std::vector<InvokeEntry> invokeScratch_;
  uint64_t invokeSeq_ = 0;
  std::vector<RoutineEntry> routines_;
  RoutineId nextRoutineId_ = 1;
  Routine::Handle runningRoutine_{};
};

}  // namespace engine
