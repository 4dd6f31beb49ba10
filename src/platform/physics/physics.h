// Physics as scene components: rigid bodies and colliders on scene objects.
//
// A RigidBody makes its object a dynamic (or kinematic) body made of the colliders on its
// object and on children that have no rigid body of their own. Colliders with no rigid body
// above them are static (they may still be moved by code; the physics follows). A dynamic body
// moves in world space whatever its parent does; physics writes its world pose back to the
// transform after each step.
//
// Deactivating an object (or disabling its collider / rigid body) takes it out of the world at
// once; its contacts end without reports. Colliders that are enabled, added or re-shaped join at
// the next fixed step or ray cast. Trigger colliders under a rigid body that also has solid
// colliders follow it as bodies of their own, so a car can carry a trigger.
//
// Reports: after each step, contact begin and trigger enter/stay/exit go to the behaviours on
// the collider's object and, when it belongs to a rigid body on another object, to that object
// too; `other` is always the other side's collider object. Both sides get their report (for a
// trigger pair, both triggers). Bodies created or destroyed while reports are dispatched join
// or leave the world at once; reports of a body that left during the dispatch are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/mesh.h"
#include "platform/core/motion.h"
#include "platform/physics/physics_ids.h"

namespace engine {

class PhysicsSystem;

class RigidBody final : public Component {
  ENGINE_COMPONENT(RigidBody)
 public:
  RigidBody() = default;
  // A copy is a new body: it enters the world on its own.
  RigidBody(const RigidBody& o);

  // Settings (read when the body enters the world; use the setters at run time).
  float mass = 1;
  float drag = 0;  // fraction of velocity lost per second
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool continuousCollision = false;
  std::optional<Vec3> centerOfMass;  // local; by default the shapes' centre

  bool isKinematic() const { return kinematic_; }
  // A kinematic body freezes where it is and moves only when its transform is moved.
  void setKinematic(bool kinematic);
  void setMass(float mass);

  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second
  void setAngularVelocity(Vec3 w);
  void addTorque(Vec3 torque);
  bool isSleeping() const;
  void sleep();
  void wakeUp();

  // The pose between the last two physics steps that matches this frame's time, for cameras
  // and drawing at a frame rate other than the physics rate. The transform's pose for bodies
  // that physics does not move.
  Vec3 interpolatedPosition() const;
  Quat interpolatedRotation() const;

  // Set before the body enters the world to make it kinematic from the start.
  bool startKinematic = false;

 protected:
  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

 private:
  friend class PhysicsSystem;
  friend struct PhysicsAccess;
  struct Access;
  bool kinematic_ = false;
  bool entered_ = false;  // startKinematic applies only the first time
  bool dirty_ = false;    // queued for a rebuild
  uint64_t handle_ = 0;   // the physics system's entry, 0 when out of the world
};

// Collider settings are read when the collider enters the world; call refresh() after changing
// them at run time. A rigid body made of several colliders takes its layer, friction and
// bounciness from the first (its own object's colliders first, then its children's).
class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& o);

  bool isTrigger = false;
  Vec3 center;  // local offset
  float friction = 0.6f;
  float bounciness = 0;
  int layer = kDefaultLayer;

  // The rigid body this collider belongs to (on its object or above), or null when static.
  RigidBody* attachedRigidBody() const;
  // Re-reads the settings (size, centre, trigger, layer, friction) into the world.
  void refresh();

 protected:
  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

 private:
  friend class PhysicsSystem;
  bool dirty_ = false;
  uint64_t handle_ = 0;  // the entry whose body holds this collider
};

class BoxCollider : public Collider {
  ENGINE_COMPONENT(BoxCollider)
 public:
  Vec3 size{1, 1, 1};
};

class SphereCollider : public Collider {
  ENGINE_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;
};

class CapsuleCollider : public Collider {
  ENGINE_COMPONENT(CapsuleCollider)
 public:
  float radius = 0.5f;
  float height = 2;  // along local Y, tip to tip
};

class MeshCollider : public Collider {
  ENGINE_COMPONENT(MeshCollider)
 public:
  MeshPtr mesh;  // static or kinematic bodies only
};

struct RaycastHit {
  GameObject* object = nullptr;  // the collider's object (valid this frame)
  Collider* collider = nullptr;
  RigidBody* rigidBody = nullptr;  // the collider's rigid body, null for static colliders
  Vec3 point, normal;
  float distance = 0;
};

// The physics world of an engine; add it with engine.addSystem<PhysicsSystem>(engine). Bodies
// and colliders already live in the scene when it is added join at its first step. It is also
// the engine's motion probe: an object moves with the rigid body it rides on.
class PhysicsSystem final : public MotionProbe {
 public:
  PhysicsSystem(Engine& engine);
  ~PhysicsSystem() override;

  Vec3 velocityOf(const GameObject& object) const override;

  // Nearest collider hit along the ray (triggers skipped), against the default layers. The
  // colliders of `ignore` (a vehicle probing from inside itself) are looked through.
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                    uint32_t layerMask = kDefaultRaycastMask,
                                    const RigidBody* ignore = nullptr) const;

  // The collision matrix: whether colliders on layers a and b meet (all pairs do at first).
  void setLayerCollision(int a, int b, bool collide);
  bool layerCollides(int a, int b) const;

  // Fixed step: colliders that joined enter the world, moved static and kinematic bodies
  // follow their transforms, the world steps, dynamic bodies write their poses back, and the
  // step's reports go out.
  void onFixedStep(Engine& engine, float dt) override;
  void onSceneUnloading(Engine& engine) override;

  // The table behind the components (opaque outside the physics module).
  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  friend struct PhysicsAccess;
  std::unique_ptr<Impl> impl_;
};

// Convenience: the engine's physics system, or null when it has none.
inline PhysicsSystem* physicsOf(Engine& engine) {
  return engine.system<PhysicsSystem>();
}

}  // namespace engine
