// Seeded placement of everything beside the road: the "SideRocks" along off-road edges and the
// theme's scenery props, kept clear of the road, fail zones, the spawn and the finish.
#pragma once

#include <cstdint>
#include <vector>

#include "game/content/geometry/spline.h"
#include "game/content/level_data.h"
#include "game/content/theme_data.h"
#include "platform/core/mesh.h"

namespace content {

struct SideRock {         // a static collider tagged "SideRocks"
  engine::Vec3 position;  // centre
  engine::Vec3 size;      // full extents before the yaw
  float yawDeg = 0;
};

struct PropSpawn {
  SceneryKind kind = SceneryKind::Tree;
  engine::Vec3 position;  // foot of the prop, on the ground
  float yawDeg = 0;
  float scale = 1;
  float radius = 1;  // footprint radius at this scale, for a collider
  uint32_t variant = 0;
};

// A building's walls (width, height, depth) by variant at 1x scale, its foot at the origin and
// its entrance side facing +Z: what its mesh is built to (roof works stand on top, canopies and
// awnings reach out from the front) and what its footprint and a solid take.
engine::Vec3 buildingSize(uint32_t variant);

// Rocks along both road edges of an off-road level (none on other levels). Each rock pokes a
// little over the edge, so a truck that drifts off its lane climbs onto them.
std::vector<SideRock> placeSideRocks(const LevelData& level, const RoadSpline& road, uint64_t seed);
engine::MeshData buildSideRocksMesh(const std::vector<SideRock>& rocks, engine::Color color);

// The solid part of a prop for the physics, so a truck stops at a wall or a trunk: a box
// (buildings, rocks) or an upright cylinder (trunks, cacti), in the prop's own frame at 1x scale
// (origin at its foot). Plants a truck drives through (bushes) have none.
enum class SolidShape { None, Box, Cylinder };
struct PropSolid {
  SolidShape shape = SolidShape::None;
  engine::Vec3 center;  // of the box or the cylinder's axis
  engine::Vec3 size;    // box: full extents; cylinder: x = radius, y = height
};
PropSolid propSolid(SceneryKind kind, uint32_t variant);

// A placed prop's solid in world terms: the centre, the yaw and the size scaled with the prop.
struct SceneryCollider {
  SolidShape shape = SolidShape::None;
  engine::Vec3 center;
  engine::Vec3 size;
  float yawDeg = 0;
};
std::vector<SceneryCollider> sceneryColliders(const std::vector<PropSpawn>& props);

std::vector<PropSpawn> placeScenery(const LevelData& level, const ThemeLook& theme,
                                    const RoadSpline& road, uint64_t seed);
// One prop in its own frame (origin at its foot, 1x scale). `snowy` caps pines and rocks white;
// rocks are of the theme's `stone`.
inline constexpr engine::Color kGreyStone{0.5f, 0.48f, 0.45f};
engine::MeshData buildPropMesh(SceneryKind kind, uint32_t variant, bool snowy,
                               engine::Color stone = kGreyStone);
// Lamps along both pavements of a paved level every `streetLampSpacing` metres (none on other
// levels), in world coordinates, their arms over the road.
engine::MeshData buildStreetLamps(const LevelData& level, const ThemeLook& theme,
                                  const RoadSpline& road);
// Every spawn merged into one static mesh in world coordinates.
engine::MeshData buildSceneryMesh(const std::vector<PropSpawn>& props, bool snowy,
                                  engine::Color stone = kGreyStone);

}  // namespace content
