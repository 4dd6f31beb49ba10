// The physics world: rigid bodies, colliders, triggers, ray casts and contact reports on Bullet.
//
// Bodies are named by small value handles (BodyId). A handle outlives its body safely: every call
// with a removed body's id does nothing and every query answers with a default value, so handles
// kept in events or in scene objects can never reach freed memory.
//
// Units are SI (metres, kilograms, seconds, newtons); angular velocity is in radians per second.
// Poses are world positions and rotations in the engine's frame (Y up, Z forward, X right).
// No Bullet type appears here; the scene layer binds its components to this API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/mesh.h"
#include "platform/physics/physics_ids.h"

namespace engine {

class Log;

namespace physics_detail {
class BodyTable;
}

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

// One collider of a body, placed in the body's own frame.
struct ShapeDesc {
  ShapeKind kind = ShapeKind::Box;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
  float radius = 0.5f;                 // sphere, capsule
  float height = 2.0f;                 // capsule: tip to tip along local Y, at least 2 * radius
  MeshPtr mesh;  // triangles (static and kinematic bodies only); copied when the body is made
  Vec3 offset;
  Quat rotation;

  static ShapeDesc box(Vec3 halfExtents, Vec3 offset = {}, Quat rotation = {});
  static ShapeDesc sphere(float radius, Vec3 offset = {});
  static ShapeDesc capsule(float radius, float height, Vec3 offset = {}, Quat rotation = {});
  static ShapeDesc triangleMesh(MeshPtr mesh, Vec3 offset = {}, Quat rotation = {});
};

struct BodyDesc {
  float mass = 0;          // 0 with kinematic false: a static body
  bool kinematic = false;  // moved only by setPose/moveKinematic, pushes dynamic bodies
  bool trigger = false;    // reports overlaps, never collides
  std::vector<ShapeDesc> shapes;
  float friction = 0.6f;    // combined with the other body's by product
  float restitution = 0;    // combined by product
  float linearDamping = 0;  // fraction of velocity lost per second, 0..1
  float angularDamping = 0.05f;
  uint32_t layer = 0;          // 0..31
  uint32_t mask = kAllLayers;  // layers this body meets; both sides must agree
  uint64_t user = 0;           // opaque to physics; comes back in events and ray hits
  Pose pose;
  Vec3 scale{1, 1, 1};  // scales every shape and its offset (spheres by x)
  // Centre of mass in the body's frame; by default the volume centre of the shapes.
  std::optional<Vec3> centerOfMass;
  // Continuous collision for fast bodies; Bullet sweeps only a body made of a single shape
  // without a rotation of its own.
  bool ccd = false;
  bool enabled = true;
};

enum class PhysicsEventType { ContactBegin, ContactEnd, TriggerEnter, TriggerStay, TriggerExit };

struct PhysicsEvent {
  PhysicsEventType type;
  // Trigger events: `a` is a trigger, `bIsTrigger` says whether `b` is one too.
  BodyId a, b;
  uint64_t userA = 0, userB = 0;
  bool bIsTrigger = false;
  // ContactBegin only: where they first touched in this step, the normal pointing from b to a,
  // and the velocity of a relative to b at that point just before the impact was resolved.
  Vec3 point, normal, relativeVelocity;
};

struct RayHit {
  BodyId body;
  uint64_t user = 0;
  Vec3 point, normal;
  float distance = 0;
};

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};
  // A step is split into equal sub-steps no longer than this (0.02 s -> 3 of 1/150 s), so fast
  // trucks do not sink through the road and every step advances exactly the time asked for.
  float maxSubstep = 1.0f / 120.0f;
  int maxSubstepsPerStep = 16;  // a longer step gets longer sub-steps rather than more of them
  // A contact begins when its points come this close (metres; negative is penetration).
  float contactDistance = 0.01f;
  // Contact solver passes per sub-step. Seven hold a full load of cargo on a truck bed as
  // steadily as Bullet's default ten in every level and in the cargo tests, and the truck with
  // its cargo (the dearest thing in a level) costs a tenth less per step; five lose cargo.
  int solverIterations = 7;
  // The passes stop early once one changes the impulses by less than this (the sum of their
  // squares, (N s)^2): a load at rest on a bed settles in two or three passes of the seven and
  // costs a third as much, and contacts still moving get them all.
  float solverResidual = 1e-3f;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Log& log, PhysicsSettings settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // An empty id when the description cannot be built (the reason goes to the log). Unusable
  // shapes are logged and left out; a body without shapes still moves but touches nothing.
  BodyId addBody(const BodyDesc& desc);
  // Drops the body's pairs without reporting their end (the same as disabling it).
  void removeBody(BodyId id);
  bool contains(BodyId id) const;
  std::size_t bodyCount() const;

  // A disabled body leaves the world (no contacts, no ray hits, no steps) but keeps its pose,
  // velocities and settings. Disabling drops its pairs without end events; enabling it again
  // reports begin/enter anew for whatever it then overlaps.
  void setEnabled(BodyId id, bool enabled);
  bool isEnabled(BodyId id) const;

  Pose pose(BodyId id) const;
  // Teleports (a kinematic body gets no velocity from it) and wakes a dynamic body.
  void setPose(BodyId id, const Pose& pose);
  // Kinematic bodies: go to `pose` and, through the next step, move with the velocity that
  // takes from the previous pose, so what they push or carry goes along. Others: setPose.
  void moveKinematic(BodyId id, const Pose& pose);

  // Velocities of the centre of mass; setting them wakes the body. Only dynamic bodies take them.
  Vec3 linearVelocity(BodyId id) const;
  Vec3 angularVelocity(BodyId id) const;
  void setLinearVelocity(BodyId id, Vec3 velocity);
  void setAngularVelocity(BodyId id, Vec3 radiansPerSecond);

  // Forces act for the whole next step; impulses change velocity at once. Both wake the body.
  void applyForce(BodyId id, Vec3 force);
  void applyImpulse(BodyId id, Vec3 impulse);
  void applyTorque(BodyId id, Vec3 torque);

  // Switching to kinematic freezes the body where it is (velocities zeroed). Switching back
  // makes it dynamic again with its mass, or static when its mass is 0.
  void setKinematic(BodyId id, bool kinematic);
  bool isKinematic(BodyId id) const;
  bool isDynamic(BodyId id) const;
  // A mass of 0 makes a dynamic body static. Bodies with a triangle mesh cannot become dynamic.
  void setMass(BodyId id, float mass);
  float mass(BodyId id) const;

  // Scales every shape and offset in the body's frame (the proximity sphere grows this way).
  // Pairs that still overlap afterwards carry on without new events.
  void setScale(BodyId id, Vec3 scale);
  // Pairs the new filter no longer allows end at the next step.
  void setCollisionFilter(BodyId id, uint32_t layer, uint32_t mask);
  void setCcd(BodyId id, bool ccd);
  uint64_t user(BodyId id) const;
  void setUser(BodyId id, uint64_t user);

  // Only dynamic bodies sleep. A sleeping body costs next to nothing per step until something
  // active touches it, a force or impulse reaches it, or wake() is called. sleep() stops it.
  // Bodies at rest fall asleep by themselves after about 2 s.
  bool isSleeping(BodyId id) const;
  void sleep(BodyId id);
  void wake(BodyId id);

  // Advances the world by dt (the caller's fixed step) and gathers this step's events.
  void step(float dt);
  // The events of the last step, valid until the next step(). Bodies may be added, removed and
  // disabled while the caller walks this list; ids in it may then be stale (check contains()).
  // Each pair appears at most once per step: Begin/Enter on the first step it touches, Stay on
  // every later step while triggers overlap, End/Exit on the first step it no longer touches.
  // Contacts are looked for in every sub-step, trigger overlaps at the end of the step.
  // Contacts need a dynamic body on one side; trigger overlaps need a dynamic or kinematic one
  // (two bodies that never move by themselves are never paired).
  const std::vector<PhysicsEvent>& events() const;

  // The nearest body along the ray whose layer is in layerMask. A ray that starts inside a
  // body does not hit that body. Triggers are skipped unless hitTriggers, and so is `ignore`
  // (a vehicle looking out from inside its own body).
  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                uint32_t layerMask = kDefaultRaycastMask, bool hitTriggers = false,
                                BodyId ignore = {}) const;

  const PhysicsSettings& settings() const;

  struct Impl;

 private:
  // Hands the bodies, and only them, to the packages built on them (the vehicles), which hold
  // them weakly to tell when the world is gone.
  friend class physics_detail::BodyTable;
  std::shared_ptr<Impl> impl_;
};

// Routes the physics library's own heap allocations through `alloc`/`release` (memory tools and
// benchmarks that count them). Set it before the first world is made.
void setPhysicsLibraryAllocator(void* (*alloc)(std::size_t size), void (*release)(void* memory));

}  // namespace engine
