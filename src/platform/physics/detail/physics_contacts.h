// Contacts and trigger overlaps of a PhysicsWorld: which pairs Bullet looks at and when, and the
// per-step begin/stay/end reports built from its manifolds. Private to the physics module.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "detail/physics_bodies.h"
#include "detail/physics_mesh_pairs.h"
#include "detail/physics_trigger_pairs.h"

namespace engine::physics_detail {

// Picks an overlap test for a trigger pair (an overlap is all a trigger reports) and Bullet's
// general convex test, exact for resting contacts, for solid ones.
class SphereBoxCreate final : public btCollisionAlgorithmCreateFunc {
 public:
  SphereBoxCreate(btCollisionAlgorithmCreateFunc* general, bool sphereSecond);
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override;

 private:
  btCollisionAlgorithmCreateFunc* general_;
  TriggerSphereBox::CreateFunc sphereBox_;
};

// Trigger pairs are examined once per step, on its last sub-step: triggers report per step, and
// a large trigger over a mesh is the most expensive pair there is.
//
// A body over a static triangle mesh (a car over the road, cargo over the ground) is only given
// to Bullet's narrowphase when mesh triangles are near it: each such pair keeps a box around the
// body, in the body's own frame, that no triangle reaches into, and while the body stays inside
// it with no contact points left Bullet would find nothing, so it is not asked. A compound body
// near the mesh keeps such a box for each of its parts (CompoundOverMesh).
class Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, const BodyTable& bodies);
  bool triggersDue = true;

  // Whether the pair is a body over a static mesh that is certainly clear of it.
  bool clearOfMesh(const btBroadphasePair& pair, const btDispatcherInfo& info);

 private:
  struct Clearance {
    uint32_t meshGeneration = 0, otherGeneration = 0;
    MeshClearance box;
  };

  const BodyTable& bodies_;
  SphereBoxCreate sphereBox_, boxSphere_;
  CompoundOverMesh::CreateFunc compoundMesh_, meshCompound_;
  std::unordered_map<uint64_t, Clearance> clearances_;
  btManifoldArray manifolds_;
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
