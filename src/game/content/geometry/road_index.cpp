/*
 * Files the samples of a road's centre line into a square horizontal grid, then finds the sample
 * nearest a point by searching rings of cells outward. The cells hold indices into samples_,
 * filled once in the constructor, so neither may change without the other. Height plays no part in
 * any distance here. Returned pointers point into the index and last no longer than it does.
 */
#include "game/content/geometry/road_index.h"

#include <algorithm>
#include <cmath>

namespace content {

RoadIndex::RoadIndex(const RoadSpline& road, float spacing, float cell)
    : samples_(road.sample(spacing)), cell_(std::max(cell, 1.0f)) {
  float minX = 1e30f, minZ = 1e30f, maxX = -1e30f, maxZ = -1e30f;
  for (const RoadSample& s : samples_) {
    minX = std::min(minX, s.position.x);
    maxX = std::max(maxX, s.position.x);
    minZ = std::min(minZ, s.position.z);
    maxZ = std::max(maxZ, s.position.z);
  }
  originX_ = minX;
  originZ_ = minZ;
  // The extra cell gives the farthest sample a place: 100 m at 24 m cells is 4.17, so indices 0 to
  // 4 need five cells. It also leaves one column for a road with no width on an axis.
  nx_ = static_cast<int>((maxX - minX) / cell_) + 1;
  nz_ = static_cast<int>((maxZ - minZ) / cell_) + 1;
  cells_.resize(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_));
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    const engine::Vec3& p = samples_[i].position;
    auto cx = static_cast<int>((p.x - originX_) / cell_);
    auto cz = static_cast<int>((p.z - originZ_) / cell_);
    cells_[static_cast<std::size_t>(cz * nx_ + cx)].push_back(static_cast<uint32_t>(i));
  }
}

const std::vector<uint32_t>* RoadIndex::cellAt(int cx, int cz) const {
  if (cx < 0 || cz < 0 || cx >= nx_ || cz >= nz_) return nullptr;
  return &cells_[static_cast<std::size_t>(cz * nx_ + cx)];
}

const RoadSample* RoadIndex::nearest(float x, float z, float limit) const {
  if (samples_.empty()) return nullptr;
  // floor, not a bare cast: 12 m before the origin with 24 m cells is -0.5, which must be cell -1,
  // while a cast would give 0.
  auto cx = static_cast<int>(std::floor((x - originX_) / cell_));
  auto cz = static_cast<int>(std::floor((z - originZ_) / cell_));
  // Distance from the query to the grid's bounds: rings closer than that are empty.
  float outX = std::max({originX_ - x, x - (originX_ + static_cast<float>(nx_) * cell_), 0.0f});
  float outZ = std::max({originZ_ - z, z - (originZ_ + static_cast<float>(nz_) * cell_), 0.0f});
  if (std::hypot(outX, outZ) > limit) return nullptr;
  int reach = static_cast<int>(std::ceil(limit / cell_)) + 1;
  const RoadSample* best = nullptr;
  // The comparison below is strict, so a sample at exactly `limit` does not count.
  float bestSq = limit * limit;
  auto scan = [&](int ix, int iz) {
    const std::vector<uint32_t>* c = cellAt(ix, iz);
    if (!c) return;
    for (uint32_t i : *c) {
      const engine::Vec3& p = samples_[i].position;
      float d = (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z);
      if (d < bestSq) {
        bestSq = d;
        best = &samples_[i];
      }
    }
  };
  // Rings outward; once the best hit is nearer than the next ring can be, stop.
  for (int r = 0; r <= reach; ++r) {
    for (int d = -r; d <= r; ++d) {
      scan(cx + d, cz - r);
      if (r > 0) scan(cx + d, cz + r);
    }
    // The side columns leave out the corners, which the rows above have already scanned.
    for (int d = -r + 1; d <= r - 1; ++d) {
      scan(cx - r, cz + d);
      scan(cx + r, cz + d);
    }
    // The query can lie anywhere in its own cell, so ring r + 1 starts at least r cells away. With
    // 24 m cells, a hit at 20 m found in ring 0 is only accepted after ring 1.
    float ringGap = static_cast<float>(r) * cell_;
    if (best && bestSq <= ringGap * ringGap) break;
  }
  return best;
}

float RoadIndex::distanceTo(float x, float z, float limit) const {
  const RoadSample* s = nearest(x, z, limit);
  if (!s) return limit;
  return std::min(limit, std::hypot(s->position.x - x, s->position.z - z));
}

}  // namespace content
