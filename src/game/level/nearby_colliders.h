// On the object holding the level's scenery colliders: only the ones near the player's truck are
// in the physics world. A building 300 m away cannot be touched this second, and every static
// body in the world makes each moving body's broadphase look a little deeper; the truck moves at
// most a few metres between looks, so switching colliders on `reach` ahead keeps everything it
// can meet solid.
//
// The colliders start switched on, so that every one of them has its body built while the level
// loads; the first look, after the first physics step, switches the far ones off. Switching a
// built body on and off later costs no allocation in a frame.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {
class Collider;
}

class NearbyColliders : public engine::Behaviour {
  ENGINE_COMPONENT(NearbyColliders)
 public:
  float reach = 90;       // m from the truck: colliders within it are on
  float hysteresis = 20;  // and stay on until this much farther
  int framesBetweenLooks = 10;

 protected:
  void start() override;
  void fixedUpdate() override;
  void update() override;

 private:
  struct Solid {
    engine::Collider* collider;
    engine::Vec3 position;
  };
  std::vector<Solid> solids_;
  int frame_ = 0;
  bool stepped_ = false;  // the physics has stepped once: every collider has its body
};
