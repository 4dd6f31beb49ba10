// Ray casts of a PhysicsWorld against its bodies: the nearest hit among the bodies a ray is
// shown, and a grid that shows a ray only the bodies of a layer near its path. Private to the
// physics module.
#pragma once

#include <cstdint>
#include <vector>

#include "detail/physics_bodies.h"

namespace engine::physics_detail {

// A segment against boxes, as fractions of its length.
class RaySlabs {
 public:
  RaySlabs(const btVector3& from, const btVector3& to);
  // Whether the segment passes through the box before `reach` (a fraction of its length).
  bool crosses(const btVector3& lo, const btVector3& hi, btScalar reach) const;

 private:
  btVector3 from_;
  btScalar inverse_[3];
};

// The nearest hit along a segment among the bodies it is shown (by the broadphase's walk along
// it, or by a RayGrid): those on its layers, not `ignore`, whose bounds it crosses before the
// nearest hit so far. Boxes, and compounds of boxes (a car's body), are met exactly by a slab
// test in each box's own frame, for a fraction of what Bullet's convex cast costs.
class NearestAlongRay final : public btBroadphaseRayCallback {
 public:
  NearestAlongRay(const btVector3& from, const btVector3& to, uint32_t layers, bool hitTriggers,
                  const btCollisionObject* ignore);
  bool process(const btBroadphaseProxy* proxy) override;

  btCollisionWorld::ClosestRayResultCallback nearest;

 private:
  bool againstBoxes(const btCollisionObject& body);

  RaySlabs slabs_;
  btTransform from_, to_;
  uint32_t layers_;
  bool hitTriggers_;
  const btCollisionObject* ignore_;
};

// The bodies of some layers binned by where their bounds lie on the ground plane, in square cells.
// A ray visits the cells under its path in order and stops at the first cell that starts past
// the nearest hit, so a ray along a road full of traffic looks at the few cars near it, not at
// all of them. Built for one set of layers at a time, at a given count of the world's moves.
class RayGrid {
 public:
  bool builtFor(uint32_t layers, uint64_t moves) const {
    return built_ && layers_ == layers && moves_ == moves;
  }
  void build(uint32_t layers, uint64_t moves, const std::vector<const btBroadphaseProxy*>& bodies);
  // Shows the ray the bodies near its path; false (having shown none) when the path crosses
  // too many cells for the grid to help.
  bool walk(const btVector3& from, const btVector3& to, NearestAlongRay& ray) const;

 private:
  struct Entry {
    uint64_t cell;
    const btBroadphaseProxy* proxy;
  };
  struct Slot {
    uint64_t cell = 0;
    uint32_t begin = 0, end = 0;  // into entries_; end == 0: empty
  };
  const Slot* find(uint64_t cell) const;

  bool built_ = false;
  uint32_t layers_ = 0;
  uint64_t moves_ = 0;
  std::vector<Entry> entries_;                 // sorted by cell
  std::vector<Slot> slots_;                    // open addressing, a power of two long
  std::vector<const btBroadphaseProxy*> big_;  // bounds over too many cells: shown every ray
};

}  // namespace engine::physics_detail
