// For platform packages built on the physics components (the vehicle package): the world
// behind a PhysicsSystem and the body behind a RigidBody. Game code never includes this.
#pragma once

#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/vehicle_physics.h"

namespace engine {

struct PhysicsAccess {
  static PhysicsWorld& world(PhysicsSystem& system);
  static VehiclePhysics& vehicles(PhysicsSystem& system);
  // The body of `rigidBody`, built first if it is waiting to enter the world; empty when it is
  // out of the world. The id changes when the body is rebuilt (colliders added or removed).
  static BodyId body(PhysicsSystem& system, const RigidBody& rigidBody);
  // The collider object behind a body's `user` value (a wheel's ground), or null when gone.
  static GameObject* objectOf(PhysicsSystem& system, uint64_t user);
};

}  // namespace engine
