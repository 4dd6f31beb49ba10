// The chase camera rig: an object (named "KavoCamera" in the driving scene) that follows the
// player's vehicle from behind and above. Its children are the camera (index 0) and the snow
// effect (index 1, inactive unless the level turns it on).
//
// It follows in lateUpdate, from the target's interpolated pose (between the last two physics
// steps), so at 60 frames a second over 50 physics steps it moves evenly. The rig keeps its
// distance exactly; only its heading (swinging round behind the target) and its height (over
// bumps) are eased, so speed never stretches it. It offers a few chase views (near, middle, far):
// a change of view glides to the new distance and height instead of jumping there.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace vehicle {

class DrivingCamera : public engine::Behaviour {
  ENGINE_COMPONENT(DrivingCamera)
 public:
  engine::Ref<engine::GameObject> target;
  float distance = 11;  // where the rig settles behind the target: the view's distance
  float height = 4.5f;  // and height above it
  float lookAhead = 3;
  float followSharpness = 4;    // 1/s: how quickly the height follows
  float rotationSharpness = 3;  // 1/s: how quickly the heading swings round
  float viewSharpness = 2.5f;   // 1/s: how quickly a new view's distance and height are reached

  struct View {
    float distance, height;
  };
  // The views nextView() cycles through; the rig starts on the first.
  std::vector<View> views{{11, 4.5f}, {16, 6.5f}, {7.5f, 3.4f}};

  // Glides to the next view of `views` (after the last, the first again).
  void nextView();
  std::size_t viewIndex() const { return view_; }
  // The distance and height the rig stands at now, on their way to `distance` and `height`.
  float currentDistance() const { return distanceNow_; }
  float currentHeight() const { return heightNow_; }

  // Jumps to the resting place behind the target (at spawn, after a reset).
  void snap();

 protected:
  void lateUpdate() override;

 private:
  bool targetPose(engine::Vec3& position, engine::Vec3& forward) const;
  void place(engine::Vec3 targetPosition);

  bool snapped_ = false;
  engine::Ref<engine::GameObject> snappedTo_;
  engine::Vec3 heading_{0, 0, 1};
  float smoothedY_ = 0;
  float distanceNow_ = 0, heightNow_ = 0;
  std::size_t view_ = 0;
};

}  // namespace vehicle
