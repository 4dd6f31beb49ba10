// On each level object: the road's centre line as the level's rules see it, to tell how far the
// truck is from the road and where the nearest point of it lies (recovery, the play area's edge).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

class RoadLine : public engine::Component {
  ENGINE_COMPONENT(RoadLine)
 public:
  struct Point {
    engine::Vec3 position;          // on the centre line, at road height
    engine::Vec3 tangent{0, 0, 1};  // unit and flat, the driving direction
    float distance = 0;             // metres from the road's start
  };
  std::vector<Point> points;  // in driving order, a few metres apart
  float halfWidth = 5;        // the paved (or driven) surface either side of the centre
  float driveLane = 0;        // the truck's lane: lateral offset, + is right of the direction
  float groundHeight = 0;     // the lowest the ground lies anywhere in the level

  struct Nearest {
    engine::Vec3 point;  // on the centre line, between two points
    engine::Vec3 tangent{0, 0, 1};
    engine::Vec3 right{1, 0, 0};
    float lateral = 0;        // flat distance from the line, + right of the direction
    float height = 0;         // of the given point above the line
    float distance = 0;       // along the road
    std::size_t segment = 0;  // between points[segment] and points[segment + 1]
  };
  // The nearest point of the line measured flat; a line without points answers the origin.
  Nearest nearest(engine::Vec3 p) const;
  // The same for a point that moves a little between calls: the search starts at `segment` (the
  // last answer's, updated) and follows the line while it comes nearer, so it costs a few steps.
  // It finds the nearest stretch near the last one, which is what a moving truck wants.
  Nearest nearestFrom(engine::Vec3 p, std::size_t& segment) const;
  // The same at `distance` along the road (clamped to its ends).
  Nearest at(float distance) const;
};
