// The line the autopilot follows: points along the truck's lane with a speed for each, planned
// from the road's curvature and then limited by how fast a loaded truck can brake and speed up.
#pragma once

#include <vector>

#include "game/content/geometry/spline.h"
#include "game/content/level_data.h"

namespace content {

struct DrivingPoint {
  engine::Vec3 position;   // on the road surface, in the lane
  engine::Vec3 direction;  // unit, along the road
  float distance = 0;      // along the road centre, metres
  float curvature = 0;     // of the lane (1/m, + turning right)
  float speed = 0;         // recommended, m/s
};

struct DrivingLimits {
  float spacing = 4.0f;       // metres between points
  float maxSpeed = 22.0f;     // m/s (about 80 km/h): loaded cargo stays on
  float minSpeed = 4.0f;      // m/s, even in the tightest hairpin
  float lateralAccel = 2.2f;  // m/s^2 in curves; more throws the cargo
  float brakeDecel = 2.5f;    // m/s^2 before a curve
  float driveAccel = 1.2f;    // m/s^2 out of a curve and from the start
};

std::vector<DrivingPoint> buildDrivingLine(const LevelData& level, const RoadSpline& road,
                                           const DrivingLimits& limits = {});

// Seconds to drive the line from `from` to `to` metres at its speeds, none above `topSpeed`
// (m/s), starting from rest at `from`.
float estimateDriveTime(const std::vector<DrivingPoint>& line, float from, float to, float topSpeed,
                        float driveAccel = 1.2f);

}  // namespace content
