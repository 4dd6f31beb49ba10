/*
 * Reads a route straight from the container's children, so reordering them reorders the route.
 */
#include "platform/vehicle/waypoints.h"

namespace vehicle {

std::vector<engine::GameObject*> WaypointContainer::waypoints() const {
  return gameObject().children();
}

engine::Vec3 WaypointContainer::position(std::size_t i) const {
  engine::GameObject* c = gameObject().child(i);
  return c ? c->transform().position() : engine::Vec3{};
}

float WaypointContainer::targetSpeed(std::size_t i) const {
  engine::GameObject* c = gameObject().child(i);
  const Waypoint* w = c ? c->getComponent<Waypoint>() : nullptr;
  // A temporary Waypoint supplies the fallback, which keeps the default speed defined in one
  // place.
  return w ? w->targetSpeed : Waypoint{}.targetSpeed;
}

}  // namespace vehicle
