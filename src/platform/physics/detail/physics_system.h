// Inside the physics module only: the table behind the physics components.
//
// Every body in the world belongs to one entry of the system's table, and the body's `user`
// value is that entry's id (an EntryId, packed), so a report or ray hit about a body whose
// component has gone reads as stale instead of reaching freed memory. An entry is one of:
//   Static   a collider with no rigid body above it
//   Body     a rigid body with the solid colliders of its object and of the descendants that
//            have no rigid body of their own (one compound body)
//   Trigger  a trigger collider of such a rigid body, carried along as a kinematic trigger
// Components hold their entry's id. Changes that can touch several colliders (enabling a
// subtree, adding a collider) only mark the rigid body or collider dirty; the table catches up
// in flush(), which runs before each step and each ray cast.
//
// A deactivated or disabled component parks its entry: the body leaves the simulation but keeps
// its Bullet objects (and a vehicle riding on it). Coming back, an entry whose description is
// unchanged is put back where its object now is, at rest; anything else is rebuilt. Traffic that
// sleeps and wakes all through a drive thus costs no rebuilds and no allocations. Only a
// component's destruction frees its entry. Queries treat a parked entry as absent.
//
// The work is split by concern: physics_table.cpp (entries: allocate, park, release),
// physics_building.cpp (components into body descriptions and entries), physics.cpp (the step:
// moves in, poses out) and physics_reports.cpp (world events out to the behaviours).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/vehicle_physics.h"

namespace engine {

namespace physics_detail {

enum class EntryKind : uint8_t { Static, Body, Trigger };

// Changes whenever the transform of `o` or of an ancestor below `stop` changes, and when the
// chain itself changes (re-parenting bumps the child's own version): moves are found without
// comparing poses.
uint64_t chainStamp(const GameObject& o, const GameObject* stop = nullptr);
// Changes whenever the chain of `o` and its ancestors does, blind to their moves.
uint64_t chainOf(const GameObject& o);
Vec3 divSafe(Vec3 a, Vec3 b);
inline Vec3 absVec(Vec3 v) {
  return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

}  // namespace physics_detail

struct PhysicsSystem::Impl {
  using EntryKind = physics_detail::EntryKind;

  struct Part {
    Ref<Collider> collider;
    ShapeDesc shape;
    uint64_t stamp = 0;  // placement of a child collider relative to the body's object
    bool onBodyObject = true;
  };

  struct Entry {
    uint32_t generation = 1;
    bool used = false;
    EntryKind kind = EntryKind::Static;
    int layer = 0;
    Ref<GameObject> object;          // whose transform carries the body
    Ref<RigidBody> rigidBody;        // Body: itself; Trigger: the body it rides on
    Ref<Collider> collider;          // Static, Trigger
    std::vector<Part> parts;         // Body: its colliders (solid, or all triggers when no solids)
    std::vector<uint64_t> triggers;  // Body: its Trigger entries
    bool childParts = false;         // Body: some part sits on a descendant
    BodyId body;
    uint64_t stamp = 0;
    Vec3 scale{1, 1, 1};
    Pose previous, current;  // dynamic bodies: the last two stepped poses
    bool parked = false;     // out of the simulation while its component is inactive
    uint64_t parents = 0;    // Static, Trigger: chainOf its object when its owner was looked up
    BodyDesc built;          // what the body was made from (pose, scale and user aside)
  };

  explicit Impl(Engine& e);

  // --- Table (physics_table.cpp) ---------------------------------------------------------
  uint64_t idOf(uint32_t index) const { return EntryId{index, entries[index].generation}.packed(); }
  Entry* find(uint64_t id);
  // The entry when it takes part in the simulation.
  Entry* findLive(uint64_t id);
  uint32_t indexOf(const Entry& e) const { return static_cast<uint32_t>(&e - entries.data()); }
  uint32_t allocate(EntryKind kind);
  void release(uint64_t id);
  void park(uint64_t id);
  // Back into the simulation where the object now is, at rest.
  void unpark(Entry& e);
  // The body takes the transform's scale; returns the transform's pose for it.
  Pose takeScale(Entry& e, const Transform& t);
  // Whether two descriptions would make the same body (pose, scale and user aside).
  static bool sameBuild(const BodyDesc& a, const BodyDesc& b);

  // --- Building (physics_building.cpp) ---------------------------------------------------
  uint32_t maskOf(int layer) const { return layerMasks[static_cast<std::size_t>(layer)]; }
  // The mass a body is given: a bad one counts as 1, and none is lighter than a gram.
  static float bodyMass(float m);
  // The live colliders that make up a rigid body on `o`: its object's, then its descendants'
  // that have no rigid body of their own.
  static void collect(const GameObject& o, std::vector<Collider*>& out);
  void describeMaterial(BodyDesc& d, const Collider& first) const;
  void describeCollider(BodyDesc& d, Collider& c, const RigidBody* rb, uint64_t user) const;
  void fillEntry(Entry& e, GameObject& o, const BodyDesc& d);
  void addStatic(Collider& c);
  uint64_t addTrigger(Collider& c, RigidBody& rb);
  void colliderGone(Collider& c, bool destroyed);
  bool tryUnpark(Collider& c, Entry& own, const RigidBody* rb);
  void describeBody(RigidBody& rb, uint64_t user);
  const std::vector<Collider*>& bodyParts() const { return triggerBody ? triggers : solids; }
  void addBody(RigidBody& rb, Vec3 velocity, Vec3 spin);
  bool sameSolids(const Entry& e, const RigidBody& rb) const;
  void syncTriggers(uint32_t index, RigidBody& rb);
  void rebuild(RigidBody& rb);
  void resolve(Collider& c);
  void markDirty(RigidBody& rb);
  void markDirty(Collider& c);
  void flush();

  // --- Stepping (physics.cpp) ------------------------------------------------------------
  void pushMoves();
  void writeBack();

  // --- Reports (physics_reports.cpp) -----------------------------------------------------
  struct Side {
    Ref<GameObject> collider;  // the collider's object: what the other side sees
    Ref<GameObject> body;      // the rigid body's object when it is another one
  };
  bool resolveSide(uint64_t user, const Vec3* point, Side& out);
  // The part of a compound body nearest to a world point (the only part without a point).
  Collider* partAt(const Entry& e, const Vec3* point);
  void dispatch();
  void sendContact(const Side& self, const Side& other, Contact contact);
  void sendTrigger(const Side& self, const Side& other, Engine::TriggerPhase phase);

  Engine& engine;
  PhysicsWorld world;
  VehiclePhysics vehicles;
  std::array<uint32_t, 32> layerMasks{};
  std::vector<Entry> entries;
  std::vector<uint32_t> freeEntries;
  std::vector<Ref<RigidBody>> dirtyBodies, scratchBodies;
  std::vector<Ref<Collider>> dirtyColliders, scratchColliders;
  // Scratch of the building steps, kept so that steady play allocates nothing.
  std::vector<Collider*> collected, solids, triggers;
  bool triggerBody = false;
  BodyDesc bodyDesc, colliderDesc;
  std::vector<Ref<Collider>> before;
  std::vector<std::pair<int, uint32_t>> order;
  bool flushing = false;
};

}  // namespace engine
