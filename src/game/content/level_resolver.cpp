/*
 * Turns a level's distances along the road into world boxes, poses and waypoints, and refuses
 * levels whose parts don't fit together. LevelResolver builds a spline from the draft's road
 * points, and its steps write their results back into the same draft. The steps run in a fixed
 * order and stop at the first failure, because later ones use what earlier ones settle, such as
 * the road's length and the truck's lane. Unusable traffic spawns are the mild case: they are
 * dropped with a warning.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "detail/level_draft.h"
#include "game/content/geometry/spline.h"

namespace content {

using engine::Quat;
using engine::Vec3;

namespace {

// Metres along the road, not in a straight line.
constexpr float kMinSpawnToFinish = 50;
constexpr float kSpawnLift = 0.5f;  // the truck settles onto its wheels from here

// Everything that needs the road: resolves distances into world placements and checks them.
class LevelResolver {
 public:
  // Holds references to the reader and the draft, so both must outlive it. The spline is built
  // here, so the road points must be complete by now.
  LevelResolver(DataReader& r, LevelDraft& d) : r_(r), d_(d), road_(d.roadPoints) {}

  bool run() {
    // Must come first: distance() measures against this length, and so do the waterfall and route
    // steps.
    d_.roadLength = road_.length();
    return checkTimes() && checkLane() && checkClearance() && placeSpawnAndFinish() &&
           placeFailZones() && placeSpeedZones() && placeWaterfalls() &&
           placeRoute(kOneWay, d_.oneWay) && placeRoute(kTwoWay, d_.twoWay);
  }

 private:
  std::string label() const { return "level " + std::to_string(d_.number); }

  // The star times are seconds remaining, so one above levelTime could never be earned. Equal
  // values pass: levelTime 120 with star1_Time 120 is accepted.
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

  // Keeps the lane's centre at least 1 m inside the road's edge. A 10 m road allows offsets up to
  // 4 m either way and defaults to 2.5 m on the right. On a 4 m road, the narrowest roadWidth
  // accepts, the default and the limit are both 1 m, so the default still passes.
  bool checkLane() {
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
    // On a 10 m road this is 12 m, applied to samples more than 24 m apart along the road.
    const float clear = d_.roadWidth + 2;
    const std::vector<RoadSample>& samples = roadSamples();
    // Cells are as wide as the clearance, so samples closer than that share a cell or sit in
    // neighbouring ones. Looking at nine cells replaces comparing every pair on a long road.
    std::unordered_map<long long, std::vector<std::size_t>> grid;
    // Rounding down keeps the cells equally wide on both sides of zero: with 12 m cells, -1 falls
    // in cell -1 and 1 in cell 0.
    auto cell = [clear](float v) { return static_cast<long long>(std::floor(v / clear)); };
    // The factor is far larger than the span of cell numbers: coordinates within 20000 m and cells
    // of at least 6 m give about 3334 either way, so two cells don't share a key.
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
            // A negative difference means b comes earlier on the road, so a pair is tested once,
            // from its earlier end.
            if (b.distance - a.distance <= 2 * clear) continue;  // the same stretch, or seen
            // Height is ignored, so a road that crosses over itself is refused however high it
            // passes.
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

  // Sampled on first use and then shared by the clearance and fail zone checks; the reference
  // stays valid as long as the resolver.
  const std::vector<RoadSample>& roadSamples() {
    if (checkSamples_.empty()) checkSamples_ = road_.sample(2.0f);
    return checkSamples_;
  }

  // Resolves a written distance (negative: from the end) and checks it lies on the road.
  bool distance(const RoadPos& at, float& s, std::string_view what) {
    // On an 800 m road s=-50 becomes 750, while s=-900 becomes -100 and is refused. Both ends of
    // the road are allowed.
    s = at.s < 0 ? d_.roadLength + at.s : at.s;
    if (s < 0 || s > d_.roadLength) {
      // The line is 0 when the level has no such entry and the draft's default is in use; the
      // level's own line is named instead.
      return r_.fail(at.line ? at.line : d_.sourceLine, std::string(what) + " at s=" + num(at.s) +
                                                            " is off the road (length " +
                                                            num(std::round(d_.roadLength)) + " m)");
    }
    return true;
  }

  // y is the height of the box's centre above the road, not of its bottom. The box turns about the
  // vertical axis alone, so it stays upright on a slope.
  OrientedBox boxAt(float s, float offset, float y, Vec3 size) const {
    RoadSample rs = road_.at(s);
    OrientedBox b;
    b.center = rs.position + rs.right * offset + Vec3{0, y, 0};
    b.size = size;
    // Yaw is measured from +Z, the forward axis: a road heading along +Z gives 0 and one along +X
    // gives 90.
    b.yawDeg = std::atan2(rs.tangent.x, rs.tangent.z) * engine::kRad2Deg;
    return b;
  }

  bool placeSpawnAndFinish() {
    float spawnS = 0, finishS = 0;
    if (!distance(d_.spawn, spawnS, "spawn") || !distance(d_.finishAt, finishS, "finish")) {
      return false;
    }
    // A finish behind the spawn gives a negative difference and fails here too.
    if (finishS - spawnS < kMinSpawnToFinish) {
      return r_.fail(d_.finishAt.line ? d_.finishAt.line : d_.sourceLine,
                     label() + ": the finish must be at least " + num(kMinSpawnToFinish) +
                         " m past the spawn");
    }
    RoadSample rs = road_.at(spawnS);
    d_.spawnDistance = spawnS;
    d_.playerSpawnPos.position = rs.position + rs.right * d_.driveLane + Vec3{0, kSpawnLift, 0};
    // Uses the full tangent, so the truck starts pitched with the slope, unlike the upright
    // trigger boxes.
    d_.playerSpawnPos.rotation = Quat::lookRotation(rs.tangent);
    d_.finishDistance = finishS;
    // Centred 2.5 m up and 5 m high, the box stands on the road and reaches 1 m past each edge.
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
      // With the road at 10 m, size.y 4 and no y, the box runs from -1.3 to 13: 14.3 m high,
      // centred at 5.85. The top is never less than size.y above the bottom, so the height stays
      // positive.
      float roadY = box.center.y, bottom = kGroundHeight - 1.0f + f.at.y;
      float top = std::max(roadY, kGroundHeight) + f.size.y - 1.0f + f.at.y;
      box.center.y = 0.5f * (bottom + top);
      box.size.y = top - bottom;
      // A fail zone over the carriageway would make the level unwinnable.
      for (const RoadSample& rs : roadSamples()) {
        // Tests both edges and the middle of the road, half a metre above its surface: -5, 0 and 5
        // m on a 10 m road.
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
      // The values follow SpeedZone's member order. The box is as wide as the road and 4 m high.
      d_.speedZones.push_back(
          {boxAt(s, 0, 2.0f + z.at.y, {d_.roadWidth, 4, z.length}), z.increase, z.speedVal});
    }
    return true;
  }

  bool placeWaterfalls() {
    for (const WaterfallDecl& w : d_.waterfallDecls) {
      float s = 0;
      if (!distance(w.at, s, "waterfall")) return false;
      // The written position is the middle of the zone: s=200 with length 40 puts the gates at 180
      // and 220. Both must lie on the road, since each box is placed from the spline there.
      float enterS = s - w.length * 0.5f, exitS = s + w.length * 0.5f;
      if (enterS < 0 || exitS > d_.roadLength) {
        return r_.fail(w.at.line,
                       "waterfall zone of length " + num(w.length) + " runs off the road");
      }
      // The prop must stand at least 3 m beyond the edge, so 8 m from the centre of a 10 m road.
      // This also rules out an offset of 0, which would give the prop no side to face from.
      if (std::fabs(w.at.offset) < d_.roadWidth * 0.5f + 3.0f) {
        return r_.fail(w.at.line, "waterfall offset " + num(w.at.offset) +
                                      " puts it on the road; keep it beyond the edge");
      }
      Waterfall out;
      Vec3 gate{d_.roadWidth + 4, 6, 4};
      out.enter = boxAt(enterS, 0, 3, gate);
      out.exit = boxAt(exitS, 0, 3, gate);
      RoadSample rs = road_.at(s);
      // The prop's forward (+Z) looks at the road, so its water sheet faces the driver.
      Vec3 toRoad = rs.right * (w.at.offset > 0 ? -1.0f : 1.0f);
      out.prop.position = rs.position + rs.right * w.at.offset;
      // Replaces the road's height, so the prop stands on the flat ground even beside a raised
      // road.
      out.prop.position.y = kGroundHeight + w.at.y;
      out.prop.rotation = Quat::lookRotation(toRoad);
      out.height = w.height;
      d_.waterfalls.push_back(out);
    }
    return true;
  }

  // Takes the waypoints from either source, then keeps the usable spawns and settles the number of
  // cars, so that vehicleCount never exceeds the spawn points.
  bool placeRoute(int id, TrafficRoute& out) {
    RouteDecl& rt = d_.routes[id];
    std::string name(kRouteNames[id]);
    bool declared = rt.line != 0 || rt.pointsLine != 0;
    if (!declared) {
      // Spawns or a positive count without a route fail the level; a count of 0 is accepted and
      // the route stays empty.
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
    // Matters for listed waypoints; a derived route that got this far has at least two.
    if (out.waypoints.size() < 2) {
      return r_.fail(declLine, "the " + name + " route needs at least 2 waypoints");
    }

    // A car placed on waypoint k faces waypoint k + 1, so k must stay below the last index.
    int last = static_cast<int>(out.waypoints.size()) - 1;
    for (int k : rt.spawns) {
      // With 5 waypoints, indices 0 to 3 are kept, and 4 or -1 is dropped.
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
    // Without a written count, each usable spawn gets a car. With spawns 0, 2 and 9 on 5 waypoints
    // and a count of 3, index 9 is dropped and two cars are placed.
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

  // Walks the road from start to end at even spacing, shifted sideways by the offset. The two ends
  // go through distance(), so negative values count from the road's end here as well.
  bool deriveRoute(const RouteDecl& rt, std::vector<Vec3>& pts, const std::string& name) {
    RoadPos fromAt{rt.line, rt.from}, toAt{rt.line, rt.hasTo ? rt.to : d_.roadLength};
    float from = 0, to = 0;
    if (!distance(fromAt, from, name + " route start") ||
        !distance(toAt, to, name + " route end")) {
      return false;
    }
    // Also refuses an end that lies before the start.
    if (to - from < rt.spacing) {
      return r_.fail(rt.line, "the " + name + " route is shorter than its waypoint spacing");
    }
    if (std::fabs(rt.offset) > d_.roadWidth * 0.5f) {
      return r_.fail(rt.line, "the " + name + " route offset " + num(rt.offset) + " is off a " +
                                  num(d_.roadWidth) + " m road");
    }
    // The small subtraction keeps a rounding excess from adding a last point almost on top of the
    // one before: 5.0001 steps count as 5.
    auto n = static_cast<int>(std::ceil((to - from) / rt.spacing - 1e-3f));
    for (int i = 0; i <= n; ++i) {
      // Clamped to the end, so the last gap may be shorter: 100 m at a spacing of 30 gives 0, 30,
      // 60, 90 and 100.
      float s = std::min(from + static_cast<float>(i) * rt.spacing, to);
      RoadSample rs = road_.at(s);
      pts.push_back(rs.position + rs.right * rt.offset);
    }
    // Turned round last, so spawn indices count from the far end, while the offset still refers to
    // the road's own right-hand side.
    if (rt.reverse) std::reverse(pts.begin(), pts.end());
    return true;
  }

  DataReader& r_;
  LevelDraft& d_;
  RoadSpline road_;
  std::vector<RoadSample> checkSamples_;
};

}  // namespace

// A failure can leave the draft partly filled, so the caller must discard it, as readLevel does.
bool resolveLevel(DataReader& r, LevelDraft& d) {
  return LevelResolver(r, d).run();
}

}  // namespace content
