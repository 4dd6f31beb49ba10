// The driving scene "InGame", built from the content: every level of every theme as an inactive
// level object (road, ground, rocks, finish, zones, traffic routes and spawner), an environment
// template per level, the five truck templates with their cargo sets, the traffic car templates,
// the camera rig "KavoCamera", the GameController that ties them together, and the HUD.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "game/autopilot/autopilot_run.h"

namespace engine {
class Engine;
class PhysicsSystem;
}  // namespace engine

namespace scenes {

struct InGameAssets;

// Traffic sensing runs on two layers of its own: the AI parent colliders and the AI cars'
// triggers on kTrafficSenseLayer, the truck's proximity sphere on kProximityLayer. Each meets only
// the other, so the sensing colliders never block driving and never report among themselves.
inline constexpr int kTrafficSenseLayer = 8;
inline constexpr int kProximityLayer = 9;
void setUpTrafficLayers(engine::PhysicsSystem& physics);

// The proximity sphere's collider radius; at the sphere's full scale (250) it reaches 150 m.
inline constexpr float kProximitySphereRadius = 0.6f;

struct InGameOptions {
  // Adds the autopilot run (--autopilot); `onResult` gets its outcome once. With `keyDriver`
  // the keyboard driver drives instead of the analog autopilot (--autopilot keys).
  bool autopilot = false;
  std::optional<KeyDriverSettings> keyDriver;
  std::function<void(const AutopilotResult&)> onResult;
  bool devKeys = false;  // the tester's shortcut keys (--dev-keys)
};

void buildInGameScene(engine::Engine& engine, const InGameAssets& assets,
                      const InGameOptions& options = {});

}  // namespace scenes
