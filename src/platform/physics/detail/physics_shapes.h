// Colliders into Bullet shapes, and the checks on sizes and placements that go with them.
// Private to the physics module.
#pragma once

#include <algorithm>
#include <cmath>

#include "detail/physics_bodies.h"

namespace engine::physics_detail {

// The least half-extent of a box and of a swept sphere (metres).
constexpr float kMinExtent = 0.005f;

inline bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline Vec3 absMin(Vec3 v, float lo) {
  return {std::max(std::abs(v.x), lo), std::max(std::abs(v.y), lo), std::max(std::abs(v.z), lo)};
}

// Builds the shapes of a body around its centre of mass into `set` and returns that centre (in
// the body's frame). Unusable colliders are logged and left out; mesh colliders only on bodies
// that are not dynamic.
Vec3 buildShapes(const BodyDesc& desc, bool dynamic, ShapeSet& set, Log& log);

}  // namespace engine::physics_detail
