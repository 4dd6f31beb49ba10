// Nearest-road queries for placement: a grid of road samples so "how far is this from the
// road" costs a few cells instead of the whole road.
#pragma once

#include <cstdint>
#include <vector>

#include "game/content/geometry/spline.h"

namespace content {

class RoadIndex {
 public:
  RoadIndex(const RoadSpline& road, float spacing = 4.0f, float cell = 24.0f);

  // Horizontal distance from (x, z) to the nearest sample of the centre line, or `limit` when
  // none is within `limit` metres.
  float distanceTo(float x, float z, float limit) const;
  // The nearest sample within `limit`, or null.
  const RoadSample* nearest(float x, float z, float limit) const;
  const std::vector<RoadSample>& samples() const { return samples_; }

 private:
  const std::vector<uint32_t>* cellAt(int cx, int cz) const;
  std::vector<RoadSample> samples_;
  std::vector<std::vector<uint32_t>> cells_;  // dense grid over the samples' bounds
  float cell_, originX_ = 0, originZ_ = 0;
  int nx_ = 0, nz_ = 0;
};

}  // namespace content
