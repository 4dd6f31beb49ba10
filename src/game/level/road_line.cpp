/*
 * Projects positions onto a polyline of road points and reports the spot, direction and offsets
 * there. Distances to the line are measured in the x-z plane, so height never affects which
 * segment wins. The lookups differ only in how they choose a segment and the fraction t along it;
 * onSegment() then builds the answer for all of them.
 */
#include "game/level/road_line.h"

#include <algorithm>
#include <cmath>

namespace {

using engine::Vec3;

Vec3 rightOf(Vec3 tangent) {
  return engine::normalize(Vec3{tangent.z, 0, -tangent.x});
}

RoadLine::Nearest onSegment(const std::vector<RoadLine::Point>& points, std::size_t i, float t,
                            Vec3 p) {
  const RoadLine::Point& a = points[i];
  // The cap lets a line of one point serve as a segment of no length.
  const RoadLine::Point& b = points[std::min(i + 1, points.size() - 1)];
  RoadLine::Nearest n;
  n.segment = i;
  n.point = a.position + (b.position - a.position) * t;
  Vec3 along = b.position - a.position;
  along.y = 0;
  // Two points at the same flat position give no direction to normalize, so the stored tangent of
  // the first is used.
  n.tangent = engine::length(along) > 1e-4f ? engine::normalize(along) : a.tangent;
  n.right = rightOf(n.tangent);
  n.lateral = engine::dot(p - n.point, n.right);
  n.height = p.y - n.point.y;
  n.distance = a.distance + (b.distance - a.distance) * t;
  return n;
}

// Flat squared distance from p to segment i, and where along it.
float toSegment(const std::vector<RoadLine::Point>& points, std::size_t i, Vec3 p, float& t) {
  const Vec3 a = points[i].position, b = points[i + 1].position;
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len2 = dx * dx + dz * dz;
  // t is the projection onto the segment, held to its ends: on a 4 m segment, a point 1 m along
  // gives 4 / 16 = 0.25, and one 6 m along gives 1.5, clamped to 1.
  t = len2 > 1e-8f ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
  const float ex = a.x + dx * t - p.x, ez = a.z + dz * t - p.z;
  return ex * ex + ez * ez;
}

}  // namespace

RoadLine::Nearest RoadLine::nearestFrom(Vec3 p, std::size_t& segment) const {
  if (points.size() < 2) return nearest(p);
  const std::size_t last = points.size() - 2;
  // A `segment` beyond the line is pulled back to the last one, so any starting value is accepted.
  std::size_t i = std::min(segment, last);
  float t = 0;
  float best = toSegment(points, i, p, t);
  // Walks forward, then backward from wherever that ended. If the forward walk moved, the backward
  // one stops at its first step, because the segment just left was farther away.
  for (int dir : {1, -1}) {
    for (;;) {
      if ((dir > 0 && i == last) || (dir < 0 && i == 0)) break;
      const std::size_t j = dir > 0 ? i + 1 : i - 1;
      float tj = 0;
      const float d = toSegment(points, j, p, tj);
      if (d >= best) break;
      best = d;
      i = j;
      t = tj;
    }
  }
  segment = i;
  return onSegment(points, i, t, p);
}

RoadLine::Nearest RoadLine::nearest(Vec3 p) const {
  if (points.empty()) return {};
  if (points.size() == 1) return onSegment(points, 0, 0, p);
  float best = INFINITY;
  std::size_t bestIndex = 0;
  float bestT = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    float t = 0;
    const float d2 = toSegment(points, i, p, t);
    if (d2 < best) {
      best = d2;
      bestIndex = i;
      bestT = t;
    }
  }
  return onSegment(points, bestIndex, bestT, p);
}

RoadLine::Nearest RoadLine::at(float distance) const {
  if (points.empty()) return {};
  if (points.size() == 1 || distance <= points.front().distance)
    return onSegment(points, 0, 0, points[0].position);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Point &a = points[i], &b = points[i + 1];
    // Takes the first segment whose end reaches `distance`, which relies on distances rising along
    // the points. Between points at 10 m and 14 m, a distance of 11 gives t = 0.25.
    if (distance <= b.distance) {
      const float span = b.distance - a.distance;
      const float t = span > 1e-6f ? (distance - a.distance) / span : 0.0f;
      return onSegment(points, i, t, a.position + (b.position - a.position) * t);
    }
  }
  const std::size_t n = points.size();
  return onSegment(points, n - 2, 1, points[n - 1].position);
}
