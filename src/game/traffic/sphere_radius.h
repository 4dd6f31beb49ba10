// The proximity sphere around the player's truck: it follows the truck, grows once to its full
// size, wakes the traffic whose AI parent collider is inside it and puts an AI car that leaves it
// to sleep on the spot.
#pragma once

#include <deque>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class SphereRadius : public engine::Behaviour {
  ENGINE_COMPONENT(SphereRadius)
  ENGINE_REFS(follow)
 public:
  static inline engine::Ref<SphereRadius> instance;

  bool isSphereIncrease = true;
  float sphereSize = 250;              // final uniform scale
  engine::Ref<engine::GameObject> go;  // the AI parent put to sleep last
  // What the sphere stays centred on: the player's truck, set by whoever builds the sphere.
  engine::Ref<engine::GameObject> follow;

  // Switches the AI parent collider of the earliest sleeper still waiting back on.
  void EnableAIPrentCollider();

 protected:
  void onCreated() override;
  void update() override;
  void onTriggerStay(engine::GameObject& other) override;
  void onTriggerExit(engine::GameObject& other) override;

 private:
  // Every sleeper gets its own switch-on, in the order they fell asleep (all wait the same time).
  std::deque<engine::Ref<engine::GameObject>> waitingColliders_;
};
