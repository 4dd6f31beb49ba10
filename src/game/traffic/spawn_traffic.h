// Fills the level's two waypoint routes with AI vehicles, one vehicle per route every 0.1 s, each
// on its chosen waypoint facing the next one, and puts every vehicle placed by then to sleep at
// 8 s. Its presence is also what tells the truck that the level has traffic.
//
// Vehicle template shape: the top object (the AI parent) is tagged "AI_Vehicle" and carries the
// box collider the proximity sphere detects; its child 0 (the AI car) carries the car
// controller, the AI car controller and AiCarStartingWaypoint.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/vehicle/waypoints.h"

class SpawnTraffic : public engine::Behaviour {
  ENGINE_COMPONENT(SpawnTraffic)
 public:
  static inline engine::Ref<SpawnTraffic> instance;

  std::vector<engine::Ref<engine::GameObject>> TrafficVehicles;  // templates
  engine::Ref<vehicle::WaypointContainer> oneWay_WaypointContainer;
  engine::Ref<vehicle::WaypointContainer> twoWay_WaypointContainer;
  engine::Ref<engine::GameObject> ai_Obj;  // the vehicle placed last
  engine::Vec3 ai_VehiclePos;              // its spawn position
  int32_t totalOneWayVehicles = 0;
  int32_t totalTwoWayVehicles = 0;
  std::vector<int32_t> oneWaySpawnPoints;  // waypoint index per vehicle of the first route
  std::vector<int32_t> twoWaySpawnPonts;   // the same for the second route
  std::vector<engine::Ref<engine::GameObject>> ai_vehiclesList;  // placing order

  engine::Routine SpawnOneWayAIVehicles(float time);
  engine::Routine SpawnTwoWayAIVehicles(float time);
  void SetAiVehiclesKinematic();

 protected:
  void onCreated() override;
  void start() override;

 private:
  enum class Route { OneWay, TwoWay };
  engine::Routine spawnRoute(Route route, float time);
  // Places vehicle `i` of the route; false (with an error line) when the data cannot place it.
  bool placeVehicle(Route route, int32_t i);
};
