// Contacts and trigger overlaps of a PhysicsWorld: which pairs Bullet looks at and when, and the
// per-step begin/stay/end reports built from its manifolds. Private to the physics module.
#pragma once

#include <cstdint>
#include <vector>

#include "detail/physics_bodies.h"

namespace engine::physics_detail {

// Trigger pairs are examined once per step, on its last sub-step: triggers report per step, and
// a large trigger over a mesh is the most expensive pair there is.
class Dispatcher : public btCollisionDispatcher {
 public:
  explicit Dispatcher(btCollisionConfiguration* config);
  bool triggersDue = true;
};

class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Folds the manifolds of every sub-step into one report per pair and step.
class ContactTracker {
 public:
  ContactTracker();

  // A step of `substeps` sub-steps begins; its reports replace the last step's.
  void beginStep(int substeps);
  // At the start of every sub-step: the last one also looks at trigger pairs.
  void beginSubstep(Dispatcher& dispatcher);
  // Between a sub-step's collision detection and its solver, so the velocities seen are the
  // ones the bodies meet with.
  void collect(Dispatcher& dispatcher, const BodyTable& bodies);
  // After the last sub-step: pairs that came closer than `contactDistance` begin, pairs Bullet
  // no longer keeps end.
  void finishStep(const BodyTable& bodies, float contactDistance);
  // The body leaves the world: its pairs go without end reports.
  void dropPairsOf(uint32_t index);

  void clearEvents() { events_.clear(); }
  const std::vector<PhysicsEvent>& events() const { return events_; }

 private:
  // One contact record per manifold per sub-step, folded into pairs after the step.
  struct Record {
    uint64_t key;  // lower slot index in the high half
    uint32_t seq;
    float distance;
    Vec3 point, normal, relativeVelocity;  // oriented from the higher slot to the lower
  };
  struct Pair {
    uint64_t key;
    bool trigger;
    bool operator<(const Pair& o) const { return key < o.key; }
  };

  std::vector<Record> records_;
  std::vector<Pair> previous_, current_;
  std::vector<uint32_t> chosen_;  // index into records_ for each entry of current_
  std::vector<PhysicsEvent> events_;
  int substep_ = 0, substeps_ = 1;
};

}  // namespace engine::physics_detail
