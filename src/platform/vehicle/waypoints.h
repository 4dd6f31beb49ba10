// Waypoint routes for AI cars: a container whose children, in order, are the waypoints. And
// the one rule for how fast a route or a driving line may be taken through its curves.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace vehicle {

class Waypoint final : public engine::Component {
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

// The fastest speed (m/s) through a curve of `curvature` (1/m, either sign) that keeps the
// sideways acceleration at `lateralAccel` (m/s^2): v = sqrt(a / |k|). On a straight (|k| at most
// 1e-5) it is infinite, so each caller holds it to its own top (and, if it has one, least) speed.
float curveSpeed(float curvature, float lateralAccel);

// The curve speed at each point of a path of points, from the turn there on the flat: the angle
// between the legs in and out over their mean length. The ends of an open path, and a point with
// a leg under 1 mm, count as straight. `loop` joins the last point back to the first.
std::vector<float> curveSpeeds(const std::vector<engine::Vec3>& points, float lateralAccel,
                               bool loop = false);

}  // namespace vehicle
