// The traffic vehicle shape the spawner and the proximity sphere rely on: an AI parent tagged
// "AI_Vehicle" with a trigger box collider; its child 0, the AI car, with a rigid body and a body
// collider, the car controller, the AI car controller and AiCarStartingWaypoint; and on the car
// a child trigger tagged "Ai_VehicleChildTrigger".
#pragma once

#include <string>

#include "platform/core/engine.h"

namespace test {

engine::GameObject& aiVehicleTemplate(engine::Engine& e, const std::string& name,
                                      bool moveAiNow = true);

}  // namespace test
