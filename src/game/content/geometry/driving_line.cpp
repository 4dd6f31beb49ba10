/*
 * Turns a level's road into lane points with a speed each, and estimates the time a stretch of
 * them takes. Speeds come from curvature first, then a backward pass lowers them for braking and a
 * forward pass for acceleration.
 */
#include "game/content/geometry/driving_line.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/waypoints.h"

namespace content {

std::vector<DrivingPoint> buildDrivingLine(const LevelData& level, const RoadSpline& road,
                                           const DrivingLimits& limits) {
  std::vector<DrivingPoint> line;
  for (const RoadSample& s : road.sample(limits.spacing)) {
    DrivingPoint p;
    p.position = s.position + s.right * level.driveLane;
    p.direction = s.tangent;
    p.distance = s.distance;
    // A lane inside a curve turns tighter than the centre line: R_lane = R - offset.
    float denom = 1.0f - s.curvature * level.driveLane;
    // Turning right at R = 50 m with the lane 2 m right of centre, 0.02 / 0.96 = 0.0208, a 48 m
    // radius. Near the curve's centre the divisor nears zero, so the factor becomes a fixed 20.
    p.curvature = std::fabs(denom) > 0.05f ? s.curvature / denom : s.curvature * 20.0f;
    p.speed = std::clamp(vehicle::curveSpeed(p.curvature, limits.lateralAccel), limits.minSpeed,
                         limits.maxSpeed);
    line.push_back(p);
  }
  // Brake in time for every slow point: v_i^2 <= v_{i+1}^2 + 2 a d.
  for (std::size_t i = line.size(); i-- > 1;) {
    float d = line[i].distance - line[i - 1].distance;
    // 4 m before a 4 m/s point, braking at 2.5 allows sqrt(16 + 20) = 6 m/s.
    float reach = std::sqrt(line[i].speed * line[i].speed + 2 * limits.brakeDecel * d);
    line[i - 1].speed = std::min(line[i - 1].speed, reach);
  }
  // Speed up gently out of curves.
  for (std::size_t i = 1; i < line.size(); ++i) {
    float d = line[i].distance - line[i - 1].distance;
    // A speed lowered here stays above the previous point's, so the braking limits still hold.
    float reach = std::sqrt(line[i - 1].speed * line[i - 1].speed + 2 * limits.driveAccel * d);
    line[i].speed = std::min(line[i].speed, reach);
  }
  return line;
}

float estimateDriveTime(const std::vector<DrivingPoint>& line, float from, float to, float topSpeed,
                        float driveAccel) {
  float t = 0, v = 0;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    float a = std::max(line[i].distance, from), b = std::min(line[i + 1].distance, to);
    if (b <= a) continue;
    float d = b - a;
    float target = std::min({line[i].speed, line[i + 1].speed, topSpeed});
    float next = std::min(target, std::sqrt(v * v + 2 * driveAccel * d));
    // The floor avoids dividing by zero when the truck gains no speed.
    float avg = std::max(0.5f * (v + next), 0.5f);
    t += d / avg;
    v = next;
  }
  return t;
}

}  // namespace content
