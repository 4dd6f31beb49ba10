// Inside the physics layer only (physics_world.cpp, vehicle_physics.cpp): the Bullet side of
// PhysicsWorld. Private to the physics module.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/physics_world.h"

namespace engine {

inline btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
// Bullet's pools of contact manifolds and collision algorithms, made up front: its default of
// 4,096 each is 4.4 MB; rush hour (64 cars awake) peaks at 200 manifolds, and past the pool
// Bullet allocates one at a time.
inline btDefaultCollisionConstructionInfo collisionPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 1024;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  return info;
}

inline btTransform toBt(const Pose& p) {
  return btTransform(toBt(p.rotation), toBt(p.position));
}
inline Pose fromBt(const btTransform& t) {
  return {fromBt(t.getOrigin()), fromBt(t.getRotation())};
}

namespace physics_detail {

enum class Motion { Static, Kinematic, Dynamic };

// Something that lives in the world exactly while its body does (a vehicle's action).
class BodyAttachment {
 public:
  virtual ~BodyAttachment() = default;
  virtual btActionInterface* action() = 0;
  // The body is being removed; its action is already out of the world. Forget the body.
  virtual void bodyRemoved() = 0;
};

// The Bullet shapes of one body and the storage they point into.
struct ShapeSet {
  struct MeshStore {
    std::vector<Vec3> positions;
    std::vector<int> indices;
    btTriangleIndexVertexArray array;
  };
  std::vector<std::unique_ptr<MeshStore>> meshes;
  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::unique_ptr<btCompoundShape> compound;  // when the body is not a single plain shape
  btCollisionShape* root = nullptr;
  bool hasMesh = false;
};

struct BodySlot {
  uint32_t generation = 1;
  bool live = false;
  bool enabled = false;
  bool trigger = false;
  bool ccd = false;
  Motion motion = Motion::Static;
  float mass = 0;  // wanted when dynamic; kept while kinematic or static
  uint32_t layer = 0, mask = kAllLayers;
  uint64_t user = 0;
  Vec3 centerOfMass;  // body frame at scale 1
  Vec3 scale{1, 1, 1};
  ShapeSet shapes;
  std::unique_ptr<btRigidBody> body;
  BodyAttachment* attachment = nullptr;
};

// Whether a ray may hit the body of `proxy`: not `ignore` (a vehicle's own chassis), not a
// trigger unless `hitTriggers`, and on one of `layers`.
inline bool rayMayHit(const btBroadphaseProxy& proxy, uint32_t layers, bool hitTriggers,
                      const btCollisionObject* ignore = nullptr) {
  auto* object = static_cast<const btCollisionObject*>(proxy.m_clientObject);
  if (object == ignore) return false;
  if (!hitTriggers && !object->hasContactResponse()) return false;
  return (static_cast<uint32_t>(proxy.m_collisionFilterGroup) & layers) != 0;
}

// Closest hit along a ray among bodies on the given layers, optionally skipping triggers.
struct FilteredRayCallback : btCollisionWorld::ClosestRayResultCallback {
  FilteredRayCallback(const btVector3& from, const btVector3& to, uint32_t layers, bool hitTriggers)
      : ClosestRayResultCallback(from, to), layers_(layers), hitTriggers_(hitTriggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return rayMayHit(*proxy, layers_, hitTriggers_);
  }

 private:
  uint32_t layers_;
  bool hitTriggers_;
};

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

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  Impl(Log& log, PhysicsSettings settings);
  ~Impl();

  // The live slot named by id, or null for empty and stale ids.
  physics_detail::BodySlot* slot(BodyId id);
  const physics_detail::BodySlot* slot(BodyId id) const;
  BodyId idOf(uint32_t index) const { return {index, slots[index].generation}; }
  // The id of a body Bullet hands back (every object in the world is one of ours).
  BodyId idOf(const btCollisionObject* object) const;

  // Attach/detach an action that enters and leaves the world with the body.
  bool attach(BodyId id, physics_detail::BodyAttachment* attachment);
  void detach(BodyId id, physics_detail::BodyAttachment* attachment);

  // Called by the world at the start of every sub-step, and between its collision detection
  // and its solver.
  void beginSubstep();
  void collectContacts();

  Log& log;
  PhysicsSettings settings;
  btDefaultCollisionConfiguration config{collisionPools()};
  physics_detail::Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_detail::PairFilter filter;
  std::unique_ptr<btDiscreteDynamicsWorld> world;  // a DynamicsWorld (physics_world.cpp)

  std::vector<physics_detail::BodySlot> slots;
  std::vector<uint32_t> freeSlots;
  std::size_t liveCount = 0;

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
  std::vector<Record> records;
  std::vector<Pair> previous, current;
  std::vector<uint32_t> chosen;  // index into records for each entry of current
  std::vector<PhysicsEvent> events;
  std::vector<uint32_t> movedStatics;
  int substep = 0, substeps = 1;

  void finishStep();
  void dropPairsOf(uint32_t index);
  void relink(physics_detail::BodySlot& s);
  void applyMotion(physics_detail::BodySlot& s);
  btTransform bodyTransform(const physics_detail::BodySlot& s, const Pose& pose) const;
  Pose objectPose(const physics_detail::BodySlot& s) const;
};

}  // namespace engine
