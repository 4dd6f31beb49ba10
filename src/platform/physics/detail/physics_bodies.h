// The bodies of a PhysicsWorld as the packages built on them see them (the vehicles: chassis,
// wheel grounds, suspension rays): the Bullet body behind an id, actions that enter and leave
// the world with a body, and the bodies near a place. The world's step, settings and contact
// bookkeeping stay out of reach. Private to the physics module.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstddef>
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

class BodyTable {
 public:
  // The table of `world`. It lives exactly as long as the world, so a weak_ptr to it tells a
  // package when the world is gone.
  static std::shared_ptr<BodyTable> of(PhysicsWorld& world);

  // The live slot named by id, or null for empty and stale ids.
  BodySlot* slot(BodyId id);
  const BodySlot* slot(BodyId id) const;
  BodyId idOf(uint32_t index) const { return {index, slots[index].generation}; }
  // The id of a body Bullet hands back (every object in the world is one of ours).
  BodyId idOf(const btCollisionObject* object) const;

  // Attach/detach an action that enters and leaves the world with the body.
  bool attach(BodyId id, BodyAttachment* attachment);
  void detach(BodyId id, BodyAttachment* attachment);

  // Every body in the world whose bounds meet the box.
  void bodiesIn(const btVector3& lo, const btVector3& hi, btBroadphaseAabbCallback& found) const;

  Log& log;
  std::vector<BodySlot> slots;
  std::vector<uint32_t> freeSlots;
  std::size_t liveCount = 0;

 protected:
  explicit BodyTable(Log& log_) : log(log_) {}
  ~BodyTable() = default;

  // Set by the world once it has made them.
  btDiscreteDynamicsWorld* dynamics_ = nullptr;
  btDbvtBroadphase* broadphase_ = nullptr;
};

}  // namespace physics_detail
}  // namespace engine
