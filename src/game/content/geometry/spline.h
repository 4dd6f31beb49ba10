// Road centre lines: a centripetal Catmull-Rom spline through control points, re-parameterised
// by arc length so everything along the road (meshes, zones, routes, the driving line) is placed
// in metres from the road start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace content {

struct RoadSample {
  engine::Vec3 position;
  engine::Vec3 tangent{0, 0, 1};  // unit, along the road (climbs with it)
  engine::Vec3 right{1, 0, 0};    // unit and horizontal: roads are never banked
  engine::Vec3 up{0, 1, 0};       // unit, perpendicular to tangent and right
  float distance = 0;             // metres from the road start
  float curvature = 0;            // horizontal, 1/m; positive when the road turns right
};

class RoadSpline {
 public:
  RoadSpline() = default;
  explicit RoadSpline(std::vector<engine::Vec3> controlPoints);

  const std::vector<engine::Vec3>& controlPoints() const { return points_; }
  float length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }

  // Point on segment `segment` (0 .. count-2) at u in [0, 1]; u = 0 is control point `segment`.
  engine::Vec3 evaluate(std::size_t segment, float u) const;
  // Position at arc length s, clamped to the road.
  engine::Vec3 positionAt(float s) const;
  // Position and frame at arc length s, clamped to the road.
  RoadSample at(float s) const;
  // Samples from 0 to length() every `spacing` metres (at least 0.1); the last one is the end.
  std::vector<RoadSample> sample(float spacing) const;
  // Arc length at which the spline passes control point i.
  float distanceAtControlPoint(std::size_t i) const;

 private:
  // Table entry at or before s (clamped) and the fraction towards the next one. `hint` is an
  // entry at or before s, for walks that only move forward.
  std::size_t locate(float s, float& frac, std::size_t hint = SIZE_MAX) const;
  engine::Vec3 chordDirection(std::size_t entry) const;
  // The frame at s given the table entries of s and of s -/+ the curvature span.
  RoadSample frame(float s, std::size_t at, std::size_t behind, std::size_t ahead) const;

  std::vector<engine::Vec3> points_;
  // Arc-length table: the curve at about 0.5 m steps; lengths_[k] is the distance of
  // table_[k]. Between entries the curve is taken as straight (under 1 mm off on a 40 m radius).
  std::vector<float> lengths_;
  std::vector<engine::Vec3> table_;
  std::vector<float> knotDistance_;
  std::vector<std::array<float, 3>> knots_;  // t1, t2, t3 of each segment (t0 = 0)
};

}  // namespace content
