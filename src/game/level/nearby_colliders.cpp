/*
 * Switches the colliders below this object on or off by their flat distance from the player's
 * truck. start() records the colliders and their positions, and update() compares them every few
 * frames, but only after fixedUpdate() has run once.
 */
#include "game/level/nearby_colliders.h"

#include "game/level/game_controller.h"
#include "platform/physics/physics.h"

void NearbyColliders::start() {
  for (engine::Collider* c : gameObject().getComponentsInChildren<engine::Collider>(true))
    solids_.push_back({c, c->transform().position()});
  frame_ = framesBetweenLooks;  // look as soon as the bodies are built
}

void NearbyColliders::fixedUpdate() {
  stepped_ = true;  // the physics step that follows builds the bodies of the colliders
}

void NearbyColliders::update() {
  if (!stepped_ || ++frame_ < framesBetweenLooks) return;
  frame_ = 0;
  GameController* game = GameController::instance.get();
  const engine::GameObject* truck = game ? game->playerVehicle.get() : nullptr;
  if (!truck) return;
  const engine::Vec3 at = truck->transform().position();
  // Squared limits spare a square root: with the defaults, on below 8100 and off above 12100.
  // Between 90 and 110 m a collider keeps its state, so a truck hovering near the edge doesn't
  // toggle it.
  const float on = reach * reach, off = (reach + hysteresis) * (reach + hysteresis);
  for (const Solid& s : solids_) {
    const float dx = s.position.x - at.x, dz = s.position.z - at.z;
    const float d2 = dx * dx + dz * dz;
    const bool enabled = s.collider->enabled();
    if (!enabled && d2 < on)
      s.collider->setEnabled(true);
    else if (enabled && d2 > off)
      s.collider->setEnabled(false);
  }
}
