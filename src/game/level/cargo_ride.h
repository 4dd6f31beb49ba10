// A load at rest on the truck's bed rides along with the truck for free.
//
// Bullet's own sleeping cannot stop a load on a moving bed from costing: the bed never rests, so
// every item keeps its contacts with the floor, and those contacts were most of what a loaded
// truck cost per step. Instead, once every item on the bed has kept still relative to the bed for
// a while, and the truck's motion is gentle enough that nothing could slide or tip, the items
// leave the physics and ride as parts of the truck's transform (their mass added to the truck's,
// so it drives as loaded). The moment the bed's acceleration at any item could overcome a fair
// share of the grip that holds it (braking, swerving, a bump, a slope), or the truck meets
// another body, or code moves an item, every item is handed back to the physics with the bed's
// motion at its place.
#pragma once

#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"

class CargoRide {
 public:
  // Once per fixed step, before the physics steps: watches the bed and the items still on it,
  // and lets them ride or hands them back.
  void fixedStep(engine::RigidBody& truck,
                 const std::vector<engine::Ref<engine::GameObject>>& items, float dt);
  // Hands every riding item back to the physics at once, moving with the bed.
  void wake(engine::RigidBody& truck);
  bool riding() const { return riding_; }

 private:
  struct Item {
    engine::Ref<engine::GameObject> object;
    engine::Vec3 bedVelocity;  // of the bed at the item's place, the last fixed step
    // Where it sits on the truck and how it is turned, the last fixed step (riding: moved by
    // code, it wakes).
    engine::Vec3 place;
    engine::Quat turn;
    bool tracked = false;
  };
  // The bed's velocity at a world point, from the truck's body.
  struct Bed {
    engine::Vec3 velocity, spin, centre, up;
    engine::Vec3 at(engine::Vec3 p) const { return velocity + engine::cross(spin, p - centre); }
  };
  static Bed bedOf(engine::RigidBody& truck);
  void ride(engine::RigidBody& truck);
  void track(const std::vector<engine::Ref<engine::GameObject>>& items);

  std::vector<Item> items_;
  float quiet_ = 0;  // how long every item has kept still on a calm bed (s)
  bool riding_ = false;
  float ownMass_ = 0;  // the truck's mass without the load
};
