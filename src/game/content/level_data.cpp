/*
 * Turns the text of one theme's level file into LevelData. A table of field rules fills a
 * LevelDraft line by line, checking what one line and those before it can show; readLevel then
 * passes the draft to resolveLevel, which does the checks and placements that need the whole road.
 * A fault is reported through DataReader's fail, and the false it gives travels up to the caller.
 * parseLevels reads the file through one shared record parser, while parseLevelsEach gives each
 * record its own DataReader, so that one bad level does not stop the others.
 */
#include "game/content/level_data.h"

#include <cmath>

#include "detail/level_draft.h"

namespace content {

using engine::Vec3;

// Turns p into the box's own frame by undoing the yaw, then compares with half the size; a point
// exactly on a face counts as inside. With size.x 4, size.z 10 and a yaw of 90, a point 4 m from
// the centre along world X is inside, as it lies along the box's length.
bool OrientedBox::contains(Vec3 p) const {
  Vec3 local = rotation().inverse() * (p - center);
  return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f &&
         std::fabs(local.z) <= size.z * 0.5f;
}

namespace {

constexpr float kMinRoadWidth = 4, kMaxRoadWidth = 40;
// A 10 m run may climb or drop 3.5 m at most.
constexpr float kMaxGrade = 0.35f;        // rise over run between control points
constexpr float kMinPointSpacing = 1.0f;  // metres between consecutive control points
// Summed over the straight lines between points; the spline's own length is measured later by the
// resolver.
constexpr float kMaxRoadLength = 20000;   // metres of control polygon
constexpr float kCoordinateLimit = 20000;
constexpr int kMaxRoadPoints = 1000, kMaxZones = 64, kMaxWaypoints = 2000;
constexpr float kMinWaypointSpacing = 0.5f;  // a car heading for the waypoint it stands on spins
// What a level designer would write; anything past these is a typo, not a level.
constexpr FloatRange kAlongRoad{-kMaxRoadLength, kMaxRoadLength};  // s=, from=, to=
constexpr FloatRange kLift{-20.0f, 50.0f};                         // y= of a box or prop
constexpr FloatRange kBeside{-300.0f, 300.0f};                     // offset= of a zone or prop
constexpr FloatRange kZoneLength{0.5f, 500.0f};
constexpr FloatRange kTorque{100.0f, 50000.0f};  // speedVal: the truck's engine torque, N*m
constexpr Vec3Range kFailZoneSize = sizeRange({0.5f, 1000.0f}, {0.5f, 1000.0f}, {0.5f, 1000.0f});
// Heights reach past both ends of the 0..500 allowed for road points.
constexpr Vec3Range kWaypoint{
    {-kCoordinateLimit, kCoordinateLimit}, {-50.0f, 550.0f}, {-kCoordinateLimit, kCoordinateLimit}};

// The id is an index into kRouteNames, and callers use the same number to pick from d.routes, so
// both must keep one order.
bool routeId(DataReader& r, int line, std::string_view word, int& id) {
  return r.toChoice(line, word, "route", {kRouteNames[0], kRouteNames[1]}, id);
}

// Values come as x, z and then an optional y. The spacing and grade checks compare with the last
// accepted point, so points must arrive in road order.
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
    // Spacing and grade use the run on the ground plane, so height alone cannot make up for points
    // that sit too close.
    float run = std::hypot(p.x - prev.x, p.z - prev.z);
    if (run < kMinPointSpacing) {
      return r.fail(e.line, "point is " + num(run) + " m from the previous one; at least " +
                                num(kMinPointSpacing) + " m needed");
    }
    if (std::fabs(p.y - prev.y) > kMaxGrade * run) {
      return r.fail(e.line, "road climbs " + num(std::fabs(p.y - prev.y)) + " m over " + num(run) +
                                " m; at most " + num(kMaxGrade * 100) + "% grade is drivable");
    }
  }
  if (!d.roadPoints.empty()) {
    // Added up before the point is stored, so an overlong road is refused at the line that crosses
    // the limit.
    d.polygonLength += distance(d.roadPoints.back(), p);
    if (d.polygonLength > kMaxRoadLength) {
      return r.fail(e.line, "road longer than " + num(kMaxRoadLength / 1000) + " km");
    }
  }
  // The first point's line stands for the whole road in later errors, such as a missing second
  // point or a failed clearance check; 0 means not set yet.
  if (d.roadLine == 0) d.roadLine = e.line;
  d.roadPoints.push_back(p);
  return true;
}

// The caller has to restrict the attribute names first; this reads the values. The range on s
// catches typos and lets negative distances through, which the resolver counts back from the
// road's end. Whether s lies on the road can't be told until the points are all read.
bool readRoadPos(DataReader& r, Attrs& a, const Entry& e, RoadPos& at, bool lateral) {
  // Kept so that the resolver can still name this line when the placement fails.
  at.line = e.line;
  if (!a.getFloat("s", at.s, true, kAlongRoad)) return false;
  if (lateral && !a.getFloat("offset", at.offset, false, kBeside)) return false;
  return a.getFloat("y", at.y, false, kLift);
}

// Since s is the one attribute accepted, the lateral place comes from elsewhere: the truck's from
// driveLane, while the finish is centred on the road.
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
  // The choice's position becomes the enum value, so the word list must follow FailKind's order:
  // "drop" is 1, FailKind::Drop.
  f.kind = static_cast<FailKind>(kind);
  if (!readRoadPos(r, a, e, f.at, true) || !a.getVec3("size", f.size, true, kFailZoneSize)) {
    return false;
  }
  d.fails.push_back(f);
  return true;
}

// increase and speedVal must be written; a missing length keeps the default in SpeedDecl.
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

// The offset is checked here against the broad range alone. Whether it clears the road depends on
// roadWidth, so placeWaterfalls decides that.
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
  // Catches a second route line and also a route line after waypoints. readWaypoint refuses the
  // opposite order, so a route is either derived from the road or listed, not both.
  if (rt.line != 0 || rt.pointsLine != 0) {
    return r.fail(e.line, "the " + std::string(kRouteNames[id]) + " route is already defined");
  }
  for (std::size_t i = 1; i < e.values.size(); ++i) {
    if (e.values[i] != "reverse") {
      return r.fail(e.line, "unknown route option " + quoteText(e.values[i]) + " (only 'reverse')");
    }
    rt.reverse = true;
  }
  // Set before the attributes are read; a nonzero line marks the route as derived.
  rt.line = e.line;
  // Zero and negative values of to= are valid distances, so its absence needs a flag of its own;
  // deriveRoute then ends the route at the road's end.
  rt.hasTo = a.has("to");
  return a.getFloat("offset", rt.offset, true, kBeside) &&
         a.getFloat("spacing", rt.spacing, false, {2.0f, 500.0f}) &&
         a.getFloat("from", rt.from, false, kAlongRoad) &&
         a.getFloat("to", rt.to, false, kAlongRoad);
}

// Waypoints are world positions, not distances along the road. The gap is measured to the previous
// waypoint of the same route, so lines of the two routes may be mixed.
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

// The indices are stored unchecked, negative ones included, because the waypoints may not be known
// yet. placeRoute drops the unusable ones with a warning, while text that is no integer fails the
// level here.
bool readSpawnList(DataReader& r, const Entry& e, RouteDecl& rt) {
  if (!e.attrs.empty()) return r.fail(e.line, quoteText(e.key) + " takes waypoint indices only");
  if (e.values.empty()) return r.fail(e.line, quoteText(e.key) + " needs at least one index");
  rt.spawnsLine = e.line;
  for (const std::string& v : e.values) {
    int k = 0;
    if (!r.toInt(e.line, v, e.key, k)) return false;
    rt.spawns.push_back(k);
  }
  return true;
}

// The lower bound of 0 matters: placeRoute takes a negative count to mean that no count was
// written, and then fills every usable spawn point.
bool readCount(DataReader& r, const Entry& e, RouteDecl& rt) {
  rt.countLine = e.line;
  return r.expectValues(e, 1) && r.toInt(e.line, e.values[0], e.key, rt.count, 0, 64);
}

// The table pairs each key with its reader. It is built on the first call and shared by later
// ones, so readers must keep their state in the draft they are given.
const std::vector<FieldRule<LevelDraft>>& levelRules() {
  using D = LevelDraft;
  // The limits count lines by key: each kind of zone has its own 64, but both routes share the one
  // limit on waypoint lines.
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
         // Tells a written 0, the middle of the road, from no line at all, for which checkLane
         // picks a lane.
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

// One level record: its fields, then everything that needs the road.
bool readLevel(DataReader& r, const Record& rec, const Header& h, int theme, LevelData& out) {
  // Works on a fresh draft and assigns out only at the end, so a rejected level leaves out
  // untouched.
  LevelDraft d;
  d.theme = theme;
  d.number = h.index;
  d.name = h.name;
  d.sourceLine = rec.header.line;
  std::string label = "level " + std::to_string(h.index);
  if (!applyFields<LevelDraft>(r, rec, levelRules(), d, label)) return false;
  // Must come before resolveLevel, which builds the road spline from these points at once.
  if (d.roadPoints.size() < 2) {
    return r.fail(d.roadLine, label + ": the road needs at least 2 points");
  }
  if (!resolveLevel(r, d)) return false;
  // Moves just the LevelData part out of the draft; the raw declarations the resolver has used up
  // are left behind.
  out = static_cast<LevelData&&>(std::move(d));
  return true;
}

std::string badTheme(const std::string& fileName, int theme) {
  return fileName + ":0: theme " + std::to_string(theme) + " out of range 1..4";
}

}  // namespace

Result<std::vector<LevelData>> parseLevels(std::string_view text, const std::string& fileName,
                                           int theme) {
  // The theme comes from the caller, not from the text, so it is checked before being stamped on
  // the levels.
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

// Splits the text once, then reads the records one by one into slots, and finally reports the
// levels that never appeared. A bad theme or a failed split ends it with a single fault numbered
// 0.
LevelFile parseLevelsEach(std::string_view text, const std::string& fileName, int theme) {
  LevelFile out;
  if (theme < 1 || theme > 4) {
    out.faults.push_back({0, badTheme(fileName, theme)});
    return out;
  }
  DataReader split(fileName);
  std::vector<Record> recs = split.records(text, "level");
  if (split.failed()) {
    out.faults.push_back({0, split.error()});
    return out;
  }
  // Indexed by level number less one, so levels come out in order however the file lists them.
  std::vector<std::optional<LevelData>> slots(kLevelsPerTheme);
  std::vector<bool> seen(kLevelsPerTheme, false);
  for (const Record& rec : recs) {
    DataReader r(fileName);
    auto h = readHeader(r, rec.header, "level", 1, kLevelsPerTheme, true);
    if (!h) {
      // The level's number is unknown here, so the fault gets 0. If no other record supplies that
      // level, the last loop reports it as missing too.
      out.faults.push_back({0, r.error()});
      continue;
    }
    const auto slot = static_cast<std::size_t>(h->index - 1);
    if (seen[slot]) {
      // Neither copy is the level: which one the designer meant is not ours to guess.
      r.fail(rec.header.line, "level " + std::to_string(h->index) + " is defined twice");
      out.faults.push_back({h->index, r.error()});
      // Drops the first copy even if it loaded. With level 2 written twice, slot 1 ends up empty
      // and the other levels are unaffected.
      slots[slot].reset();
      continue;
    }
    // Set before the level is read, so a rejected level is not reported as missing as well.
    seen[slot] = true;
    LevelData level;
    if (readLevel(r, rec, *h, theme, level)) {
      slots[slot] = std::move(level);
    } else {
      out.faults.push_back({h->index, r.error()});
    }
    // Warnings are kept for rejected levels too.
    for (std::string& w : r.warnings())
      out.warnings.push_back(std::move(w));
  }
  for (int n = 1; n <= kLevelsPerTheme; ++n) {
    if (!seen[static_cast<std::size_t>(n - 1)])
      out.faults.push_back({n, fileName + ":0: level " + std::to_string(n) + " is missing"});
    if (auto& level = slots[static_cast<std::size_t>(n - 1)])
      out.levels.push_back(std::move(*level));
  }
  return out;
}

// An unreadable file gives one fault numbered 0 and no "missing" faults.
LevelFile loadLevelsEach(const std::string& path, int theme) {
  auto text = readTextFile(path);
  if (!text) {
    LevelFile out;
    out.faults.push_back({0, path + ":0: cannot read the file"});
    return out;
  }
  return parseLevelsEach(*text, path, theme);
}

}  // namespace content
