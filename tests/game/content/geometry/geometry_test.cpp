// Generated geometry: spline, road and ground meshes, placement, driving line, vehicles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/content/content.h"
#include "game/content/geometry/level_geometry.h"
#include "game/content/geometry/level_seed.h"
#include "game/content/geometry/mesh_primitives.h"
#include "game/content/geometry/road_index.h"
#include "game/content/geometry/vehicle_meshes.h"

using namespace content;
using engine::MeshData;
using engine::Vec3;

namespace {

// Loads the shipped content on the first call and shares it between the tests. The object is
// static, so references into it stay good until the program ends. Without content there is nothing
// to return a reference to, hence the abort after the failure is recorded.
const GameContent& shipped() {
  static const Result<GameContent> loaded = loadContent(std::string(CH_SOURCE_DIR) + "/assets");
  if (!loaded.ok()) {
    ADD_FAILURE() << loaded.error;
    std::abort();
  }
  return *loaded.value;
}

// Calls f for the 20 shipped levels, 4 themes of 5. A return or a failed ASSERT inside f ends the
// call for that level, and the loop goes on with the next.
template <class F>
void forEachLevel(F f) {
  for (int t = 1; t <= 4; ++t) {
    for (int n = 1; n <= 5; ++n)
      f(*shipped().level(t, n), *shipped().theme(t));
  }
}

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Cross product of two edges, not normalised: its direction follows the winding and its length is
// twice the area of the triangle. Callers use the length both to weigh faces and to spot
// degenerate ones.
Vec3 faceNormal(const MeshData& m, std::size_t tri) {
  Vec3 a = m.positions[m.indices[tri * 3]], b = m.positions[m.indices[tri * 3 + 1]],
       c = m.positions[m.indices[tri * 3 + 2]];
  return cross(b - a, c - a);
}

// Arrays line up, indices are in range, nothing is NaN, vertex normals are unit and agree with
// the winding of every triangle that uses them.
void expectWellFormed(const MeshData& m, const std::string& what) {
  // A failed ASSERT leaves this helper but not the test that called it. An empty mesh passes, as
  // levels without water or rocks need.
  std::size_t n = m.positions.size();
  ASSERT_EQ(m.normals.size(), n) << what;
  ASSERT_EQ(m.uvs.size(), n) << what;
  ASSERT_EQ(m.colors.size(), n) << what;
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  for (uint32_t i : m.indices)
    ASSERT_LT(i, n) << what;
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(finite(m.positions[i]) && finite(m.normals[i])) << what;
    ASSERT_NEAR(length(m.normals[i]), 1.0f, 1e-3f) << what;
  }
  for (std::size_t t = 0; t < m.indices.size() / 3; ++t) {
    Vec3 fn = faceNormal(m, t);
    // The direction of a normal this short is mostly rounding error, so comparing it with the
    // vertex normals would mean nothing.
    if (length(fn) < 1e-9f) continue;  // a sliver at a pole
    for (int k = 0; k < 3; ++k) {
      // Any angle below 90 degrees is accepted, because smooth shading tilts vertex normals away
      // from the face.
      ASSERT_GT(dot(normalize(fn), m.normals[m.indices[t * 3 + k]]), 0.0f) << what << " tri " << t;
    }
  }
}

// Highest surface of `m` straight above or below (x, z), or -inf where it has none.
class HeightProbe {
 public:
  // Keeps a reference and no copy, so the mesh must outlive the probe.
  explicit HeightProbe(const MeshData& m) : m_(m) {}
  float at(float x, float z) const {
    // This value is returned where no triangle covers the point. It lies below any real height, so
    // the first triangle found replaces it.
    float best = -1e30f;
    for (std::size_t t = 0; t < m_.indices.size() / 3; ++t) {
      Vec3 a = m_.positions[m_.indices[t * 3]], b = m_.positions[m_.indices[t * 3 + 1]],
           c = m_.positions[m_.indices[t * 3 + 2]];
      // Twice the signed area of the triangle seen from above. It is zero for an upright triangle,
      // which has no single height at a point and would cause a division by zero below.
      float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
      if (std::fabs(d) < 1e-9f) continue;  // upright
      // u, v and 1 - u - v are the weights of a, b and c at the point. At corner c both u and v
      // come out as 0, so the height is c.y; halfway between a and b they are 0.5 each.
      float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
      float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
      // A negative weight puts the point outside the triangle. The small tolerance keeps a point
      // on a shared edge from falling between both triangles.
      if (u < -1e-4f || v < -1e-4f || u + v > 1 + 1e-4f) continue;
      best = std::max(best, u * a.y + v * b.y + (1 - u - v) * c.y);
    }
    return best;
  }

 private:
  const MeshData& m_;
};

// Makes a level without a data file, with just the fields set here. The control points are 50 m
// apart along z, so 2000 m gives 41 of them. The bends swing up to 40 m sideways and heights stay
// within 0..6 m, which makes the road longer than its extent in z.
LevelData synthetic(float lengthMetres, float width) {
  LevelData l;
  l.theme = 1;
  l.number = 1;
  l.roadWidth = width;
  l.driveLane = width / 4;
  // Long sweeping S-bends, gently climbing and falling.
  for (float s = 0; s <= lengthMetres; s += 50) {
    l.roadPoints.push_back({40 * std::sin(s / 180.0f), 3 + 3 * std::sin(s / 300.0f), s});
  }
  return l;
}

}  // namespace

TEST(Spline, PassesThroughItsControlPoints) {
  // Uneven spacing and a hairpin, where a uniform spline would overshoot.
  std::vector<Vec3> pts = {{0, 0, 0},   {0, 0, 100}, {5, 1, 110}, {40, 2, 115},
                           {45, 2, 60}, {80, 0, 40}, {200, 0, 45}};
  RoadSpline road(pts);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    // Seven points make six segments, and point i is the start of segment i. The last point starts
    // no segment and is taken as the end of the one before it.
    Vec3 p = i + 1 < pts.size() ? road.evaluate(i, 0) : road.evaluate(i - 1, 1);
    EXPECT_LT(distance(p, pts[i]), 1e-3f) << i;
    // Reaches the same point by distance along the road, which checks that the distance table and
    // the segments agree.
    EXPECT_LT(distance(road.positionAt(road.distanceAtControlPoint(i)), pts[i]), 1e-3f) << i;
  }
  // Sampled at fixed spacing: no loops or cusps, so chords stay close to the spacing.
  auto samples = road.sample(2.0f);
  // The last interval is left out, as it covers whatever remains of the length and may be shorter
  // than 2 m.
  for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
    float chord = distance(samples[i].position, samples[i - 1].position);
    // Samples are 2 m apart along the curve, and a chord cannot be longer than its arc. A loop or
    // cusp would bring neighbouring samples much closer together, and the lower limit catches
    // that.
    EXPECT_GT(chord, 1.9f) << i;
    EXPECT_LE(chord, 2.0f + 1e-3f) << i;
    EXPECT_NEAR(samples[i].distance - samples[i - 1].distance, 2.0f, 1e-3f);
  }
  EXPECT_FLOAT_EQ(samples.back().distance, road.length());
}

TEST(Spline, FramesAreOrthonormalAndCurvatureHasTheTurnsSign) {
  // A quarter circle of radius 60 turning right (towards +X), then one turning left.
  std::vector<Vec3> right, left;
  // Ten points, 10 degrees apart. Both curves start at the origin heading along +Z, and the left
  // one is the right one mirrored in x.
  for (int i = 0; i <= 9; ++i) {
    float a = engine::kPi * 0.5f * static_cast<float>(i) / 9.0f;
    right.push_back({60 - 60 * std::cos(a), 0, 60 * std::sin(a)});
    left.push_back({-60 + 60 * std::cos(a), 0, 60 * std::sin(a)});
  }
  for (auto [pts, sign] : {std::pair{right, 1.0f}, std::pair{left, -1.0f}}) {
    RoadSpline road(pts);
    RoadSample mid = road.at(road.length() / 2);
    // Curvature is one over the radius, 1 / 60 = 0.0167 per metre, positive for a right turn. The
    // tolerance is 10% because the spline only approximates a circle.
    EXPECT_NEAR(mid.curvature, sign / 60.0f, 0.1f / 60.0f);
    for (const RoadSample& s : road.sample(5)) {
      EXPECT_NEAR(length(s.tangent), 1, 1e-4f);
      // The right vector stays horizontal, so the road does not bank in curves.
      EXPECT_NEAR(s.right.y, 0, 1e-5f);
      EXPECT_NEAR(dot(s.right, s.tangent), 0, 1e-4f);
      EXPECT_GT(s.up.y, 0.9f);
    }
  }
}

// A road of no points or one point still gives a single sample and finite positions, even for a
// distance, segment or parameter far outside its range. Callers can rely on a sample being there.
TEST(Spline, DegenerateInputIsHarmless) {
  for (const std::vector<Vec3>& pts : {std::vector<Vec3>{}, std::vector<Vec3>{{3, 1, 4}}}) {
    RoadSpline road(pts);
    EXPECT_EQ(road.length(), 0.0f);
    EXPECT_EQ(road.sample(5).size(), 1u);
    EXPECT_TRUE(finite(road.at(100).position));
    EXPECT_TRUE(finite(road.evaluate(7, 2)));
  }
}

TEST(Primitives, FacesPointOutward) {
  engine::Quat turn = engine::Quat::euler(20, 35, 10);
  Vec3 c{1, 2, 3};
  struct Shape {
    const char* name;
    MeshData mesh;
    Vec3 inside;
  };
  std::vector<Shape> shapes(4);
  shapes[0].name = "box";
  addBox(shapes[0].mesh, c, {1, 2, 3}, {}, turn);
  shapes[1].name = "cylinder";
  addCylinder(shapes[1].mesh, c, 0.5f, 2, {}, 10, turn);
  shapes[2].name = "cone";
  addCone(shapes[2].mesh, c, 1, 2, {}, 8, turn);
  shapes[3].name = "sphere";
  addSphere(shapes[3].mesh, c, {1, 0.6f, 0.8f}, {}, 4, 7, turn);
  // The outward test needs a point strictly inside each shape, since a face through that point
  // would give a dot product of zero. The cone gets its own point, half a metre from c along its
  // turned axis.
  shapes[0].inside = shapes[1].inside = shapes[3].inside = c;
  shapes[2].inside = c + turn * Vec3{0, 0.5f, 0};
  for (const Shape& s : shapes) {
    expectWellFormed(s.mesh, s.name);
    for (std::size_t t = 0; t < s.mesh.indices.size() / 3; ++t) {
      Vec3 centroid =
          (s.mesh.positions[s.mesh.indices[t * 3]] + s.mesh.positions[s.mesh.indices[t * 3 + 1]] +
           s.mesh.positions[s.mesh.indices[t * 3 + 2]]) /
          3.0f;
      // These shapes are convex, so the direction from an inner point to the middle of a face
      // leaves through that face. A triangle wound the wrong way gives a negative value.
      EXPECT_GT(dot(faceNormal(s.mesh, t), centroid - s.inside), 0.0f) << s.name << " " << t;
    }
  }
}

TEST(RoadGeometry, MeshesAreWellFormedAndCollisionStaysCheap) {
  forEachLevel([](const LevelData& l, const ThemeLook& theme) {
    LevelGeometry g = buildLevelGeometry(l, theme);
    std::string name = l.name;
    expectWellFormed(g.road.render, name + " road");
    expectWellFormed(g.road.collision, name + " road collision");
    expectWellFormed(g.ground.render, name + " ground");
    expectWellFormed(g.ground.collision, name + " ground collision");
    expectWellFormed(g.sceneryMesh, name + " scenery");
    expectWellFormed(g.sideRocksMesh, name + " rocks");
    expectWellFormed(g.finishGate, name + " gate");
    expectWellFormed(g.failZones, name + " fail zones");
    for (const MeshData& w : g.waterfalls)
      expectWellFormed(w, name + " waterfall");
    // The road collider is one strip facing up; road and ground together stay small.
    for (const Vec3& n : g.road.collision.normals)
      ASSERT_GT(n.y, 0.9f) << name;
    // Counts both colliders together, so either one may grow as long as the other leaves room.
    EXPECT_LT(triangleCount(g.road.collision) + triangleCount(g.ground.collision), 4000u) << name;
    // Nearly all of the road's surface faces up: only the kerbs' low inner faces do not.
    float upArea = 0, area = 0;
    for (std::size_t t = 0; t < triangleCount(g.road.render); ++t) {
      Vec3 fn = faceNormal(g.road.render, t);
      area += length(fn);
      // Adds up face lengths, which are twice the areas. The factor is in both sums and cancels in
      // the comparison below. Weighing by area keeps many tiny kerb triangles from outvoting a few
      // large road ones.
      upArea += normalize(fn).y > 0.9f ? length(fn) : 0.0f;
    }
    EXPECT_GT(upArea, 0.98f * area) << name;
  });
}

TEST(RoadGeometry, TwoKilometreRoadCollidesWithFewTriangles) {
  LevelData l = synthetic(2000, 10);
  RoadSpline road(l.roadPoints);
  // A copy of the theme, so the shared content stays as loaded.
  ThemeLook theme = *shipped().theme(3);  // with hills
  RoadMeshes r = buildRoad(l, theme, road);
  GroundMeshes g = buildGround(l, theme, road, 7);
  EXPECT_GT(road.length(), 2000.0f);
  EXPECT_LT(triangleCount(r.collision) + triangleCount(g.collision), 4000u);
  // Far fewer than the render meshes.
  EXPECT_LT(triangleCount(r.collision) * 10, triangleCount(r.render));
}

TEST(RoadGeometry, GroundNeverRisesThroughTheRoad) {
  // Every fourth level, probed every 8 m across the road (the probe is brute force).
  int k = 0;
  forEachLevel([&k](const LevelData& l, const ThemeLook& theme) {
    // Of the 20 levels this keeps numbers 0, 4, 8, 12 and 16 in visiting order, five levels that
    // still touch all four themes.
    if (k++ % 4 != 0) return;
    RoadSpline road(l.roadPoints);
    GroundMeshes ground = buildGround(l, theme, road, levelSeed(l.theme, l.number));
    RoadMeshes roadMesh = buildRoad(l, theme, road);
    HeightProbe groundRender(ground.render), groundCollision(ground.collision),
        roadCollision(roadMesh.collision);
    for (const RoadSample& s : road.sample(8)) {
      // Fractions of the full width: on a 10 m road the probes are at the centre and 4.5 m to
      // either side, just inside the edges at 5 m.
      for (float f : {-0.45f, 0.0f, 0.45f}) {
        Vec3 p = s.position + s.right * (f * l.roadWidth);
        float roadTop = roadCollision.at(p.x, p.z);
        // The collider has fewer triangles than the drawn road and may stray 15 cm from the
        // spline. A hole in it fails here as well, because the probe then returns its very low
        // start value.
        ASSERT_NEAR(roadTop, p.y, 0.15f) << l.name << " s=" << s.distance;
        ASSERT_LT(groundRender.at(p.x, p.z), p.y - 0.1f) << l.name << " s=" << s.distance;
        // Compares the two colliders with each other and not with the spline, since those are the
        // two surfaces a wheel can meet.
        ASSERT_LT(groundCollision.at(p.x, p.z), roadTop - 0.1f) << l.name << " s=" << s.distance;
      }
    }
  });
}

TEST(RoadGeometry, WaterAndDropsLieOnLevelGroundThatNeverRisesThroughThem) {
  forEachLevel([](const LevelData& l, const ThemeLook& theme) {
    if (l.failZones.empty()) return;
    RoadSpline road(l.roadPoints);
    GroundMeshes ground = buildGround(l, theme, road, levelSeed(l.theme, l.number));
    HeightProbe render(ground.render);
    const auto samples = road.sample(2);
    int probed = 0;
    for (const FailZone& z : l.failZones)
      for (float u : {-0.5f, 0.0f, 0.5f})
        for (float v : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f}) {
          // Turns fractions of the zone's size into a world position, giving a grid of 3 points
          // across by 5 along that reaches its edges and follows its rotation.
          Vec3 p = z.box.center + z.box.rotation() * Vec3{u * z.box.size.x, 0, v * z.box.size.z};
          // Beside a raised stretch the road's own embankment may run down into it: that is the
          // bank, not the terrain.
          bool onEmbankment = false;
          for (const RoadSample& rs : samples) {
            float d = std::hypot(p.x - rs.position.x, p.z - rs.position.z);
            // How far the bank may reach from the centre line: half the road, the shoulder, 1.5 m
            // for each metre of height, and 1 m to spare. For a 10 m road 4 m above the ground
            // that is 5 + 6 + 1 = 12 m plus the shoulder.
            float reach =
                l.roadWidth * 0.5f + kShoulder + 1.5f * (rs.position.y - kGroundHeight) + 1;
            onEmbankment = onEmbankment || d < reach;
          }
          if (onEmbankment) continue;
          ++probed;
          EXPECT_NEAR(render.at(p.x, p.z), kGroundHeight, 0.01f) << l.name;
        }
    // Guards against an empty test: if every point counted as embankment, nothing would have been
    // compared.
    EXPECT_GT(probed, 0) << l.name;
  });
}

TEST(RoadGeometry, AFailZoneOutAmongTheHillsFlattensTheGroundUnderIt) {
  int hilly = 0;
  forEachLevel([&hilly](const LevelData& level, const ThemeLook& theme) {
    if (level.failZones.empty() || theme.terrainRelief <= 0) return;
    ++hilly;
    // The shipped levels are shared and const, so the zone is moved in a copy. This has to happen
    // before the ground is built, because the flattening depends on where the zones are.
    LevelData l = level;
    RoadSpline road(l.roadPoints);
    FailZone& z = l.failZones.front();
    const RoadSample rs = road.at(road.length() * 0.5f);
    z.box.center = rs.position + rs.right * 140.0f;  // where the hills are at full height
    z.box.center.y = kGroundHeight;
    const GroundMeshes ground = buildGround(l, theme, road, 7);
    HeightProbe render(ground.render);
    for (float u : {-0.5f, 0.0f, 0.5f})
      for (float v : {-0.5f, 0.0f, 0.5f}) {
        Vec3 p = z.box.center + z.box.rotation() * Vec3{u * z.box.size.x, 0, v * z.box.size.z};
        EXPECT_NEAR(render.at(p.x, p.z), kGroundHeight, 0.01f) << l.name;
      }
  });
  // Fails if no level has both a zone and hills, since the checks above would then never have run.
  EXPECT_GT(hilly, 0);
}

TEST(Placement, SceneryKeepsClearOfTheRoadAndZones) {
  forEachLevel([](const LevelData& l, const ThemeLook& theme) {
    RoadSpline road(l.roadPoints);
    auto props = placeScenery(l, theme, road, levelSeed(l.theme, l.number));
    EXPECT_FALSE(props.empty()) << l.name;
    auto samples = road.sample(2);
    for (const PropSpawn& p : props) {
      for (const RoadSample& s : samples) {
        float d = std::hypot(p.position.x - s.position.x, p.position.z - s.position.z);
        // The prop's own radius is included, so its edge clears the shoulder and not just its
        // centre.
        ASSERT_GT(d, l.roadWidth * 0.5f + kShoulder + p.radius) << l.name;
      }
      for (const FailZone& z : l.failZones)
        ASSERT_FALSE(z.box.contains(p.position)) << l.name;
      // The stretch the opening shot shows stays clear well off the road: no prop stands where
      // the HUD's corner buttons sit over the picture.
      for (const RoadSample& s : samples) {
        // Looks at the 75 m of road ahead of the spawn point. A prop near this stretch must keep a
        // further 20 m away, here measured to its position without its radius.
        if (s.distance < l.spawnDistance || s.distance > l.spawnDistance + 75) continue;
        float d = std::hypot(p.position.x - s.position.x, p.position.z - s.position.z);
        ASSERT_GT(d, l.roadWidth * 0.5f + kShoulder + 20) << l.name << " s=" << s.distance;
      }
    }
  });
}

TEST(Placement, IsSeededAndRepeatable) {
  const LevelData& l = *shipped().level(4, 3);
  const ThemeLook& theme = *shipped().theme(4);
  RoadSpline road(l.roadPoints);
  auto a = placeScenery(l, theme, road, 11), b = placeScenery(l, theme, road, 11),
       c = placeScenery(l, theme, road, 12);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_EQ(a[i].position, b[i].position);
  // Another seed has to change the number of props or the place of the first one. Either is
  // enough, as two seeds may happen to give equal counts.
  EXPECT_FALSE(a.size() == c.size() && a.front().position == c.front().position);
  auto r1 = placeSideRocks(l, road, 5), r2 = placeSideRocks(l, road, 5);
  ASSERT_EQ(r1.size(), r2.size());
  EXPECT_EQ(r1.back().position, r2.back().position);
}

TEST(Placement, SideRocksLineTheEdgesOfOffroadLevelsOnly) {
  forEachLevel([](const LevelData& l, const ThemeLook&) {
    RoadSpline road(l.roadPoints);
    auto rocks = placeSideRocks(l, road, levelSeed(l.theme, l.number));
    if (!l.isOffroadLevel) {
      EXPECT_TRUE(rocks.empty()) << l.name;
      return;
    }
    // Both edges, roughly every 3.5 m.
    EXPECT_GT(static_cast<float>(rocks.size()), 2 * road.length() / 5) << l.name;
    RoadIndex index(road, 1.0f);
    for (const SideRock& r : rocks) {
      float centre = index.distanceTo(r.position.x, r.position.z, 100);
      // Takes the larger horizontal half size, so the result holds whichever way the rock is
      // turned.
      float inner = centre - std::max(r.size.x, r.size.z) * 0.5f;
      // Pokes at most a little over the edge and stays clear of the truck's lane.
      EXPECT_GT(inner, std::fabs(l.driveLane) + 1.5f) << l.name;
      // The other limit: a rock may not start more than 1 m beyond the road's edge, or it would no
      // longer line the road.
      EXPECT_LT(centre - r.size.x * 0.5f, l.roadWidth * 0.5f + 1.0f) << l.name;
      EXPECT_GT(distance(r.position, l.playerSpawnPos.position), 8.0f) << l.name;
    }
  });
}

TEST(Placement, ABuildingsMeshStandsOnTheWallsItsSolidTakes) {
  // The walls reach the mesh's sides and back; only the roof works rise over them, and only
  // canopies and awnings (at the front) and eaves reach past them, by under 2 m.
  for (uint32_t variant = 0; variant < 12; ++variant) {
    const Vec3 walls = buildingSize(variant);
    const MeshData m = buildPropMesh(SceneryKind::Building, variant, false);
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Vec3& p : m.positions) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const std::string what = "variant " + std::to_string(variant);
    EXPECT_NEAR(lo.y, 0, 0.01f) << what;
    EXPECT_GT(hi.y, walls.y + 0.5f) << what;
    EXPECT_LT(hi.y, walls.y + 4) << what;
    for (float side : {hi.x, -lo.x, -lo.z}) {
      EXPECT_GT(side, 0.5f * std::min(walls.x, walls.z) - 0.01f) << what;
      EXPECT_LT(side, 0.5f * std::max(walls.x, walls.z) + 0.6f) << what;
    }
    EXPECT_GT(hi.z, 0.5f * walls.z) << what;
    EXPECT_LT(hi.z, 0.5f * walls.z + 2) << what;
  }
  // A building's footprint radius covers its walls at its scale.
  const LevelData& l = *shipped().level(2, 3);
  RoadSpline road(l.roadPoints);
  for (const PropSpawn& p : placeScenery(l, *shipped().theme(2), road, 3)) {
    if (p.kind != SceneryKind::Building) continue;
    const Vec3 walls = buildingSize(p.variant) * p.scale;
    EXPECT_NEAR(p.radius, 0.5f * std::hypot(walls.x, walls.z), 1e-3f);
  }
}

TEST(Placement, BuildingsFaceTheStreetAndLampsLineThePavements) {
  forEachLevel([](const LevelData& l, const ThemeLook& theme) {
    RoadSpline road(l.roadPoints);
    RoadIndex index(road, 1.0f);
    for (const PropSpawn& p : placeScenery(l, theme, road, levelSeed(l.theme, l.number))) {
      if (p.kind != SceneryKind::Building) continue;
      // The entrance side (+Z of the building) points at the nearest road.
      const Vec3 front = engine::Quat::euler(0, p.yawDeg, 0) * Vec3::forward();
      const RoadSample* s = index.nearest(p.position.x, p.position.z, 400);
      ASSERT_TRUE(s);
      const Vec3 toRoad =
          normalize(Vec3{s->position.x - p.position.x, 0, s->position.z - p.position.z});
      EXPECT_GT(dot(front, toRoad), 0.98f) << l.name;
    }
    const MeshData lamps = buildStreetLamps(l, theme, road);
    if (theme.streetLampSpacing <= 0 || l.isOffroadLevel) {
      EXPECT_TRUE(lamps.positions.empty()) << l.name;
      return;
    }
    // One lamp is a few dozen triangles; both sides have them all along.
    EXPECT_GT(lamps.positions.size(), 2 * road.length() / theme.streetLampSpacing) << l.name;
    // Every post stands on the pavement, outside the kerb and inside its outer edge, and none in
    // the first metres of the opening shot.
    for (const Vec3& p : lamps.positions) {
      if (p.y > 2) continue;  // the arm and the head reach over the road
      const RoadSample* s = index.nearest(p.x, p.z, 50);
      ASSERT_TRUE(s) << l.name;
      const float off = std::hypot(p.x - s->position.x, p.z - s->position.z);
      EXPECT_GT(off, l.roadWidth * 0.5f + kKerbWidth) << l.name << " s=" << s->distance;
      EXPECT_LT(off, l.roadWidth * 0.5f + kKerbWidth + kShoulder) << l.name << " s=" << s->distance;
      EXPECT_FALSE(s->distance > l.spawnDistance && s->distance < l.spawnDistance + 25)
          << l.name << " s=" << s->distance;
    }
  });
}

TEST(DrivingLine, SlowsForCurvesAndCanAlwaysBrakeInTime) {
  // 300 m straight into a tight right-hand hairpin (radius ~25 m).
  LevelData l;
  l.roadWidth = 10;
  l.driveLane = 2.5f;
  // The legs run 50 m apart, so the bend between them has a radius of about 25 m. It starts 300 m
  // along the road, which the distance windows below rely on.
  l.roadPoints = {{0, 0, 0},    {0, 0, 150},  {0, 0, 300},  {12, 0, 322},
                  {25, 0, 330}, {38, 0, 322}, {50, 0, 300}, {50, 0, 150}};
  RoadSpline road(l.roadPoints);
  DrivingLimits limits;
  auto line = buildDrivingLine(l, road, limits);
  ASSERT_GT(line.size(), 10u);
  // The start values make both final checks fail if no point falls into the window concerned.
  float straight = 0, bend = 1e9f;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const DrivingPoint& p = line[i];
    EXPECT_GE(p.speed, limits.minSpeed - 1e-4f);
    EXPECT_LE(p.speed, limits.maxSpeed + 1e-4f);
    // In the lane: driveLane to the right of the centre line.
    RoadSample s = road.at(p.distance);
    EXPECT_NEAR(dot(p.position - s.position, s.right), l.driveLane, 1e-3f);
    // The window stays 100 m away from the start and from the hairpin, so neither may hold the
    // speed down there.
    if (p.distance > 100 && p.distance < 200) straight = std::max(straight, p.speed);
    if (p.distance > 310 && p.distance < 340) bend = std::min(bend, p.speed);
    if (i + 1 < line.size()) {
      float d = line[i + 1].distance - p.distance;
      // Braking over a distance d obeys v^2 = next^2 + 2 * decel * d. With a deceleration of 2, a
      // next speed of 6 and points 5 m apart, the limit is sqrt(36 + 20) = 7.5 m/s. Holding this
      // between neighbours makes it hold along the whole line.
      EXPECT_LE(p.speed * p.speed,
                line[i + 1].speed * line[i + 1].speed + 2 * limits.brakeDecel * d + 1e-2f);
    }
  }
  EXPECT_NEAR(straight, limits.maxSpeed, 1e-3f);
  EXPECT_LT(bend, 9.0f);  // about sqrt(2.2 m/s^2 * 25 m) on the inside lane
}

TEST(DrivingLine, TimeEstimateAccountsForStartingFromRest) {
  LevelData l;
  l.roadWidth = 10;
  l.roadPoints = {{0, 0, 0}, {0, 0, 1000}};
  RoadSpline road(l.roadPoints);
  auto line = buildDrivingLine(l, road);
  // Time from distance 0 to 1000 with the speed capped at 20 m/s. The bounds below bracket the
  // expected 58.3 s, and the lower one fails an estimate that ignores the start from rest.
  float t = estimateDriveTime(line, 0, 1000, 20.0f);
  // 50 s at 20 m/s, plus about v / 2a = 8.3 s lost while speeding up.
  EXPECT_GT(t, 56.0f);
  EXPECT_LT(t, 61.0f);
  EXPECT_LT(estimateDriveTime(line, 500, 1000, 20.0f), t);
}

TEST(Vehicles, TrucksHaveWheelsInOrderAndABedThatHoldsTheCargo) {
  for (const TruckSheet& t : shipped().trucks) {
    VehicleModel v = buildTruckModel(t);
    expectWellFormed(v.body, t.name);
    expectWellFormed(v.wheel, t.name + " wheel");
    ASSERT_EQ(v.wheels.size(), static_cast<std::size_t>(2 * t.axles)) << t.name;
    // Code that uses the wheels can rely on this order: front left, front right, then the wheels
    // behind. The loop below checks the rest of it, with left meaning negative x and forward
    // positive z.
    EXPECT_TRUE(v.wheels[0].front && v.wheels[0].left && v.wheels[1].front && !v.wheels[1].left);
    for (std::size_t i = 0; i < v.wheels.size(); ++i) {
      EXPECT_FLOAT_EQ(v.wheels[i].center.y, t.wheelRadius);  // resting on y = 0
      EXPECT_EQ(v.wheels[i].left, v.wheels[i].center.x < 0);
      EXPECT_EQ(v.wheels[i].front, i < 2);
      if (i >= 2) {
        EXPECT_LT(v.wheels[i].center.z, v.wheels[0].center.z);
      }
    }
    // Every cargo item sits inside the body's footprint when loaded on this truck.
    for (const CargoSet& set : shipped().cargoSets) {
      for (const CargoItem& item : set.items) {
        // Cargo positions are relative to the bed, so adding the bed's origin gives a position on
        // the truck. Each set is tried on each truck, and a new truck or set must fit all the
        // others.
        Vec3 p = v.bedOrigin + item.position;
        EXPECT_LE(std::fabs(p.x) + item.size.x * 0.5f, t.bodySize.x * 0.5f + 1e-3f);
        EXPECT_LE(std::fabs(p.z) + item.size.z * 0.5f, t.bodySize.z * 0.5f + 1e-3f);
        EXPECT_GT(p.y, v.wheels[0].center.y);
      }
    }
  }
}

// A truck's outline as its garage picture shows it, turned `yawDegrees` from the side: the body
// and the wheels at their mounts drawn into a grid of 8 cm cells.
std::vector<bool> silhouette(const VehicleModel& v, float yawDegrees) {
  constexpr float kCell = 0.08f, kLeft = -5.5f, kWidth = 11, kHeight = 5;
  constexpr int kCols = static_cast<int>(kWidth / kCell), kRows = static_cast<int>(kHeight / kCell);
  std::vector<bool> mask(static_cast<std::size_t>(kCols * kRows), false);
  const float a = yawDegrees * 3.14159265f / 180.0f;
  auto project = [&](Vec3 p) { return engine::Vec2{p.x * std::sin(a) + p.z * std::cos(a), p.y}; };
  auto fill = [&](const engine::MeshData& m, Vec3 offset) {
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const engine::Vec2 p0 = project(m.positions[m.indices[i]] + offset),
                         p1 = project(m.positions[m.indices[i + 1]] + offset),
                         p2 = project(m.positions[m.indices[i + 2]] + offset);
      const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
      if (std::fabs(area) < 1e-9f) continue;
      const int c0 = std::max(0, static_cast<int>((std::min({p0.x, p1.x, p2.x}) - kLeft) / kCell));
      const int c1 =
          std::min(kCols - 1, static_cast<int>((std::max({p0.x, p1.x, p2.x}) - kLeft) / kCell));
      const int r0 = std::max(0, static_cast<int>(std::min({p0.y, p1.y, p2.y}) / kCell));
      const int r1 = std::min(kRows - 1, static_cast<int>(std::max({p0.y, p1.y, p2.y}) / kCell));
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
          const engine::Vec2 q{kLeft + (static_cast<float>(c) + 0.5f) * kCell,
                               (static_cast<float>(r) + 0.5f) * kCell};
          const float w0 = ((p1.x - q.x) * (p2.y - q.y) - (p2.x - q.x) * (p1.y - q.y)) / area;
          const float w1 = ((p2.x - q.x) * (p0.y - q.y) - (p0.x - q.x) * (p2.y - q.y)) / area;
          if (w0 >= 0 && w1 >= 0 && w0 + w1 <= 1)
            mask[static_cast<std::size_t>(r * kCols + c)] = true;
        }
    }
  };
  fill(v.body, {});
  for (const WheelMount& w : v.wheels)
    fill(v.wheel, w.center);
  return mask;
}

// Shared cells over cells of either: 1 for the same outline.
float overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
  std::size_t both = 0, either = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    both += a[i] && b[i];
    either += a[i] || b[i];
  }
  return either ? static_cast<float>(both) / static_cast<float>(either) : 1;
}

// Five trucks of their own, not one recoloured: from the side and three-quarters on, as the
// garage's turntable shows them, no two outlines share more than 80%. (Head-on every truck is
// about the same box, the width and height the physics gives it.)
TEST(Vehicles, EachTruckHasItsOwnSilhouette) {
  const auto& trucks = shipped().trucks;
  for (const float yaw : {0.0f, 35.0f}) {
    std::vector<std::vector<bool>> masks;
    for (const TruckSheet& t : trucks)
      masks.push_back(silhouette(buildTruckModel(t), yaw));
    for (std::size_t i = 0; i < masks.size(); ++i)
      for (std::size_t j = i + 1; j < masks.size(); ++j)
        EXPECT_LE(overlap(masks[i], masks[j]), 0.8f)
            << trucks[i].name << " / " << trucks[j].name << " at " << yaw << " degrees";
  }
}

namespace {

// Half a mesh's extent across the truck: for the wheel mesh, half the tyre's width.
float halfWidth(const MeshData& m) {
  float h = 0;
  for (const Vec3& p : m.positions)
    h = std::max(h, std::fabs(p.x));
  return h;
}

}  // namespace

// The look is drawn inside what the physics uses: another cab, bed or roof leaves the solid
// boxes, the wheels and the bed exactly as they were, and draws nothing inside the load space.
TEST(Vehicles, ALookChangesNothingTheTruckDrivesOrCarriesWith) {
  for (const TruckSheet& t : shipped().trucks) {
    TruckSheet plain = t;
    plain.cab = CabStyle::CabOver;
    plain.bed = BedStyle::Dropside;
    plain.roof = RoofStyle::None;
    plain.exhausts = 0;
    plain.bullBar = false;
    const VehicleModel a = buildTruckModel(t), b = buildTruckModel(plain);
    ASSERT_EQ(a.solids.size(), b.solids.size()) << t.name;
    for (std::size_t i = 0; i < a.solids.size(); ++i) {
      EXPECT_EQ(a.solids[i].center, b.solids[i].center) << t.name << " solid " << i;
      EXPECT_EQ(a.solids[i].size, b.solids[i].size) << t.name << " solid " << i;
    }
    ASSERT_EQ(a.wheels.size(), b.wheels.size());
    for (std::size_t i = 0; i < a.wheels.size(); ++i)
      EXPECT_EQ(a.wheels[i].center, b.wheels[i].center) << t.name;
    EXPECT_EQ(a.bedOrigin, b.bedOrigin);
    EXPECT_EQ(a.collider.size, b.collider.size);
    // Nothing of the look stands in the space above the bed floor where the cargo rides but the
    // wells over the rear wheels, along the sides and below the walls' tops.
    const Vec3 inner = t.bedSize * 0.5f - Vec3{0.01f, 0, 0.01f};
    const float halfTyre = halfWidth(a.wheel);
    float wellX = 1e9f, wellRear = 1e9f, wellFront = -1e9f;
    for (const WheelMount& w : a.wheels) {
      if (w.front) continue;
      wellX = std::min(wellX, std::fabs(w.center.x) - halfTyre - 0.05f);
      wellRear = std::min(wellRear, w.center.z - w.center.y - 0.1f);
      wellFront = std::max(wellFront, w.center.z + w.center.y + 0.1f);
    }
    for (const Vec3& p : a.body.positions) {
      const Vec3 d = p - a.bedOrigin;
      const bool inLoad = std::fabs(d.x) < inner.x && std::fabs(d.z) < inner.z && d.y > 0.01f &&
                          d.y < t.bedSize.y + 2;
      const bool inWell =
          std::fabs(p.x) >= wellX && p.z >= wellRear && p.z <= wellFront && d.y <= t.bedSize.y;
      EXPECT_FALSE(inLoad && !inWell) << t.name << " draws at " << p.x << "," << p.y << "," << p.z;
      if (inLoad && !inWell) break;
    }
  }
}

namespace {

// Looking down on the look: the highest point drawn straight above (x, z), or -1 where nothing is.
float topAt(const MeshData& m, float x, float z) {
  float top = -1;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
               c = m.positions[m.indices[i + 2]];
    const float area = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
    if (std::fabs(area) < 1e-9f) continue;
    const float wb = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / area;
    const float wc = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / area;
    if (wb < 0 || wc < 0 || wb + wc > 1) continue;
    top = std::max(top, a.y + wb * (b.y - a.y) + wc * (c.y - a.y));
  }
  return top;
}

}  // namespace

// The tyres ride up into the body in play: the springs hold a loaded truck's wheels some 0.1 to
// 0.2 m above their mounts. Wherever a tyre raised that far reaches, seen from above, the body's
// look (a wheel well, a wing, the cab) lies over it, so no tyre top shows through the bed floor
// or the bonnet in the chase view.
TEST(Vehicles, TheBodyCoversTheTyresRidingUpOnTheirSprings) {
  constexpr float kRise = 0.18f, kStep = 0.04f;
  for (const TruckSheet& t : shipped().trucks) {
    const VehicleModel v = buildTruckModel(t);
    const float halfTyre = halfWidth(v.wheel) - 0.02f;
    for (const WheelMount& w : v.wheels) {
      const float r = w.center.y;
      bool covered = true;
      for (float dx = -halfTyre; dx <= halfTyre && covered; dx += kStep)
        for (float dz = -r + 0.01f; dz <= r - 0.01f && covered; dz += kStep) {
          const float tyreTop = w.center.y + kRise + std::sqrt(r * r - dz * dz);
          const float x = w.center.x + dx, z = w.center.z + dz;
          covered = topAt(v.body, x, z) >= tyreTop;
          EXPECT_TRUE(covered) << t.name << (w.front ? " front" : " rear") << " tyre shows at x "
                               << x << " z " << z << " (top " << tyreTop << ")";
        }
    }
  }
}

TEST(Vehicles, TrafficCarsAndCargoMeshesMatchTheirSizes) {
  for (const TrafficCarSheet& c : shipped().trafficCars) {
    VehicleModel v = buildTrafficCarModel(c);
    expectWellFormed(v.body, c.name);
    EXPECT_EQ(v.wheels.size(), 4u);
    EXPECT_LE(v.collider.size.z, c.size.z + 1e-3f);
  }
  for (const CargoSet& set : shipped().cargoSets) {
    for (const CargoItem& item : set.items) {
      MeshData m = buildCargoMesh(item);
      expectWellFormed(m, "cargo");
      // Starts inside out, so the first vertex sets both corners. An empty mesh would keep these
      // values and fail the checks below.
      Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
      for (const Vec3& p : m.positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
      EXPECT_NEAR(lo.y, 0, 1e-3f);  // origin at the bottom face
      EXPECT_NEAR(hi.y, item.size.y, item.size.y * 0.05f);
      // The mesh may be up to 7% wider than the item's size: a box of 0.9 m may measure 0.963 m.
      // Height gets a tighter 5%, in either direction.
      EXPECT_LE(hi.x - lo.x, item.size.x * 1.07f);
      EXPECT_LE(hi.z - lo.z, item.size.z * 1.07f);
    }
  }
}
