/*
 * Assembles a traffic vehicle as a template of three nested objects: a tagged parent with a
 * detection box, the car that has the body and the controllers, and a small trigger on the car.
 * Tests get the parent and reach the rest through it.
 */
#include "support/traffic_vehicle.h"

#include "game/traffic/ai_car_starting_waypoint.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/ai_car_controller.h"
#include "platform/vehicle/car_controller.h"

namespace test {

engine::GameObject& aiVehicleTemplate(engine::Engine& e, const std::string& name, bool moveAiNow) {
  engine::GameObject& parent = e.createTemplate(name);
  parent.setTag("AI_Vehicle");
  // A trigger: the sphere detects it, the traffic drives through it.
  auto& detected = parent.addComponent<engine::BoxCollider>();
  detected.size = {2, 2, 4};
  detected.isTrigger = true;
  engine::GameObject& car = e.createObject("AiCar", &parent);
  car.addComponent<engine::RigidBody>().mass = 1200;
  // Unlike the parent's box, this one is solid and belongs to the body, so the car itself can
  // collide.
  car.addComponent<engine::BoxCollider>().size = {1.8f, 1.4f, 4};
  car.addComponent<vehicle::CarController>();
  car.addComponent<vehicle::AiCarController>();
  car.addComponent<AiCarStartingWaypoint>().moveAiNow = moveAiNow;
  engine::GameObject& trigger = e.createObject("Trigger", &car);
  trigger.setTag("Ai_VehicleChildTrigger");
  // Half a unit above the car's origin and one unit ahead, still inside the car's length, which
  // reaches 2 units forward.
  trigger.transform().setLocalPosition({0, 0.5f, 1});
  trigger.addComponent<engine::BoxCollider>().isTrigger = true;
  return parent;
}

}  // namespace test
