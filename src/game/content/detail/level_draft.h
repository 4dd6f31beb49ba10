// The level loader's middle step, private to content: a level as written, before the road is
// known (placements are still distances along it), and the resolver that turns it into world
// placements. level_data.cpp reads a record's fields into a draft; level_resolver.cpp resolves it.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/content/data_file.h"
#include "game/content/level_data.h"

namespace content {

// Where the truck starts and the finish lies when a level does not say.
inline constexpr float kDefaultSpawn = 10, kDefaultFinish = -30;

// A number as the loader's messages write it.
inline std::string num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// A distance along the road as written: negative counts back from the end.
struct RoadPos {
  int line = 0;
  float s = 0;
  float offset = 0;  // lateral, + right
  float y = 0;       // vertical offset of a box centre from the road surface
};

struct FailDecl {
  RoadPos at;
  FailKind kind = FailKind::Water;
  engine::Vec3 size;
};

struct SpeedDecl {
  RoadPos at;
  float length = 6;
  bool increase = false;
  float speedVal = 0;
};

struct WaterfallDecl {
  RoadPos at;
  float length = 40;
  float height = 14;
};

struct RouteDecl {
  int line = 0;  // of the `route` line; 0 when the route is not derived
  float offset = 0;
  bool reverse = false;
  float spacing = 20;
  float from = 0, to = 0;
  bool hasTo = false;
  std::vector<engine::Vec3> explicitPoints;
  int pointsLine = 0;
  std::vector<int> spawns;
  int spawnsLine = 0;
  int count = -1;  // -1: as many as there are spawn points
  int countLine = 0;
};

// A level as written, before the road is known: placements are still distances.
struct LevelDraft : LevelData {
  bool hasDriveLane = false;
  RoadPos spawn{0, kDefaultSpawn};
  RoadPos finishAt{0, kDefaultFinish};
  float finishDepth = 8;
  std::vector<FailDecl> fails;
  std::vector<SpeedDecl> speeds;
  std::vector<WaterfallDecl> waterfallDecls;
  RouteDecl routes[2];  // 0: one-way, 1: two-way
  int roadLine = 0;
  float polygonLength = 0;
};

enum RouteId { kOneWay = 0, kTwoWay = 1 };
inline constexpr std::string_view kRouteNames[2] = {"oneway", "twoway"};

// Everything that needs the road: resolves the draft's distances into world placements in place
// and checks them; false with the reader's error line when the level cannot be placed.
bool resolveLevel(DataReader& r, LevelDraft& d);

}  // namespace content
