// Everything generated for one level, in one call: what the scene builder turns into objects.
#pragma once

#include <vector>

#include "game/content/geometry/driving_line.h"
#include "game/content/geometry/road_builder.h"
#include "game/content/geometry/scenery.h"
#include "game/content/level_data.h"
#include "game/content/theme_data.h"

namespace content {

struct LevelGeometry {
  RoadMeshes road;
  GroundMeshes ground;                       // tag "Ground"
  engine::MeshData failZones;                // surfaces under the "LFTrigger" boxes
  engine::MeshData finishGate;               // local frame at LevelData::finish (centre, yaw)
  engine::MeshData finishMarker;             // FinishPoint's "cylinder", same frame
  std::vector<engine::MeshData> waterfalls;  // one per Waterfall, local frame at its prop pose
  std::vector<SideRock> sideRocks;           // tag "SideRocks"
  engine::MeshData sideRocksMesh;
  std::vector<PropSpawn> scenery;
  engine::MeshData sceneryMesh;
  std::vector<DrivingPoint> drivingLine;
};

// Seeded by levelSeed(theme, number): the same level is built the same way every time.
LevelGeometry buildLevelGeometry(const LevelData& level, const ThemeLook& theme);

}  // namespace content
