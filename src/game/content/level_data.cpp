/*
 * Turns level text into LevelData in two stages. Field rules first fill a draft in which
 * placements are still distances along the road; a resolver then builds a spline from the road
 * points and turns those distances into world boxes, poses and traffic waypoints, checking them on
 * the way. The split is needed because a negative distance counts back from the road's end, which
 * is known only once the points have been read. Errors reject a level, while warnings let it load
 * with the bad traffic entries dropped. A level can be read as part of a whole file, or one by one
 * so that good levels survive bad ones.
 */
#include "game/content/level_data.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>

#include "game/content/geometry/spline.h"

namespace content {

using engine::Quat;
using engine::Vec3;

// Undoes the box's rotation on the point, then compares it with half the size on each axis. A
// point exactly on a face counts as inside.
bool OrientedBox::contains(Vec3 p) const {
  Vec3 local = rotation().inverse() * (p - center);
  return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f &&
         std::fabs(local.z) <= size.z * 0.5f;
}

namespace {

constexpr float kMinRoadWidth = 4, kMaxRoadWidth = 40;
constexpr float kMaxGrade = 0.35f;        // rise over run between control points
constexpr float kMinPointSpacing = 1.0f;  // metres between consecutive control points
constexpr float kMaxRoadLength = 20000;   // metres of control polygon
constexpr float kCoordinateLimit = 20000;
constexpr int kMaxRoadPoints = 1000, kMaxZones = 64, kMaxWaypoints = 2000;
constexpr float kDefaultSpawn = 10, kDefaultFinish = -30;
constexpr float kMinSpawnToFinish = 50;
constexpr float kSpawnLift = 0.5f;           // the truck settles onto its wheels from here
constexpr float kMinWaypointSpacing = 0.5f;  // a car heading for the waypoint it stands on spins
// What a level designer would write; anything past these is a typo, not a level.
constexpr FloatRange kAlongRoad{-kMaxRoadLength, kMaxRoadLength};  // s=, from=, to=
constexpr FloatRange kLift{-20.0f, 50.0f};                         // y= of a box or prop
constexpr FloatRange kBeside{-300.0f, 300.0f};                     // offset= of a zone or prop
constexpr FloatRange kZoneLength{0.5f, 500.0f};
constexpr FloatRange kTorque{100.0f, 50000.0f};  // speedVal: the truck's engine torque, N*m
constexpr Vec3Range kFailZoneSize = sizeRange({0.5f, 1000.0f}, {0.5f, 1000.0f}, {0.5f, 1000.0f});
constexpr Vec3Range kWaypoint{
    {-kCoordinateLimit, kCoordinateLimit}, {-50.0f, 550.0f}, {-kCoordinateLimit, kCoordinateLimit}};

std::string num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// A distance along the road as written: negative counts back from the end.
struct RoadPos {
  // Stays 0 for a default the level did not write; error messages then fall back to the level's
  // own line.
  int line = 0;
  float s = 0;
  float offset = 0;  // lateral, + right
  float y = 0;       // vertical offset of a box centre from the road surface
};

struct FailDecl {
  RoadPos at;
  FailKind kind = FailKind::Water;
  Vec3 size;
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

// A route is either derived from the road (`line` set) or listed point by point (`pointsLine`
// set). readRoute and readWaypoint each refuse a route the other has begun.
struct RouteDecl {
  int line = 0;  // of the `route` line; 0 when the route is not derived
  float offset = 0;
  bool reverse = false;
  float spacing = 20;
  float from = 0, to = 0;
  bool hasTo = false;
  std::vector<Vec3> explicitPoints;
  int pointsLine = 0;
  std::vector<int> spawns;
  int spawnsLine = 0;
  int count = -1;  // -1: as many as there are spawn points
  int countLine = 0;
};

// A level as written, before the road is known: placements are still distances.
struct LevelDraft : LevelData {
  bool hasDriveLane = false;
  // With both defaults the spawn is at 10 m and the finish 30 m before the end, so the 50 m
  // minimum between them needs a road of at least 90 m.
  RoadPos spawn{0, kDefaultSpawn};
  RoadPos finishAt{0, kDefaultFinish};
  float finishDepth = 8;
  std::vector<FailDecl> fails;
  std::vector<SpeedDecl> speeds;
  std::vector<WaterfallDecl> waterfallDecls;
  RouteDecl routes[2];  // 0: one-way, 1: two-way
  int roadLine = 0;
  // Sum of the straight lines between control points, kept up to date by readPoint; the spline's
  // own length is stored in roadLength.
  float polygonLength = 0;
};

// These values index both LevelDraft::routes and kRouteNames, so the three must keep the same
// order.
enum RouteId { kOneWay = 0, kTwoWay = 1 };
constexpr std::string_view kRouteNames[2] = {"oneway", "twoway"};

bool routeId(DataReader& r, int line, std::string_view word, int& id) {
  return r.toChoice(line, word, "route", {kRouteNames[0], kRouteNames[1]}, id);
}

// Checks each point against the one before it, so points must arrive in driving order. The draft's
// point list grows only after all checks pass.
bool readPoint(DataReader& r, const Entry& e, LevelDraft& d) {
  if (!r.expectValues(e, 2, 3)) return false;
  Vec3 p;
  constexpr FloatRange kCoordinate{-kCoordinateLimit, kCoordinateLimit};
  if (!r.toFloat(e.line, e.values[0], "point x", p.x, kCoordinate) ||
      !r.toFloat(e.line, e.values[1], "point z", p.z, kCoordinate)) {
    return false;
  }
  if (e.values.size() == 3 && !r.toFloat(e.line, e.values[2], "point y", p.y, {0.0f, 500.0f})) {
    return false;  // the ground lies just below y = 0; a road under it would be buried
  }
  if (!d.roadPoints.empty()) {
    Vec3 prev = d.roadPoints.back();
    // Spacing is measured on the ground plane, so two points stacked at different heights are
    // refused as well.
    float run = std::hypot(p.x - prev.x, p.z - prev.z);
    if (run < kMinPointSpacing) {
      return r.fail(e.line, "point is " + num(run) + " m from the previous one; at least " +
                                num(kMinPointSpacing) + " m needed");
    }
    // Climbs and drops are limited alike: over a 10 m run the height may change by 3.5 m at most.
    if (std::fabs(p.y - prev.y) > kMaxGrade * run) {
      return r.fail(e.line, "road climbs " + num(std::fabs(p.y - prev.y)) + " m over " + num(run) +
                                " m; at most " + num(kMaxGrade * 100) + "% grade is drivable");
    }
  }
  if (!d.roadPoints.empty()) {
    d.polygonLength += distance(d.roadPoints.back(), p);
    if (d.polygonLength > kMaxRoadLength) {
      return r.fail(e.line, "road longer than " + num(kMaxRoadLength / 1000) + " km");
    }
  }
  // Remembers the first point's line, which later errors about the road as a whole refer to.
  if (d.roadLine == 0) d.roadLine = e.line;
  d.roadPoints.push_back(p);
  return true;
}

// Callers must check the allowed attribute names first. With `lateral` false an offset is not read
// and stays 0, but `y` is still looked up.
bool readRoadPos(DataReader& r, Attrs& a, const Entry& e, RoadPos& at, bool lateral) {
  at.line = e.line;
  if (!a.getFloat("s", at.s, true, kAlongRoad)) return false;
  if (lateral && !a.getFloat("offset", at.offset, false, kBeside)) return false;
  return a.getFloat("y", at.y, false, kLift);
}

bool readSpawnOrFinish(DataReader& r, const Entry& e, RoadPos& at) {
  Attrs a(r, e);
  return a.attributesOnly({"s"}) && readRoadPos(r, a, e, at, false);
}

bool readFailZone(DataReader& r, const Entry& e, LevelDraft& d) {
  Attrs a(r, e);
  if (!a.only({"s", "offset", "y", "size"})) return false;
  FailDecl f;
  if (e.values.size() != 1) return r.fail(e.line, "'failzone' takes a kind: water or drop");
  int kind = 0;
  if (!r.toChoice(e.line, e.values[0], "failzone kind", {"water", "drop"}, kind)) return false;
  // The cast relies on the choice list above being in the order of FailKind.
  f.kind = static_cast<FailKind>(kind);
  if (!readRoadPos(r, a, e, f.at, true) || !a.getVec3("size", f.size, true, kFailZoneSize)) {
    return false;
  }
  d.fails.push_back(f);
  return true;
}

// `length` may be left out and is then 6 m; `increase` and `speedVal` must be written.
bool readSpeedZone(DataReader& r, const Entry& e, LevelDraft& d) {
  Attrs a(r, e);
  if (!a.attributesOnly({"s", "length", "increase", "speedVal"})) return false;
  SpeedDecl z;
  if (!readRoadPos(r, a, e, z.at, false) || !a.getFloat("length", z.length, false, kZoneLength) ||
      !a.getBool("increase", z.increase, true) ||
      !a.getFloat("speedVal", z.speedVal, true, kTorque)) {
    return false;
  }
  d.speeds.push_back(z);
  return true;
}

bool readWaterfall(DataReader& r, const Entry& e, LevelDraft& d) {
  Attrs a(r, e);
  if (!a.attributesOnly({"s", "offset", "y", "length", "height"})) return false;
  WaterfallDecl w;
  if (!readRoadPos(r, a, e, w.at, true) || !a.getFloat("length", w.length, false, kZoneLength) ||
      !a.getFloat("height", w.height, false, {1.0f, 100.0f})) {
    return false;
  }
  d.waterfallDecls.push_back(w);
  return true;
}

bool readRoute(DataReader& r, const Entry& e, LevelDraft& d) {
  Attrs a(r, e);
  if (!a.only({"offset", "spacing", "from", "to"})) return false;
  int id = 0;
  if (e.values.empty()) return r.fail(e.line, "'route' needs oneway or twoway");
  if (!routeId(r, e.line, e.values[0], id)) return false;
  RouteDecl& rt = d.routes[id];
  // Catches a second `route` line for the same direction, and a derived route after waypoints were
  // listed for it.
  if (rt.line != 0 || rt.pointsLine != 0) {
    return r.fail(e.line, "the " + std::string(kRouteNames[id]) + " route is already defined");
  }
  // Value 0 is the direction, so options start at 1.
  for (std::size_t i = 1; i < e.values.size(); ++i) {
    if (e.values[i] != "reverse") {
      return r.fail(e.line, "unknown route option " + quoteText(e.values[i]) + " (only 'reverse')");
    }
    rt.reverse = true;
  }
  rt.line = e.line;
  // Kept as a flag because no number can mean "not given": 0 is the road's start and negatives
  // count from its end. Without it the route runs to the end of the road.
  rt.hasTo = a.has("to");
  return a.getFloat("offset", rt.offset, true, kBeside) &&
         a.getFloat("spacing", rt.spacing, false, {2.0f, 500.0f}) &&
         a.getFloat("from", rt.from, false, kAlongRoad) &&
         a.getFloat("to", rt.to, false, kAlongRoad);
}

bool readWaypoint(DataReader& r, const Entry& e, LevelDraft& d) {
  if (!r.expectValues(e, 2)) return false;
  int id = 0;
  if (!routeId(r, e.line, e.values[0], id)) return false;
  RouteDecl& rt = d.routes[id];
  if (rt.line != 0) {
    return r.fail(e.line, "the " + std::string(kRouteNames[id]) +
                              " route is derived from the road at line " + std::to_string(rt.line) +
                              "; it cannot also list waypoints");
  }
  Vec3 p;
  if (!r.toVec3(e.line, e.values[1], "waypoint", p, kWaypoint)) return false;
  if (!rt.explicitPoints.empty()) {
    // Compared only with the previous waypoint of the same route, so lines of the two routes may
    // be mixed.
    const float gap = distance(rt.explicitPoints.back(), p);
    if (gap < kMinWaypointSpacing) {
      return r.fail(e.line, "waypoint is " + num(gap) + " m from the previous one; at least " +
                                num(kMinWaypointSpacing) + " m needed");
    }
  }
  if (rt.pointsLine == 0) rt.pointsLine = e.line;
  rt.explicitPoints.push_back(p);
  return true;
}

bool readSpawnList(DataReader& r, const Entry& e, RouteDecl& rt) {
  if (!e.attrs.empty()) return r.fail(e.line, quoteText(e.key) + " takes waypoint indices only");
  if (e.values.empty()) return r.fail(e.line, quoteText(e.key) + " needs at least one index");
  rt.spawnsLine = e.line;
  for (const std::string& v : e.values) {
    int k = 0;
    // Only the number format is checked here. Whether the index fits is decided in placeRoute,
    // once the waypoints are known.
    if (!r.toInt(e.line, v, e.key, k)) return false;
    rt.spawns.push_back(k);
  }
  return true;
}

// A written 0 asks for no cars, unlike the default -1, which uses every usable spawn point.
bool readCount(DataReader& r, const Entry& e, RouteDecl& rt) {
  rt.countLine = e.line;
  return r.expectValues(e, 1) && r.toInt(e.line, e.values[0], e.key, rt.count, 0, 64);
}

const std::vector<FieldRule<LevelDraft>>& levelRules() {
  using D = LevelDraft;
  // Built on the first call and shared by all levels. Level text must use the keys exactly as
  // spelled here.
  static const std::vector<FieldRule<D>> rules = {
      floatField<D>("levelTime", &D::levelTime, {0.0f, 3600.0f, true}),
      intField<D>("levelReward", &D::levelReward, 0, 1000000),
      intField<D>("star1_Time", &D::star1_Time, 1, 3600),
      intField<D>("star2_Time", &D::star2_Time, 1, 3600),
      boolField<D>("isSnowTheme", &D::isSnowTheme, false),
      boolField<D>("offroadHillMountain", &D::offroadHillMountain, false),
      boolField<D>("isOffroadLevel", &D::isOffroadLevel, false),
      floatField<D>("roadWidth", &D::roadWidth, {kMinRoadWidth, kMaxRoadWidth}),
      {"driveLane", false, 1,
       [](DataReader& r, const Entry& e, D& d) {
         // Marks the lane as written, so that checkLane does not replace it. A lane of 0, the
         // road's centre, is a valid choice.
         d.hasDriveLane = true;
         return r.expectValues(e, 1) &&
                r.toFloat(e.line, e.values[0], "driveLane", d.driveLane, {-20.0f, 20.0f});
       }},
      {"point", true, kMaxRoadPoints, readPoint},
      {"spawn", false, 1,
       [](DataReader& r, const Entry& e, D& d) { return readSpawnOrFinish(r, e, d.spawn); }},
      {"finish", false, 1,
       [](DataReader& r, const Entry& e, D& d) { return readSpawnOrFinish(r, e, d.finishAt); }},
      {"failzone", false, kMaxZones, readFailZone},
      {"speedzone", false, kMaxZones, readSpeedZone},
      {"waterfall", false, kMaxZones, readWaterfall},
      {"route", false, 2, readRoute},
      {"waypoint", false, kMaxWaypoints, readWaypoint},
      {"oneWaySpawnPoints", false, 1,
       [](DataReader& r, const Entry& e, D& d) { return readSpawnList(r, e, d.routes[kOneWay]); }},
      {"twoWaySpawnPonts", false, 1,
       [](DataReader& r, const Entry& e, D& d) { return readSpawnList(r, e, d.routes[kTwoWay]); }},
      {"totalOneWayVehicles", false, 1,
       [](DataReader& r, const Entry& e, D& d) { return readCount(r, e, d.routes[kOneWay]); }},
      {"totalTwoWayVehicles", false, 1,
       [](DataReader& r, const Entry& e, D& d) { return readCount(r, e, d.routes[kTwoWay]); }},
  };
  return rules;
}

// Everything that needs the road: resolves distances into world placements and checks them.
class LevelResolver {
 public:
  // The spline is built here from the draft's points, so all of them must be read, and number at
  // least two, before this object is made.
  LevelResolver(DataReader& r, LevelDraft& d) : r_(r), d_(d), road_(d.roadPoints) {}

  // The order matters: distance() reads roadLength, and the spawn uses the driveLane that
  // checkLane fills in. The chain stops at the first failure, so a level reports one error at a
  // time.
  bool run() {
    d_.roadLength = road_.length();
    return checkTimes() && checkLane() && checkClearance() && placeSpawnAndFinish() &&
           placeFailZones() && placeSpeedZones() && placeWaterfalls() &&
           placeRoute(kOneWay, d_.oneWay) && placeRoute(kTwoWay, d_.twoWay);
  }

 private:
  std::string label() const { return "level " + std::to_string(d_.number); }

  // Requires star2_Time <= star1_Time <= levelTime. 60, 90 and 120 pass, and equal values do too.
  bool checkTimes() {
    int line = d_.sourceLine;
    if (d_.star2_Time > d_.star1_Time) {
      return r_.fail(line, label() + ": star2_Time " + std::to_string(d_.star2_Time) +
                               " must not exceed star1_Time " + std::to_string(d_.star1_Time));
    }
    if (static_cast<float>(d_.star1_Time) > d_.levelTime) {
      return r_.fail(line, label() + ": star1_Time " + std::to_string(d_.star1_Time) +
                               " must not exceed levelTime " + num(d_.levelTime));
    }
    return true;
  }

  bool checkLane() {
    // Keeps the lane centre 1 m inside the road's edge. The default of a quarter width just fits
    // at the minimum width of 4 (1 against a limit of 1), so a smaller minimum would make the
    // default fail.
    float limit = d_.roadWidth * 0.5f - 1.0f;
    if (!d_.hasDriveLane) d_.driveLane = d_.roadWidth * 0.25f;
    if (std::fabs(d_.driveLane) > limit) {
      return r_.fail(d_.sourceLine, label() + ": driveLane " + num(d_.driveLane) +
                                        " leaves no room for the truck on a " + num(d_.roadWidth) +
                                        " m road");
    }
    return true;
  }

  // A road that comes back close to itself (a hairpin tighter than the road is wide, a loop onto
  // its own track) would overlap its own surface: two parts of the road further apart along it
  // than twice that distance must stay that far apart on the ground.
  bool checkClearance() {
    // Doubles as the grid's cell size. Two samples nearer than this are at most one cell apart on
    // each axis, so searching the 3 by 3 block around a sample finds every conflict.
    const float clear = d_.roadWidth + 2;
    const std::vector<RoadSample>& samples = roadSamples();
    std::unordered_map<long long, std::vector<std::size_t>> grid;
    auto cell = [clear](float v) { return static_cast<long long>(std::floor(v / clear)); };
    // If two cells ever shared a key, the search would only see extra candidates, which the
    // measured distance below still filters.
    auto key = [](long long x, long long z) { return x * 2000003LL + z; };
    for (std::size_t i = 0; i < samples.size(); ++i)
      grid[key(cell(samples[i].position.x), cell(samples[i].position.z))].push_back(i);
    for (const RoadSample& a : samples) {
      const long long cx = cell(a.position.x), cz = cell(a.position.z);
      for (long long dx = -1; dx <= 1; ++dx)
        for (long long dz = -1; dz <= 1; ++dz) {
          auto it = grid.find(key(cx + dx, cz + dz));
          if (it == grid.end()) continue;
          for (std::size_t j : it->second) {
            const RoadSample& b = samples[j];
            // Looks only at samples further along than `a`, so each pair is tested once. On an 8 m
            // road `clear` is 10, and anything up to 20 m ahead counts as the same stretch.
            if (b.distance - a.distance <= 2 * clear) continue;  // the same stretch, or seen
            // Height is ignored, so a road that crosses over itself on a bridge is refused too.
            const float apart =
                std::hypot(a.position.x - b.position.x, a.position.z - b.position.z);
            if (apart < clear) {
              return r_.fail(d_.roadLine,
                             label() + ": the road comes back within " + num(std::round(apart)) +
                                 " m of itself (near s=" + num(std::round(a.distance)) +
                                 " and s=" + num(std::round(b.distance)) + "); keep its parts " +
                                 num(clear) + " m apart");
            }
          }
        }
    }
    return true;
  }

  // Sampled on first use and kept, since the clearance check and each fail zone walk the same
  // list.
  const std::vector<RoadSample>& roadSamples() {
    if (checkSamples_.empty()) checkSamples_ = road_.sample(2.0f);
    return checkSamples_;
  }

  // Resolves a written distance (negative: from the end) and checks it lies on the road.
  bool distance(const RoadPos& at, float& s, std::string_view what) {
    // On a 400 m road, -30 becomes 370, while -500 becomes -100 and is refused. Both ends of the
    // road are valid.
    s = at.s < 0 ? d_.roadLength + at.s : at.s;
    if (s < 0 || s > d_.roadLength) {
      return r_.fail(at.line ? at.line : d_.sourceLine, std::string(what) + " at s=" + num(at.s) +
                                                            " is off the road (length " +
                                                            num(std::round(d_.roadLength)) + " m)");
    }
    return true;
  }

  // `offset` moves along the road's right, `y` straight up. The box turns with the road but stays
  // level on a slope; its x size lies across the road and its z size along it.
  OrientedBox boxAt(float s, float offset, float y, Vec3 size) const {
    RoadSample rs = road_.at(s);
    OrientedBox b;
    b.center = rs.position + rs.right * offset + Vec3{0, y, 0};
    b.size = size;
    // Yaw is 0 when the road runs along +Z and 90 when it runs along +X.
    b.yawDeg = std::atan2(rs.tangent.x, rs.tangent.z) * engine::kRad2Deg;
    return b;
  }

  bool placeSpawnAndFinish() {
    float spawnS = 0, finishS = 0;
    if (!distance(d_.spawn, spawnS, "spawn") || !distance(d_.finishAt, finishS, "finish")) {
      return false;
    }
    // Also refuses a finish that lies behind the spawn, where the difference is negative.
    if (finishS - spawnS < kMinSpawnToFinish) {
      return r_.fail(d_.finishAt.line ? d_.finishAt.line : d_.sourceLine,
                     label() + ": the finish must be at least " + num(kMinSpawnToFinish) +
                         " m past the spawn");
    }
    RoadSample rs = road_.at(spawnS);
    d_.spawnDistance = spawnS;
    d_.playerSpawnPos.position = rs.position + rs.right * d_.driveLane + Vec3{0, kSpawnLift, 0};
    d_.playerSpawnPos.rotation = Quat::lookRotation(rs.tangent);
    d_.finishDistance = finishS;
    // Centred 2.5 m up and 5 m tall, the box stands on the road, and it reaches 1 m past each
    // edge.
    d_.finish = boxAt(finishS, 0, 2.5f, {d_.roadWidth + 2, 5, d_.finishDepth});
    return true;
  }

  bool placeFailZones() {
    for (const FailDecl& f : d_.fails) {
      float s = 0;
      if (!distance(f.at, s, "failzone")) return false;
      // From just under the ground up to size.y over the road, so a truck that rolls down an
      // embankment into the water is caught as surely as one that falls off a cliff.
      OrientedBox box = boxAt(s, f.at.offset, 0, f.size);
      // boxAt was given y = 0, so its centre is the road height at this offset. `y` shifts top and
      // bottom alike and leaves the height unchanged.
      float roadY = box.center.y, bottom = kGroundHeight - 1.0f + f.at.y;
      // With the ground at 0, the road at 10 and size.y = 3, the box spans -1 to 12. Using the
      // higher of road and ground keeps its height at size.y or more, even where the road is low.
      float top = std::max(roadY, kGroundHeight) + f.size.y - 1.0f + f.at.y;
      box.center.y = 0.5f * (bottom + top);
      box.size.y = top - bottom;
      // A fail zone over the carriageway would make the level unwinnable.
      for (const RoadSample& rs : roadSamples()) {
        // Tests both edges and the centre of the road, half a metre above the surface. A zone
        // whose top stays below that height passes.
        for (float lateral : {-0.5f, 0.0f, 0.5f}) {
          Vec3 p = rs.position + rs.right * (lateral * d_.roadWidth) + Vec3{0, 0.5f, 0};
          if (box.contains(p)) {
            return r_.fail(f.at.line,
                           "failzone covers the road near s=" + num(std::round(rs.distance)) +
                               "; move it off the road with offset=");
          }
        }
      }
      d_.failZones.push_back({box, f.kind});
    }
    return true;
  }

  bool placeSpeedZones() {
    for (const SpeedDecl& z : d_.speeds) {
      float s = 0;
      if (!distance(z.at, s, "speedzone")) return false;
      // The box is centred on `s`, half its length before and half after. At y = 0 it stands on
      // the road, 4 m tall.
      d_.speedZones.push_back(
          {boxAt(s, 0, 2.0f + z.at.y, {d_.roadWidth, 4, z.length}), z.increase, z.speedVal});
    }
    return true;
  }

  bool placeWaterfalls() {
    for (const WaterfallDecl& w : d_.waterfallDecls) {
      float s = 0;
      if (!distance(w.at, s, "waterfall")) return false;
      // `s` is the middle of the zone: s = 100 with length 40 enters at 80 and leaves at 120. Both
      // gates must lie on the road.
      float enterS = s - w.length * 0.5f, exitS = s + w.length * 0.5f;
      if (enterS < 0 || exitS > d_.roadLength) {
        return r_.fail(w.at.line,
                       "waterfall zone of length " + num(w.length) + " runs off the road");
      }
      // On an 8 m road the offset must be at least 7 m to either side. A missing offset is 0 and
      // so is refused here.
      if (std::fabs(w.at.offset) < d_.roadWidth * 0.5f + 3.0f) {
        return r_.fail(w.at.line, "waterfall offset " + num(w.at.offset) +
                                      " puts it on the road; keep it beyond the edge");
      }
      Waterfall out;
      // Each gate reaches 2 m past both road edges and stands on the surface, as its centre is at
      // half its height.
      Vec3 gate{d_.roadWidth + 4, 6, 4};
      out.enter = boxAt(enterS, 0, 3, gate);
      out.exit = boxAt(exitS, 0, 3, gate);
      RoadSample rs = road_.at(s);
      // The prop's forward (+Z) looks at the road, so its water sheet faces the driver.
      Vec3 toRoad = rs.right * (w.at.offset > 0 ? -1.0f : 1.0f);
      out.prop.position = rs.position + rs.right * w.at.offset;
      // Replaces the road's height with the ground's, so beside a raised road the prop still
      // starts from the ground.
      out.prop.position.y = kGroundHeight + w.at.y;
      out.prop.rotation = Quat::lookRotation(toRoad);
      out.height = w.height;
      d_.waterfalls.push_back(out);
    }
    return true;
  }

  // Fills `out` from either kind of route, then filters the spawn points and settles the car
  // count. A level with neither route nor traffic for this direction succeeds and leaves `out` as
  // it was.
  bool placeRoute(int id, TrafficRoute& out) {
    RouteDecl& rt = d_.routes[id];
    std::string name(kRouteNames[id]);
    bool declared = rt.line != 0 || rt.pointsLine != 0;
    if (!declared) {
      // A count of 0 without a route is accepted because it asks for nothing; spawn points or a
      // positive count need a route.
      if (rt.spawnsLine != 0 || rt.count > 0) {
        int line = rt.spawnsLine ? rt.spawnsLine : rt.countLine;
        return r_.fail(
            line, "traffic on the " + name + " route, but the level has no " + name + " route");
      }
      return true;
    }
    if (rt.line != 0 && !deriveRoute(rt, out.waypoints, name)) return false;
    if (rt.pointsLine != 0) out.waypoints = rt.explicitPoints;
    int declLine = rt.line ? rt.line : rt.pointsLine;
    if (out.waypoints.size() < 2) {
      return r_.fail(declLine, "the " + name + " route needs at least 2 waypoints");
    }

    // A car placed on waypoint k faces waypoint k + 1, so k must stay below the last index.
    int last = static_cast<int>(out.waypoints.size()) - 1;
    // A bad index costs one car, not the level. With 5 waypoints `last` is 4 and 0 to 3 are
    // usable. An index written twice is kept twice.
    for (int k : rt.spawns) {
      if (k >= 0 && k < last) {
        out.spawnPoints.push_back(k);
        continue;
      }
      std::string why = k < 0 ? "is negative"
                        : k == last
                            ? "is the last waypoint, so a car there has no waypoint to head for"
                            : "is past the last waypoint";
      r_.warn(rt.spawnsLine, name + " spawn index " + std::to_string(k) + " " + why +
                                 " (waypoints 0.." + std::to_string(last) + "); spawn dropped");
    }
    int usable = static_cast<int>(out.spawnPoints.size());
    // With 4 usable points, a count of 6 is cut to 4 with a warning, and no count gives 4. A count
    // of 2 lowers only vehicleCount; all 4 points stay in the list.
    int wanted = rt.count < 0 ? usable : rt.count;
    if (wanted > usable) {
      r_.warn(rt.countLine, name + " route wants " + std::to_string(wanted) + " cars but has " +
                                std::to_string(usable) + " usable spawn points; placing " +
                                std::to_string(usable));
      wanted = usable;
    }
    out.vehicleCount = wanted;
    return true;
  }

  bool deriveRoute(const RouteDecl& rt, std::vector<Vec3>& pts, const std::string& name) {
    RoadPos fromAt{rt.line, rt.from}, toAt{rt.line, rt.hasTo ? rt.to : d_.roadLength};
    float from = 0, to = 0;
    if (!distance(fromAt, from, name + " route start") ||
        !distance(toAt, to, name + " route end")) {
      return false;
    }
    // Also catches a start placed after the end. Passing this check ensures at least two
    // waypoints.
    if (to - from < rt.spacing) {
      return r_.fail(rt.line, "the " + name + " route is shorter than its waypoint spacing");
    }
    if (std::fabs(rt.offset) > d_.roadWidth * 0.5f) {
      return r_.fail(rt.line, "the " + name + " route offset " + num(rt.offset) + " is off a " +
                                  num(d_.roadWidth) + " m road");
    }
    // For 0 to 100 with spacing 30 this gives 4, hence waypoints at 0, 30, 60, 90 and 100. The
    // small subtraction stops rounding error on an exact multiple from adding one more point
    // almost on top of the last.
    auto n = static_cast<int>(std::ceil((to - from) / rt.spacing - 1e-3f));
    for (int i = 0; i <= n; ++i) {
      // The clamp shortens the last step so the route does not run past `to`.
      float s = std::min(from + static_cast<float>(i) * rt.spacing, to);
      RoadSample rs = road_.at(s);
      pts.push_back(rs.position + rs.right * rt.offset);
    }
    // The offset was applied before this, so it stays to the right of the road's direction, not of
    // the traffic's. Spawn indices count in the reversed order.
    if (rt.reverse) std::reverse(pts.begin(), pts.end());
    return true;
  }

  DataReader& r_;
  LevelDraft& d_;
  RoadSpline road_;
  std::vector<RoadSample> checkSamples_;
};

}  // namespace

namespace {

// One level record: its fields, then everything that needs the road.
bool readLevel(DataReader& r, const Record& rec, const Header& h, int theme, LevelData& out) {
  LevelDraft d;
  // Set before the fields are read because the resolver's messages use the number and source line.
  d.theme = theme;
  d.number = h.index;
  d.name = h.name;
  d.sourceLine = rec.header.line;
  std::string label = "level " + std::to_string(h.index);
  if (!applyFields<LevelDraft>(r, rec, levelRules(), d, label)) return false;
  // Must come before the resolver, whose constructor builds the spline from these points.
  if (d.roadPoints.size() < 2) {
    return r.fail(d.roadLine, label + ": the road needs at least 2 points");
  }
  if (!LevelResolver(r, d).run()) return false;
  // Moves only the LevelData part; the written declarations end with the draft. `out` is not
  // touched when a level fails.
  out = static_cast<LevelData&&>(std::move(d));
  return true;
}

std::string badTheme(const std::string& fileName, int theme) {
  return fileName + ":0: theme " + std::to_string(theme) + " out of range 1..4";
}

}  // namespace

Result<std::vector<LevelData>> parseLevels(std::string_view text, const std::string& fileName,
                                           int theme) {
  if (theme < 1 || theme > 4) {
    Result<std::vector<LevelData>> out;
    out.error = badTheme(fileName, theme);
    return out;
  }
  return parseRecordFile<LevelData>(
      text, fileName, {"level", 1, kLevelsPerTheme, kLevelsPerTheme, true},
      [&](DataReader& r, const Record& rec, const Header& h, LevelData& out) {
        return readLevel(r, rec, h, theme, out);
      });
}

Result<std::vector<LevelData>> loadLevels(const std::string& path, int theme) {
  return loadWith(path, [theme](std::string_view text, const std::string& file) {
    return parseLevels(text, file, theme);
  });
}

// Reads each record on its own and returns the good levels in number order, whatever their order
// in the text, with a fault for each problem found.
LevelFile parseLevelsEach(std::string_view text, const std::string& fileName, int theme) {
  LevelFile out;
  if (theme < 1 || theme > 4) {
    out.faults.push_back({0, badTheme(fileName, theme)});
    return out;
  }
  DataReader split(fileName);
  std::vector<Record> recs = split.records(text, "level");
  // If the text cannot be split into records, no level can be read, so one fault numbered 0 covers
  // the whole file.
  if (split.failed()) {
    out.faults.push_back({0, split.error()});
    return out;
  }
  std::vector<std::optional<LevelData>> slots(kLevelsPerTheme);
  std::vector<bool> seen(kLevelsPerTheme, false);
  for (const Record& rec : recs) {
    // A new reader for each record keeps one level's error from counting against the next.
    DataReader r(fileName);
    auto h = readHeader(r, rec.header, "level", 1, kLevelsPerTheme, true);
    if (!h) {
      // The level number is unknown here, so the fault carries 0. The slot stays unseen, and
      // unless another record fills it the level is also reported missing.
      out.faults.push_back({0, r.error()});
      continue;
    }
    const auto slot = static_cast<std::size_t>(h->index - 1);
    if (seen[slot]) {
      // Neither copy is the level: which one the designer meant is not ours to guess.
      r.fail(rec.header.line, "level " + std::to_string(h->index) + " is defined twice");
      out.faults.push_back({h->index, r.error()});
      // Drops the first copy as well. The slot stays marked as seen, so a third copy is reported
      // as a duplicate too.
      slots[slot].reset();
      continue;
    }
    // Set before reading, so a level that fails is not also listed as missing.
    seen[slot] = true;
    LevelData level;
    if (readLevel(r, rec, *h, theme, level)) {
      slots[slot] = std::move(level);
    } else {
      out.faults.push_back({h->index, r.error()});
    }
    // Warnings are passed on even when the level itself was refused.
    for (std::string& w : r.warnings())
      out.warnings.push_back(std::move(w));
  }
  // Level numbers start at 1 and slots at 0. A level that was seen but failed or was doubled has
  // an empty slot and is skipped, as its fault is already listed.
  for (int n = 1; n <= kLevelsPerTheme; ++n) {
    if (!seen[static_cast<std::size_t>(n - 1)])
      out.faults.push_back({n, fileName + ":0: level " + std::to_string(n) + " is missing"});
    if (auto& level = slots[static_cast<std::size_t>(n - 1)])
      out.levels.push_back(std::move(*level));
  }
  return out;
}

LevelFile loadLevelsEach(const std::string& path, int theme) {
  // An unreadable file gives one fault numbered 0, without a missing-level fault for each number.
  auto text = readTextFile(path);
  if (!text) {
    LevelFile out;
    out.faults.push_back({0, path + ":0: cannot read the file"});
    return out;
  }
  return parseLevelsEach(*text, path, theme);
}

}  // namespace content
