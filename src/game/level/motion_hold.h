// The truck and its load held still together and let go again with the motion they had.
//
// Freezing the truck alone stops it dead while the cargo on its bed flies on for the moments the
// game still runs (the pause page waits half a second before time stops; the finish caption runs
// five), so the load was thrown against the cab or off the bed, and a pause cost the player all
// the speed they had. Holding every body of the truck and its load, and giving each its velocity
// back on release, makes a pause a true freeze-frame.
#pragma once

#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/physics/physics.h"

class MotionHold {
 public:
  // Holds the truck's body and every cargo item's body where they are (kinematic), remembering
  // their motion. A body already held is left as it is.
  void hold(engine::GameObject* truck);
  // Lets every held body go with the velocity it had when it was held.
  void release();
  bool holding() const { return !held_.empty(); }

 private:
  struct Held {
    engine::Ref<engine::RigidBody> body;
    engine::Vec3 velocity;
    engine::Vec3 spin;
  };
  void holdBody(engine::RigidBody* body);

  std::vector<Held> held_;
};
