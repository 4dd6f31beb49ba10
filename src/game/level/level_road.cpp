#include "game/level/level_road.h"

#include <algorithm>
#include <cmath>

float LevelRoad::nearestIn(engine::Vec3 p, std::size_t first, std::size_t last,
                           Where& where) const {
  float best = INFINITY;
  for (std::size_t i = first; i < last; ++i) {
    const Point& a = centre[i];
    const Point& b = centre[i + 1];
    const float ex = b.position.x - a.position.x, ez = b.position.z - a.position.z;
    const float len2 = ex * ex + ez * ez;
    const float px = p.x - a.position.x, pz = p.z - a.position.z;
    const float t = len2 > 1e-9f ? std::clamp((px * ex + pz * ez) / len2, 0.0f, 1.0f) : 0.0f;
    const float dx = px - t * ex, dz = pz - t * ez;
    const float d2 = dx * dx + dz * dz;
    if (d2 >= best) continue;
    best = d2;
    const float len = std::sqrt(len2);
    engine::Vec3 dir = len > 1e-5f ? engine::Vec3{ex / len, 0, ez / len} : a.direction;
    where.index = i;
    where.distance = a.distance + t * (b.distance - a.distance);
    // How far from the road, signed by the side: right of the road's direction is (dir.z,
    // -dir.x) on the ground (x right, z ahead). The distance is to the nearest point, not to
    // the stretch's line: past the road's end (or a corner's outside) that line can pass close
    // by a truck that is a long way from any road.
    const float side = px * dir.z - pz * dir.x;
    where.offset = side < 0 ? -std::sqrt(d2) : std::sqrt(d2);
    where.direction = dir;
    where.point = a.position + (b.position - a.position) * t;
  }
  return best;
}

bool LevelRoad::locate(engine::Vec3 p, Where& where, std::size_t hint) const {
  if (centre.size() < 2) return false;
  const std::size_t stretches = centre.size() - 1;
  if (hint < stretches) {
    // Downhill from the hinted stretch, both ways: a truck moves on from where it was, so the
    // nearest stretch it can reach without the road first getting farther is where it is.
    Where best;
    float bestD2 = nearestIn(p, hint, hint + 1, best);
    for (std::size_t i = hint + 1; i < stretches; ++i) {
      Where w;
      const float d2 = nearestIn(p, i, i + 1, w);
      if (d2 > bestD2) break;
      bestD2 = d2, best = w;
    }
    for (std::size_t i = hint; i-- > 0;) {
      Where w;
      const float d2 = nearestIn(p, i, i + 1, w);
      if (d2 > bestD2) break;
      bestD2 = d2, best = w;
    }
    // On the road or just beside it: that is where it is. Farther off (a reset, a long way
    // across country) the whole road is searched.
    if (bestD2 <= width * width) {
      where = best;
      return true;
    }
  }
  nearestIn(p, 0, stretches, where);
  return true;
}

engine::Vec3 LevelRoad::pointAt(float distance, engine::Vec3* direction) const {
  if (centre.empty()) return {};
  std::size_t i = 0;
  while (i + 2 < centre.size() && centre[i + 1].distance < distance)
    ++i;
  const Point& a = centre[i];
  const Point& b = centre[std::min(i + 1, centre.size() - 1)];
  const float span = b.distance - a.distance;
  const float t = span > 1e-6f ? std::clamp((distance - a.distance) / span, 0.0f, 1.0f) : 0.0f;
  if (direction) {
    engine::Vec3 d{b.position.x - a.position.x, 0, b.position.z - a.position.z};
    *direction = engine::length(d) > 1e-5f ? engine::normalize(d) : a.direction;
  }
  return a.position + (b.position - a.position) * t;
}

float LevelRoad::progress(float distance) const {
  const float length = routeLength();
  if (length <= 0) return 0;
  return std::clamp((distance - startDistance) / length, 0.0f, 1.0f);
}
