// Road, ground and level props as meshes.
//
// World meshes (road, ground, fail-zone surfaces) are in world coordinates. Props that the
// scene places as objects (finish gate, finish marker, waterfall) are in their own frame: origin
// on the ground at their foot, +Z forward, and get their pose from the level data.
//
// The road's cross-section, right half (the left is its mirror), from the centre out:
//   surface   0 .. w/2            at road height (UVs: u across 0..1, v = metres / width)
//   kerb      w/2 .. w/2+0.3      0.1 m high (paved roads only)
//   shoulder  to w/2+kShoulder    sloping 5 cm down (or, with the theme's pavement, flat at kerb
//                                 height, the skirt starting at its outer edge)
//   skirt     down to the ground  (part of the ground: it is "Ground" to falling cargo)
#pragma once

#include <cstdint>

#include "game/content/geometry/spline.h"
#include "game/content/level_data.h"
#include "game/content/theme_data.h"
#include "platform/core/mesh.h"

namespace content {

inline constexpr float kShoulder = 1.5f;  // metres beyond the road edge
inline constexpr float kKerbWidth = 0.3f, kKerbHeight = 0.1f;
inline constexpr float kRenderSpacing = 3.0f;  // road mesh sampling: one dash per sample
inline constexpr float kCollisionSpacing = 6.0f;

struct RoadMeshes {
  engine::MeshData render;     // surface, lines, kerbs and shoulders, vertex-coloured
  engine::MeshData collision;  // one quad strip over road and shoulders, coarser
};

struct GroundMeshes {
  engine::MeshData render;     // ground grid and road skirts, tag "Ground"
  engine::MeshData collision;  // the same surface at low resolution
};

RoadMeshes buildRoad(const LevelData& level, const ThemeLook& theme, const RoadSpline& road);

// Ground height away from the road: flat at kGroundHeight within 60 m of it, then rising into
// gentle hills of up to `terrainRelief` metres (the same function feeds both ground meshes).
class Terrain {
 public:
  Terrain(const ThemeLook& theme, uint64_t seed);
  float height(float x, float z, float roadDistance) const;
  bool flat() const { return relief_ <= 0; }

 private:
  float relief_;
  float phase_[4];
};

GroundMeshes buildGround(const LevelData& level, const ThemeLook& theme, const RoadSpline& road,
                         uint64_t seed);

// Water surfaces and dark drop floors under the fail-zone boxes.
engine::MeshData buildFailZoneSurfaces(const LevelData& level);

// Two posts beside a road of `roadWidth` and a chequered banner over it.
engine::MeshData buildFinishGate(float roadWidth, engine::Color accent);
// The see-through column over the finish that fades as the truck nears ("cylinder").
engine::MeshData buildFinishMarker(float roadWidth);
// A rock face with a falling water sheet (+Z side, facing the road) and a pool at its foot.
engine::MeshData buildWaterfallProp(float height, engine::Color rock);

}  // namespace content
