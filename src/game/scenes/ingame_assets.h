// What the driving scene is built from: the content files, the levels' generated geometry and
// the vehicle and cargo models, made once per run and shared by every build of the scene (a
// retry rebuilds the objects, not the meshes). A level's geometry is made the first time it is
// asked for: a run holds the levels it plays, not all twenty.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "game/content/content.h"
#include "game/content/geometry/driving_line.h"
#include "game/content/geometry/scenery.h"
#include "game/content/geometry/vehicle_meshes.h"
#include "platform/core/mesh.h"

namespace scenes {

struct LevelAssets {
  engine::MeshPtr road, roadCollision;
  engine::MeshPtr ground, groundCollision;
  engine::MeshPtr failZones;  // null when the level has none
  engine::MeshPtr finishGate, finishMarker;
  std::vector<engine::MeshPtr> waterfalls;  // one per LevelData::waterfalls entry
  std::vector<content::SideRock> sideRocks;
  engine::MeshPtr sideRocksMesh;                           // null on levels without rocks
  engine::MeshPtr scenery;                                 // null when the theme places no props
  std::vector<content::SceneryCollider> sceneryColliders;  // the solid props' shapes
  std::vector<content::DrivingPoint> drivingLine;
  // Traffic routes as the scene holds them: the level's waypoints, then the way back on the
  // other side of the road, so a car that wraps to the first waypoint has driven a loop instead
  // of turning across the traffic (empty for a level without that route).
  std::vector<engine::Vec3> oneWayRoute, twoWayRoute;
};

struct VehicleAssets {
  content::VehicleModel model;  // wheels, boxes and bed; its meshes are also below
  engine::MeshPtr body, wheel;
};

struct InGameAssets {
  content::GameContent content;
  std::vector<VehicleAssets> trucks;                // like content.trucks
  std::vector<VehicleAssets> trafficCars;           // like content.trafficCars
  std::vector<std::vector<engine::MeshPtr>> cargo;  // [set][item], like content.cargoSets
  // A unit box: the volume of a trigger zone, kept with the zone but not drawn in play.
  engine::MeshPtr zoneVolume;

  // Made on the first call for that level (from any thread), then kept; null when the level is
  // not in the content. The pointer stays valid as long as the assets.
  const LevelAssets* level(int theme, int number) const;
  // The same level without its meshes (routes, driving line, side rocks; the rest empty), made
  // afresh: what an inactive level's objects hold. Nullopt when the level is not in the content.
  std::optional<LevelAssets> levelOutline(int theme, int number) const;

 private:
  mutable std::mutex mutex_;
  // [theme - 1][slot in content.levels]; null until made.
  mutable std::array<std::vector<std::unique_ptr<LevelAssets>>, content::kThemeCount> levels_;
};

struct InGameAssetsResult {
  std::shared_ptr<const InGameAssets> assets;  // null when the content was rejected
  std::string error;                           // "file:line: reason"
  std::vector<std::string> warnings;
};

// Loads assetsDir's content and generates everything (about a tenth of a second for all levels).
InGameAssetsResult loadInGameAssets(const std::string& assetsDir);

// The same from content already in memory (tests, benchmarks).
std::shared_ptr<const InGameAssets> makeInGameAssets(content::GameContent content);

}  // namespace scenes
