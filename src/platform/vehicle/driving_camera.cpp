/*
 * Trails a target from behind and above, using only its flat heading, so pitch and roll don't tilt
 * the view. Each lateUpdate reads the target's pose, eases heading, height and view distances
 * separately, then place() builds the transform from that state. A first frame or changed target
 * goes through snap(), which fills the state without easing.
 */
#include "platform/vehicle/driving_camera.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace vehicle {

using engine::Vec3;

bool DrivingCamera::targetPose(Vec3& position, Vec3& forward) const {
  engine::GameObject* t = target.get();
  if (!t) return false;
  engine::Quat rotation;
  if (auto* rb = t->getComponent<engine::RigidBody>()) {
    // The body moves in physics steps; its interpolated pose keeps the view from juddering between
    // them.
    position = rb->interpolatedPosition();
    rotation = rb->interpolatedRotation();
  } else {
    position = t->transform().position();
    rotation = t->transform().rotation();
  }
  Vec3 f = rotation * Vec3::forward();
  forward = engine::normalize(Vec3{f.x, 0, f.z});
  return true;
}

void DrivingCamera::place(Vec3 p) {
  // Only y is smoothed, so bumps soften while x and z follow exactly.
  Vec3 eye{p.x, smoothedY_, p.z};
  eye = eye - heading_ * distanceNow_ + Vec3{0, heightNow_, 0};
  Vec3 look = Vec3{p.x, smoothedY_ + 1, p.z} + heading_ * lookAhead - eye;
  transform().setPosition(eye);
  if (engine::dot(look, look) > 1e-6f) transform().setRotation(engine::Quat::lookRotation(look));
}

void DrivingCamera::nextView() {
  if (views.empty()) return;
  view_ = (view_ + 1) % views.size();
  distance = views[view_].distance;
  height = views[view_].height;
}

void DrivingCamera::snap() {
  distanceNow_ = distance;
  heightNow_ = height;
  Vec3 p, f;
  // With no target snapped_ stays as it was, so a first snap is retried next frame.
  if (!targetPose(p, f)) return;
  if (!(f == Vec3{})) heading_ = f;
  smoothedY_ = p.y;
  snapped_ = true;
  snappedTo_ = target;
  place(p);
}

void DrivingCamera::lateUpdate() {
  if (!snapped_ || !(snappedTo_ == target)) {
    snap();
    return;
  }
  Vec3 p, f;
  if (!targetPose(p, f)) return;
  float dt = engine().time().deltaTime();
  if (!(f == Vec3{})) {
    // Exponential easing is independent of frame rate: sharpness 5 over 0.02 s closes about 9.5%
    // of the gap.
    float a = 1 - std::exp(-rotationSharpness * dt);
    Vec3 h = engine::normalize(engine::lerp(heading_, f, a));
    if (!(h == Vec3{})) heading_ = h;  // a half turn at once keeps the old heading a frame
  }
  smoothedY_ = engine::lerp(smoothedY_, p.y, 1 - std::exp(-followSharpness * dt));
  const float v = 1 - std::exp(-viewSharpness * dt);
  distanceNow_ = engine::lerp(distanceNow_, distance, v);
  heightNow_ = engine::lerp(heightNow_, height, v);
  place(p);
}

}  // namespace vehicle
