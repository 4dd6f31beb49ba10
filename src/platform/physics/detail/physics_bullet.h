// Inside the world's own files (physics_world.cpp, physics_shapes.cpp, physics_contacts.cpp):
// the Bullet side of PhysicsWorld. Packages built on the world's bodies include
// detail/physics_bodies.h instead. Private to the physics module.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "detail/physics_bodies.h"
#include "detail/physics_contacts.h"
#include "detail/physics_rays.h"

namespace engine {

namespace physics_detail {

// Bullet's pools of contact manifolds and collision algorithms, made up front: its default of
// 4,096 each is 4.4 MB; rush hour (64 cars awake) peaks at 200 manifolds, and past the pool
// Bullet allocates one at a time.
inline btDefaultCollisionConstructionInfo collisionPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 1024;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  return info;
}

}  // namespace physics_detail

struct PhysicsWorld::Impl final : physics_detail::BodyTable {
  Impl(Log& log, PhysicsSettings settings);
  ~Impl();

  // Called by the world at the start of every sub-step, and between its collision detection
  // and its solver.
  void beginSubstep();
  void collectContacts();

  PhysicsSettings settings;
  btDefaultCollisionConfiguration config{physics_detail::collisionPools()};
  physics_detail::Dispatcher dispatcher{&config, *this};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_detail::PairFilter filter;
  std::unique_ptr<btDiscreteDynamicsWorld> world;  // a DynamicsWorld (physics_world.cpp)

  physics_detail::ContactTracker contacts;
  std::vector<uint32_t> movedStatics;
  // The bodies in the world on each layer, so a ray on a sparse layer (the vehicles) tests its
  // few bodies instead of walking the broadphase along its whole length.
  std::array<std::vector<uint32_t>, 32> layerBodies;
  void joinLayer(uint32_t index);
  void leaveLayer(uint32_t index);
  // Counts what may move a body or change its broadphase handle: steps, placements, bodies
  // joining and leaving. The ray grid is good for one count; the first ray after a change
  // rebuilds it.
  uint64_t moves = 0;
  mutable physics_detail::RayGrid rayGrid;
  mutable std::vector<const btBroadphaseProxy*> rayBodies;  // those the grid was built from

  void finishStep();
  void relink(physics_detail::BodySlot& s);
  void applyMotion(physics_detail::BodySlot& s);
  btTransform bodyTransform(const physics_detail::BodySlot& s, const Pose& pose) const;
  Pose objectPose(const physics_detail::BodySlot& s) const;
};

}  // namespace engine
