/*
 * Reads AI routes from a container's children and works out how fast a path's bends may be taken.
 * Each bend's curvature comes from three neighbouring points, and curveSpeed turns it into a
 * speed.
 */
#include "platform/vehicle/waypoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
  return w ? w->targetSpeed : Waypoint{}.targetSpeed;
}

float curveSpeed(float curvature, float lateralAccel) {
  const float k = std::fabs(curvature);
  return k > 1e-5f ? std::sqrt(lateralAccel / k) : std::numeric_limits<float>::infinity();
}

std::vector<float> curveSpeeds(const std::vector<engine::Vec3>& points, float lateralAccel,
                               bool loop) {
  const std::size_t n = points.size();
  std::vector<float> speeds(n, std::numeric_limits<float>::infinity());
  // With two points a loop would go out and straight back, a half turn at both.
  loop = loop && n >= 3;
  for (std::size_t i = 0; i < n; ++i) {
    if (!loop && (i == 0 || i + 1 >= n)) continue;
    const engine::Vec3 in = engine::flat(points[i] - points[(i + n - 1) % n]);
    const engine::Vec3 out = engine::flat(points[(i + 1) % n] - points[i]);
    const float li = engine::length(in), lo = engine::length(out);
    if (li < 1e-3f || lo < 1e-3f) continue;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    const float cosTurn = std::clamp(engine::dot(in, out) / (li * lo), -1.0f, 1.0f);
    // A right angle between 10 m legs gives 1.571 / 10 = 0.157 per metre; at 8 m/s^2 that allows
    // about 7.1 m/s.
    speeds[i] = curveSpeed(std::acos(cosTurn) / (0.5f * (li + lo)), lateralAccel);
  }
  return speeds;
}

}  // namespace vehicle
