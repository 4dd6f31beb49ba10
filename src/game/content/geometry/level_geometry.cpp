/*
 * Builds one road spline and one seed for the level and hands them to the builders, so road,
 * ground, rocks, scenery and driving line all follow the same curve. Placements are made before
 * the meshes that are built from them, and both are kept in the result.
 */
#include "game/content/geometry/level_geometry.h"

#include "game/content/geometry/level_seed.h"
#include "game/content/geometry/mesh_primitives.h"

namespace content {

LevelGeometry buildLevelGeometry(const LevelData& level, const ThemeLook& theme) {
  LevelGeometry g;
  RoadSpline road(level.roadPoints);
  uint64_t seed = levelSeed(level.theme, level.number);
  g.road = buildRoad(level, theme, road);
  g.ground = buildGround(level, theme, road, seed);
  g.failZones = buildFailZoneSurfaces(level);
  g.finishGate = buildFinishGate(level.roadWidth, theme.kerbColor);
  g.finishMarker = buildFinishMarker(level.roadWidth);
  for (const Waterfall& w : level.waterfalls) {
    g.waterfalls.push_back(buildWaterfallProp(w.height, theme.shoulderColor));
  }
  g.sideRocks = placeSideRocks(level, road, seed);
  g.sideRocksMesh = buildSideRocksMesh(g.sideRocks, theme.shoulderColor);
  g.scenery = placeScenery(level, theme, road, seed);
  // Rocks of the ground's own stone: sandstone in the desert, grey granite in the snow.
  g.sceneryMesh = buildSceneryMesh(g.scenery, level.isSnowTheme, shade(theme.shoulderColor, 0.8f));
  // The lamps join the scenery mesh, so this must follow its assignment above, which would
  // otherwise overwrite them.
  appendMesh(g.sceneryMesh, buildStreetLamps(level, theme, road), engine::Vec3::zero());
  g.drivingLine = buildDrivingLine(level, road);
  return g;
}

}  // namespace content
