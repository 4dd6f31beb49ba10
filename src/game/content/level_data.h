// Level data: what one level object of the driving scene holds, as plain structs.
//
// Levels live in assets/levels/themeN.lvl, five per file. Zones, spawn and finish are written
// as distances along the road (see docs/data-formats.md); the loader resolves them into world
// boxes and poses here, so the scene builder only copies values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/content/data_file.h"
#include "platform/core/math.h"

namespace content {

inline constexpr int kLevelsPerTheme = 5;
// Height of the flat ground near the road. Road points sit at y >= 0, just above it, and props
// beside the road (the waterfall) stand on it.
inline constexpr float kGroundHeight = -0.3f;

using engine::Pose;

// A box turned about the world Y axis: size.x runs across the road, size.z along it.
struct OrientedBox {
  engine::Vec3 center;
  engine::Vec3 size{1, 1, 1};
  float yawDeg = 0;

  engine::Quat rotation() const { return engine::Quat::euler(0, yawDeg, 0); }
  bool contains(engine::Vec3 p) const;
};

enum class FailKind { Water, Drop };

struct FailZone {  // "LFTrigger"
  OrientedBox box;
  FailKind kind = FailKind::Water;
};

struct SpeedZone {  // object "TruckSpeedTrigger"
  OrientedBox box;
  bool isSpeedIncreaseTrigger = false;
  float speedVal = 0;  // maximum engine torque the truck takes on entering
};

struct Waterfall {
  OrientedBox enter;  // object "WaterfallEnterTrigger"
  OrientedBox exit;   // object "WaterfallExitTrigger"
  Pose prop;          // base of the falling water, facing the road
  float height = 14;
};

// One traffic route. A car on spawn point k starts on waypoint k and heads for k + 1, so every
// spawn point is below the last waypoint index (the loader drops those that are not).
struct TrafficRoute {
  std::vector<engine::Vec3> waypoints;
  std::vector<int> spawnPoints;  // oneWaySpawnPoints / twoWaySpawnPonts
  int vehicleCount = 0;          // totalOneWayVehicles / totalTwoWayVehicles; <= spawnPoints
};

struct LevelData {
  int theme = 0;   // 1..4
  int number = 0;  // 1..5
  std::string name;
  int sourceLine = 0;

  float levelTime = 0;  // seconds allowed
  int levelReward = 0;
  int star1_Time = 0;  // remaining seconds for three stars
  int star2_Time = 0;  // remaining seconds for two stars
  bool isSnowTheme = false;
  bool offroadHillMountain = false;
  bool isOffroadLevel = false;

  std::vector<engine::Vec3> roadPoints;  // control points of the road centre line
  float roadWidth = 10;
  float roadLength = 0;  // metres along the centre line
  float driveLane = 0;   // lateral offset of the truck's lane, + is right of the road direction

  Pose playerSpawnPos;
  float spawnDistance = 0;  // where along the road the truck starts
  OrientedBox finish;       // the finish trigger ("FinishPoint", tag "LCTrigger")
  float finishDistance = 0;

  std::vector<FailZone> failZones;
  std::vector<SpeedZone> speedZones;
  std::vector<Waterfall> waterfalls;

  TrafficRoute oneWay;  // with the truck's direction
  TrafficRoute twoWay;  // the oncoming carriageway

  bool hasTraffic() const { return oneWay.vehicleCount > 0 || twoWay.vehicleCount > 0; }
};

// Parses one theme's level file. Levels 1..5 must each appear once.
Result<std::vector<LevelData>> parseLevels(std::string_view text, const std::string& fileName,
                                           int theme);
Result<std::vector<LevelData>> loadLevels(const std::string& path, int theme);

// The levels of one file that loaded, each on its own: a rejected level ("file:line: reason")
// leaves the others of the file playable. A file that cannot be read or split into records
// loads no level.
struct LevelFile {
  std::vector<LevelData> levels;  // in level order, only those that loaded
  struct Fault {
    int number = 0;  // the level that did not load; 0: the file as a whole
    std::string error;
  };
  std::vector<Fault> faults;
  std::vector<std::string> warnings;
};
LevelFile parseLevelsEach(std::string_view text, const std::string& fileName, int theme);
LevelFile loadLevelsEach(const std::string& path, int theme);

}  // namespace content
