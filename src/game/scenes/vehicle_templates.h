// The driving scene's vehicle templates, which the game controller and the traffic spawner copy
// in: a truck (body solids, wheels, cargo sets, the proximity sphere, its sounds) and a traffic
// car (the AI parent's sensing box over the car with its controllers).
#pragma once

#include <cstddef>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace scenes {

struct InGameAssets;

// The truck of content.trucks[index], tagged "Player".
engine::GameObject& truckTemplate(engine::Engine& e, const InGameAssets& a, std::size_t index);
// The traffic car of content.trafficCars[index], tagged "AI_Vehicle".
engine::GameObject& trafficTemplate(engine::Engine& e, const InGameAssets& a, std::size_t index);

}  // namespace scenes
