// Frame time as the game sees it.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  // Scaled seconds of this frame; inside a fixed step, the fixed step itself.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Scaled seconds since start-up (what delayed calls and routine waits count).
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  // Scaled time advanced by fixed steps only.
  double fixedTime() const { return fixedTime_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s > 0 ? s : 0; }  // NaN counts as 0
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  // A frame longer than this counts as this long, so a stall does not explode physics.
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  // At most this many fixed steps run in one frame; steps due beyond it are dropped (and logged),
  // so a high time scale slows the simulation instead of spiralling into ever longer frames.
  int maximumFixedSteps() const { return maximumFixedSteps_; }
  uint64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

 private:
  friend class Engine;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  double fixedTime_ = 0;
  double fixedAccumulator_ = 0;
  float timeScale_ = 1;
  float fixedDeltaTime_ = 0.02f;
  float maximumDeltaTime_ = 0.1f;
  int maximumFixedSteps_ = 10;  // twice what a maximum frame at time scale 1 needs
  uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
