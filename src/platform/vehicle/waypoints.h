// Waypoint routes for AI cars: a container whose children, in order, are the waypoints.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace vehicle {

class Waypoint : public engine::Component {
  ENGINE_COMPONENT(Waypoint)
 public:
  float targetSpeed = 100;  // km/h the AI aims for when heading here
};

// A trigger zone (on an object with a trigger collider) where AI cars slow down to its target
// speed until they leave it.
class BrakingZone : public engine::Component {
  ENGINE_COMPONENT(BrakingZone)
 public:
  float targetSpeed = 50;
};

class WaypointContainer : public engine::Component {
  ENGINE_COMPONENT(WaypointContainer)
 public:
  // The waypoints in route order: the container's children.
  std::vector<engine::GameObject*> waypoints() const;
  std::size_t count() const { return gameObject().childCount(); }
  // World position of waypoint i; zero for an index out of range.
  engine::Vec3 position(std::size_t i) const;
  // The target speed of waypoint i (km/h): its Waypoint's, or the default 100.
  float targetSpeed(std::size_t i) const;
};

}  // namespace vehicle
