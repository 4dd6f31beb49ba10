#include "game/content/geometry/scenery.h"

#include <algorithm>
#include <cmath>

#include "game/content/geometry/level_seed.h"
#include "game/content/geometry/mesh_primitives.h"
#include "game/content/geometry/road_builder.h"
#include "game/content/geometry/road_index.h"

namespace content {

using engine::Color;
using engine::MeshData;
using engine::Vec3;

namespace {

// Enough variety in colour and building height without building a mesh per prop.
constexpr int kPropVariants = 12;

// Footprint radius at 1x scale: a building's is its own (half its diagonal), the rest by kind.
float footprint(SceneryKind kind, uint32_t variant) {
  switch (kind) {
    case SceneryKind::Tree:
      return 1.9f;
    case SceneryKind::Cactus:
      return 0.9f;
    case SceneryKind::Building: {
      const Vec3 size = buildingSize(variant);
      return 0.5f * std::hypot(size.x, size.z);
    }
    case SceneryKind::PineTree:
      return 2.0f;
    case SceneryKind::Rock:
      return 1.6f;
    case SceneryKind::Bush:
      return 1.0f;
  }
  return 1.0f;
}

// The stretch of road the driving camera shows at the start, and how far props keep from it there.
constexpr float kOpeningBehind = 10, kOpeningAhead = 90, kOpeningClear = 28;

bool nearAnyZone(const LevelData& level, Vec3 p, float radius) {
  for (const FailZone& z : level.failZones) {
    OrientedBox grown = z.box;
    // Twice the radius goes on each horizontal extent to widen both sides. The 100 m of height is
    // there because the caller's point is at road height, not yet on the ground.
    grown.size = grown.size + Vec3{2 * radius, 100, 2 * radius};
    if (grown.contains(p)) return true;
  }
  for (const Waterfall& w : level.waterfalls) {
    if (distance(w.prop.position, p) < 14.0f + radius) return true;
  }
  return distance(level.finish.center, p) < 15.0f + radius ||
         distance(level.playerSpawnPos.position, p) < 15.0f + radius;
}

}  // namespace

std::vector<SideRock> placeSideRocks(const LevelData& level, const RoadSpline& road,
                                     uint64_t seed) {
  std::vector<SideRock> rocks;
  if (!level.isOffroadLevel) return rocks;
  // Each placer mixes its own constant into the seed, so rocks and props do not start from the
  // same random state.
  engine::Random rng(seed ^ 0x5E1D3ull);
  float half = level.roadWidth * 0.5f;
  for (float side : {-1.0f, 1.0f}) {
    // Each side starts at its own offset, so the two rows do not line up across the road.
    float s = rng.range(0.0f, 2.0f);
    while (s < road.length()) {
      RoadSample rs = road.at(s);
      bool clearOfStart = std::fabs(s - level.spawnDistance) > 12.0f;
      if (clearOfStart) {
        Vec3 size{rng.range(0.7f, 1.5f), rng.range(0.5f, 1.0f), rng.range(0.7f, 1.6f)};
        // Inner face from 0.1 m over the edge to 0.6 m beyond it.
        float lateral = half + size.x * 0.5f - 0.1f + rng.range(0.0f, 0.7f);
        // The centre is raised by a fifth of the height, which sinks the rest: a rock 1 m high
        // reaches from 0.3 m below the centre line's height to 0.7 m above it.
        Vec3 c = rs.position + rs.right * (side * lateral) + Vec3{0, size.y * 0.2f, 0};
        // The yaw turns local Z along the road, give or take 20 degrees. That leaves size.x
        // pointing across it, which is why the lateral offset uses half of size.x.
        float yaw = std::atan2(rs.tangent.x, rs.tangent.z) * engine::kRad2Deg + rng.range(-20, 20);
        rocks.push_back({c, size, yaw});
      }
      // Must run for skipped positions too, or the loop would never get past the start area.
      s += rng.range(2.5f, 4.5f);
    }
  }
  return rocks;
}

MeshData buildSideRocksMesh(const std::vector<SideRock>& rocks, Color color) {
  MeshData m;
  for (std::size_t i = 0; i < rocks.size(); ++i) {
    const SideRock& r = rocks[i];
    // Brightness cycles through 0.85, 0.925 and 1.0 by list position, so neighbouring rocks
    // differ.
    Color c = shade(color, 0.85f + 0.15f * static_cast<float>(i % 3) / 2.0f);
    addSphere(m, r.position, r.size * 0.5f, c, 3, 6, engine::Quat::euler(0, r.yawDeg, 0));
  }
  return m;
}

std::vector<PropSpawn> placeScenery(const LevelData& level, const ThemeLook& theme,
                                    const RoadSpline& road, uint64_t seed) {
  std::vector<PropSpawn> props;
  engine::Random rng(seed ^ 0x5CE7Eull);
  RoadIndex index(road, 5.0f, 32.0f);
  Terrain terrain(theme, seed);
  float edge = level.roadWidth * 0.5f + kShoulder + 2.5f;
  std::vector<Vec3> opening;
  for (float s = level.spawnDistance - kOpeningBehind; s < level.spawnDistance + kOpeningAhead;
       s += 2.0f)
    opening.push_back(road.at(std::clamp(s, 0.0f, road.length())).position);
  for (const SceneryRule& rule : theme.scenery) {
    int wanted = static_cast<int>(std::lround(rule.density * road.length() / 100.0f));
    for (int n = 0; n < wanted; ++n) {
      for (int attempt = 0; attempt < 6; ++attempt) {
        PropSpawn p;
        p.kind = rule.kind;
        p.scale = rule.scale * rng.range(0.8f, 1.3f);
        p.variant = static_cast<uint32_t>(rng.below(kPropVariants));
        p.radius = footprint(rule.kind, p.variant) * p.scale;
        p.yawDeg = rng.range(0.0f, 360.0f);
        RoadSample rs = road.at(rng.range(0.0f, road.length()));
        float side = rng.value() < 0.5f ? -1.0f : 1.0f;
        float u = rng.value();
        float lateral = edge + p.radius + u * u * 120.0f;  // denser near the road
        Vec3 pos = rs.position + rs.right * (side * lateral);
        // The nearest road may be another stretch of it, so ask the index, not the sample.
        const RoadSample* near = index.nearest(pos.x, pos.z, 200.0f);
        float dist = near ? std::hypot(near->position.x - pos.x, near->position.z - pos.z) : 200.0f;
        // Keep off the embankment of a raised road too (its skirt runs 1.5 m per metre of rise).
        float skirt = near ? std::max(0.0f, near->position.y - kGroundHeight) * 1.5f : 0.0f;
        if (dist < edge + skirt + p.radius || nearAnyZone(level, pos, p.radius)) continue;
        // The opening shot (the briefing, the first metres) frames the road ahead of the spawn
        // under the HUD's corner buttons: nothing stands there to be mistaken for part of them.
        // Measured from that stretch itself: on a bend, a prop nearest to the road beyond it may
        // still stand close beside it.
        float toOpening = 1e9f;
        for (const Vec3& o : opening)
          toOpening = std::min(toOpening, std::hypot(o.x - pos.x, o.z - pos.z));
        if (toOpening < edge + kOpeningClear + p.radius) continue;
        bool crowded = false;
        for (const PropSpawn& q : props) {
          float dx = q.position.x - pos.x, dz = q.position.z - pos.z;
          crowded = crowded || dx * dx + dz * dz < (q.radius + p.radius) * (q.radius + p.radius);
        }
        if (crowded) continue;
        p.position = {pos.x, terrain.height(pos.x, pos.z, dist), pos.z};
        // Buildings stand square to the street with their entrance towards it.
        if (p.kind == SceneryKind::Building && near)
          p.yawDeg =
              std::atan2(near->position.x - pos.x, near->position.z - pos.z) * engine::kRad2Deg;
        props.push_back(p);
        break;
      }
    }
  }
  return props;
}

namespace {

constexpr float kStorey = 3.2f;

// A building in its own frame: the entrance side faces +Z (the road), its foot at the origin.
struct BuildingPlan {
  enum Style { Tower, Shops, House } style = Tower;
  float width = 10, depth = 10;  // X and Z
  int floors = 3;
  Color wall, trim, roof, accent;
  float wallHeight() const { return static_cast<float>(floors) * kStorey; }
  // What stands on the roof: a stair house and water tank, an air unit, or a gable.
  float roofHeight() const { return style == Tower ? 3.2f : style == Shops ? 1.4f : 3.0f; }
};

BuildingPlan buildingPlan(uint32_t variant) {
  // Facades of brick, render and stone; trims a shade off; awnings and doors in a strong colour.
  static const Color kWalls[] = {
      {0.62f, 0.32f, 0.26f}, {0.86f, 0.80f, 0.66f}, {0.62f, 0.67f, 0.72f}, {0.80f, 0.68f, 0.50f},
      {0.88f, 0.87f, 0.83f}, {0.40f, 0.45f, 0.52f}, {0.74f, 0.47f, 0.33f}, {0.63f, 0.72f, 0.62f}};
  static const Color kAccents[] = {
      {0.70f, 0.16f, 0.14f}, {0.13f, 0.42f, 0.30f}, {0.16f, 0.30f, 0.58f}, {0.85f, 0.58f, 0.12f}};
  BuildingPlan b;
  b.style = static_cast<BuildingPlan::Style>(variant % 3);
  const auto v = static_cast<float>(variant / 3);  // 0..3 within a style
  switch (b.style) {
    case BuildingPlan::Tower:
      b.width = 12 + 2 * v;
      b.depth = 12 + static_cast<float>(variant % 2) * 3;
      b.floors = 7 + static_cast<int>(variant / 3) % 4 * 2;
      break;
    case BuildingPlan::Shops:
      b.width = 14 + 2 * v;
      b.depth = 10 + static_cast<float>(variant % 2) * 2;
      b.floors = 3 + static_cast<int>(variant / 3) % 3;
      break;
    case BuildingPlan::House:
      b.width = 9 + v;
      b.depth = 8 + static_cast<float>(variant % 2) * 2;
      b.floors = 2;
      break;
  }
  b.wall = kWalls[(variant * 5 + 1) % 8];
  b.trim = shade(b.wall, 0.78f);
  b.roof = b.style == BuildingPlan::House ? Color{0.45f, 0.20f, 0.16f} : shade(b.wall, 0.6f);
  b.accent = kAccents[variant % 4];
  return b;
}

// A quad on a wall facing `out` (horizontal), centred at `c`, `w` wide and `h` tall.
void addPanel(MeshData& m, Vec3 c, Vec3 out, float w, float h, Color color) {
  const Vec3 across = cross(Vec3::up(), out * -1.0f) * (0.5f * w), up{0, 0.5f * h, 0};
  addQuad(m, c - across - up, c - across + up, c + across + up, c + across - up, color);
}

// Rows of windows over one facade, from `firstFloor` up; glass varies from dark to sky-lit.
void addWindows(MeshData& m, Vec3 faceCentre, Vec3 out, float faceWidth, int firstFloor, int floors,
                uint32_t seed) {
  const int bays = std::max(1, static_cast<int>(faceWidth / 3.2f));
  const float pitch = faceWidth / static_cast<float>(bays);
  const Vec3 along = cross(Vec3::up(), out * -1.0f);
  for (int f = firstFloor; f < floors; ++f)
    for (int b = 0; b < bays; ++b) {
      const uint32_t h = (seed * 2654435761u) ^ (static_cast<uint32_t>(f) * 40503u) ^
                         (static_cast<uint32_t>(b) * 9973u);
      const float k = static_cast<float>(h % 7) / 6.0f;
      const Color glass{0.16f + 0.22f * k, 0.22f + 0.26f * k, 0.30f + 0.30f * k};
      const Vec3 c = faceCentre + out * 0.04f +
                     along * ((static_cast<float>(b) + 0.5f) * pitch - 0.5f * faceWidth) +
                     Vec3{0, (static_cast<float>(f) + 0.55f) * kStorey, 0};
      addPanel(m, c, out, std::min(1.5f, pitch - 0.8f), 1.6f, glass);
    }
}

void addBuilding(MeshData& m, uint32_t variant) {
  const BuildingPlan b = buildingPlan(variant);
  const float w = b.width, d = b.depth, h = b.wallHeight();
  const Color dark{0.22f, 0.2f, 0.2f}, glass{0.2f, 0.27f, 0.34f};
  addBox(m, {0, h * 0.5f, 0}, {w, h, d}, b.wall);
  addBox(m, {0, 0.3f, 0}, {w + 0.16f, 0.6f, d + 0.16f}, b.trim);  // plinth
  // The facades: the front (+Z) and back along X, the sides along Z.
  const struct {
    Vec3 out;
    float width, half;
  } faces[] = {{{0, 0, 1}, w, d * 0.5f},
               {{0, 0, -1}, w, d * 0.5f},
               {{1, 0, 0}, d, w * 0.5f},
               {{-1, 0, 0}, d, w * 0.5f}};
  for (int i = 0; i < 4; ++i) {
    const Vec3 centre = faces[i].out * faces[i].half;
    const bool front = i == 0;
    const int first = front && b.style != BuildingPlan::House ? 1 : 0;
    if (i != 1) {
      addWindows(m, centre, faces[i].out, faces[i].width - 1.0f, first, b.floors, variant * 4 + i);
      continue;
    }
    // The back, which the street mostly does not see: one band of glass per floor.
    for (int f = 0; f < b.floors; ++f)
      addPanel(
          m, centre + faces[i].out * 0.04f + Vec3{0, (static_cast<float>(f) + 0.55f) * kStorey, 0},
          faces[i].out, faces[i].width - 2.0f, 1.5f, {0.2f, 0.26f, 0.34f});
  }
  const Vec3 front{0, 0, d * 0.5f + 0.05f}, out{0, 0, 1};
  switch (b.style) {
    case BuildingPlan::Tower:
      // A glass lobby under a canopy, a band over the ground floor, a parapet, roof works.
      addPanel(m, front + Vec3{0, 1.5f, 0}, out, 4.2f, 2.8f, glass);
      addPanel(m, front + Vec3{0, 1.2f, 0.01f}, out, 1.8f, 2.4f, dark);
      addBox(m, {0, 3.1f, d * 0.5f + 0.9f}, {5.2f, 0.25f, 1.8f}, b.accent);
      addBox(m, {0, kStorey, 0}, {w + 0.3f, 0.35f, d + 0.3f}, b.trim);
      break;
    case BuildingPlan::Shops: {
      // Shop windows with a striped awning across the front, a door in the middle.
      const int shops = std::max(2, static_cast<int>(w / 4.5f));
      const float pitch = w / static_cast<float>(shops);
      for (int k = 0; k < shops; ++k) {
        const float x = (static_cast<float>(k) + 0.5f) * pitch - 0.5f * w;
        addPanel(m, front + Vec3{x, 1.45f, 0}, out, pitch - 1.0f, 2.1f, glass);
        const Color stripe = k % 2 ? b.accent : Color{0.94f, 0.93f, 0.9f};
        addBox(m, {x, 2.85f, d * 0.5f + 0.6f}, {pitch - 0.3f, 0.12f, 1.3f}, stripe,
               Quat::euler(-14, 0, 0));
      }
      addPanel(m, front + Vec3{0, 1.15f, 0.01f}, out, 1.2f, 2.3f, dark);
      addBox(m, {0, kStorey, 0}, {w + 0.3f, 0.3f, d + 0.3f}, b.trim);
      break;
    }
    case BuildingPlan::House: {
      // A door under a little porch roof, then a gable roof over the whole house.
      addPanel(m, front + Vec3{0, 1.1f, 0}, out, 1.1f, 2.2f, b.accent);
      addBox(m, {0, 2.5f, d * 0.5f + 0.55f}, {2.2f, 0.15f, 1.1f}, b.roof, Quat::euler(-12, 0, 0));
      const float ridge = b.roofHeight(), eave = 0.4f, hw = 0.5f * w + eave, hd = 0.5f * d + eave;
      const Vec3 l0{-hw, h, -hd}, l1{-hw, h, hd}, r0{hw, h, -hd}, r1{hw, h, hd};
      const Vec3 top0{0, h + ridge, -hd}, top1{0, h + ridge, hd};
      addQuad(m, l0, l1, top1, top0, b.roof);
      addQuad(m, r1, r0, top0, top1, b.roof);
      addTriangle(m, {-0.5f * w, h, 0.5f * d}, {0.5f * w, h, 0.5f * d},
                  {0, h + ridge - 0.3f, 0.5f * d}, b.wall);
      addTriangle(m, {0.5f * w, h, -0.5f * d}, {-0.5f * w, h, -0.5f * d},
                  {0, h + ridge - 0.3f, -0.5f * d}, b.wall);
      return;
    }
  }
  // Flat roofs: a parapet round the edge and what stands on top.
  const float p = 0.3f, ph = 0.7f;
  addBox(m, {0, h + ph * 0.5f, 0.5f * d - 0.5f * p}, {w, ph, p}, b.trim);
  addBox(m, {0, h + ph * 0.5f, -0.5f * d + 0.5f * p}, {w, ph, p}, b.trim);
  addBox(m, {0.5f * w - 0.5f * p, h + ph * 0.5f, 0}, {p, ph, d - 2 * p}, b.trim);
  addBox(m, {-0.5f * w + 0.5f * p, h + ph * 0.5f, 0}, {p, ph, d - 2 * p}, b.trim);
  addBox(m, {0, h + 0.05f, 0}, {w - 2 * p, 0.1f, d - 2 * p}, b.roof);
  if (b.style == BuildingPlan::Tower) {
    addBox(m, {-0.2f * w, h + 1.3f, -0.15f * d}, {3.2f, 2.6f, 3.0f}, b.trim);
    addCylinder(m, {0.22f * w, h + 2.2f, 0.1f * d}, 1.1f, 2.0f, {0.55f, 0.42f, 0.3f}, 8);
    addCylinder(m, {0.22f * w, h + 0.6f, 0.1f * d}, 0.15f, 1.2f, dark, 4);
  } else {
    addBox(m, {0.25f * w, h + 0.7f, -0.2f * d}, {2.0f, 1.4f, 1.6f}, {0.7f, 0.72f, 0.74f});
  }
}

// A street lamp in its own frame: its arm reaches towards +Z (over the road).
void addStreetLamp(MeshData& m) {
  const Color metal{0.34f, 0.36f, 0.4f}, light{1.0f, 0.95f, 0.78f};
  // Square sections: a street of lamps is many, and at this size round ones read the same.
  addBox(m, {0, 0.3f, 0}, {0.32f, 0.6f, 0.32f}, shade(metal, 0.8f));
  addBox(m, {0, 3.3f, 0}, {0.16f, 6.6f, 0.16f}, metal);
  addBox(m, {0, 6.5f, 0.8f}, {0.1f, 0.1f, 1.7f}, metal);
  addBox(m, {0, 6.4f, 1.6f}, {0.34f, 0.14f, 0.7f}, metal);
  addQuad(m, {-0.13f, 6.32f, 1.32f}, {0.13f, 6.32f, 1.32f}, {0.13f, 6.32f, 1.88f},
          {-0.13f, 6.32f, 1.88f}, light);
}

}  // namespace

Vec3 buildingSize(uint32_t variant) {
  const BuildingPlan b = buildingPlan(variant);
  return {b.width, b.wallHeight(), b.depth};
}

PropSolid propSolid(SceneryKind kind, uint32_t variant) {
  switch (kind) {
    case SceneryKind::Building: {
      const Vec3 size = buildingSize(variant);
      return {SolidShape::Box, {0, size.y * 0.5f, 0}, size};
    }
    case SceneryKind::Rock:
      // Inside the rounded rock, so a wheel that climbs its flank is not stopped in mid-air.
      return {SolidShape::Box, {0, 0.45f, 0}, {2.4f, 1.5f, 1.9f}};
    case SceneryKind::Tree:
      return {SolidShape::Cylinder, {0, 2.5f, 0}, {0.35f, 5.0f, 0}};
    case SceneryKind::PineTree:
      // The lowest boughs reach the height of a cab: a wider post than the trunk alone.
      return {SolidShape::Cylinder, {0, 3.0f, 0}, {0.6f, 6.0f, 0}};
    case SceneryKind::Cactus:
      return {SolidShape::Cylinder, {0, 1.5f, 0}, {0.5f, 3.0f, 0}};
    case SceneryKind::Bush:
      break;
  }
  return {};
}

std::vector<SceneryCollider> sceneryColliders(const std::vector<PropSpawn>& props) {
  std::vector<SceneryCollider> out;
  for (const PropSpawn& p : props) {
    const PropSolid solid = propSolid(p.kind, p.variant);
    if (solid.shape == SolidShape::None) continue;
    const engine::Quat yaw = engine::Quat::euler(0, p.yawDeg, 0);
    out.push_back(
        {solid.shape, p.position + yaw * (solid.center * p.scale), solid.size * p.scale, p.yawDeg});
  }
  return out;
}

MeshData buildPropMesh(SceneryKind kind, uint32_t variant, bool snowy, Color stoneColor) {
  MeshData m;
  Color bark{0.42f, 0.29f, 0.18f}, leaf{0.27f, 0.52f, 0.22f}, snow{0.94f, 0.96f, 1.0f};
  float k = 0.9f + 0.2f * static_cast<float>(variant % 5) / 4.0f;
  // Turned copies of one shape would repeat exactly: each variant leans and sizes its parts.
  const float a = static_cast<float>(variant % 4), b = static_cast<float>(variant % 3);
  switch (kind) {
    case SceneryKind::Tree: {
      // A trunk under a crown of three lumps, greener or yellower by variant.
      const Color crown = shade(variant % 3 == 2 ? Color{0.42f, 0.55f, 0.2f} : leaf, k);
      addCylinder(m, {0, 1.3f, 0}, 0.25f, 2.6f, bark, 6);
      addSphere(m, {0, 3.3f, 0}, {1.7f, 1.4f, 1.7f}, crown, 3, 7);
      addSphere(m, {0.7f - 0.3f * a, 4.1f, 0.4f}, {1.0f, 0.8f, 1.0f}, shade(crown, 1.08f), 3, 6);
      addSphere(m, {-0.8f, 3.0f + 0.2f * b, -0.5f}, {0.9f, 0.8f, 0.9f}, shade(crown, 0.92f), 3, 6);
      break;
    }
    case SceneryKind::Cactus: {
      // A saguaro: its arms (one, two or none) branch at heights of their own.
      Color green = shade({0.33f, 0.55f, 0.3f}, k);
      addCylinder(m, {0, 1.5f, 0}, 0.35f, 3.0f, green, 8);
      addSphere(m, {0, 3.0f, 0}, {0.35f, 0.3f, 0.35f}, green, 2, 8);
      const bool right = variant % 3 != 1, left = variant % 3 != 0;
      if (right) {
        const float y = 1.1f + 0.2f * a;
        addCylinder(m, {0.6f, y, 0}, 0.2f, 0.9f, green, 6, engine::Quat::euler(0, 0, 90));
        addCylinder(m, {1.0f, y + 0.6f, 0}, 0.2f, 1.2f, green, 6);
        addSphere(m, {1.0f, y + 1.2f, 0}, {0.2f, 0.16f, 0.2f}, green, 2, 6);
      }
      if (left) {
        const float y = 1.6f + 0.15f * b;
        addCylinder(m, {-0.55f, y, 0}, 0.18f, 0.8f, green, 6, engine::Quat::euler(0, 0, 90));
        addCylinder(m, {-0.9f, y + 0.4f, 0}, 0.18f, 0.9f, green, 6);
        addSphere(m, {-0.9f, y + 0.85f, 0}, {0.18f, 0.14f, 0.18f}, green, 2, 6);
      }
      if (variant % 4 == 0)
        addSphere(m, {0, 3.28f, 0}, {0.14f, 0.1f, 0.14f}, {0.92f, 0.4f, 0.5f}, 2, 6);
      break;
    }
    case SceneryKind::Building:
      addBuilding(m, variant);
      break;
    case SceneryKind::PineTree: {
      // Three or four tiers, slimmer or fuller by variant; under snow each tier carries a cap.
      Color needles = shade({0.16f, 0.36f, 0.22f}, k);
      const int tiers = 3 + static_cast<int>(variant % 2);
      const float slim = 0.85f + 0.1f * b;
      addCylinder(m, {0, 0.8f, 0}, 0.25f, 1.6f, bark, 6);
      const float top = 6.1f;
      for (int t = 0; t < tiers; ++t) {
        const float f = static_cast<float>(t) / static_cast<float>(tiers);
        const float base = 1.2f + f * (top - 2.4f), height = 2.8f - 0.5f * f;
        const float radius = (2.0f - 1.1f * f) * slim;
        const bool last = t == tiers - 1;
        addCone(m, {0, base, 0}, radius, last ? top - base : height, needles, 8);
        if (snowy && !last)
          addCone(m, {0, base + 0.55f * height, 0}, radius * 0.5f, 0.45f * height, snow, 8);
        if (snowy && last)
          addCone(m, {0, base + 0.5f * (top - base), 0}, radius * 0.55f, 0.5f * (top - base), snow,
                  8);
      }
      break;
    }
    case SceneryKind::Rock: {
      // A boulder leaning on a smaller one, in two shades of stone.
      const Color stone = shade(stoneColor, k);
      const engine::Quat tilt = engine::Quat::euler(6 * a - 9, 0, 5 * b - 5);
      addSphere(m, {0, 0.5f, 0}, {1.5f, 1.0f, 1.2f}, stone, 3, 6, tilt);
      addSphere(m, {0.9f, 0.3f, -0.5f + 0.3f * b}, {0.75f, 0.6f, 0.65f}, shade(stone, 0.88f), 2, 5);
      if (snowy) addSphere(m, {0, 1.25f, 0}, {1.0f, 0.35f, 0.8f}, snow, 2, 6);
      break;
    }
    case SceneryKind::Bush: {
      // Scrub takes on some of the ground's stone colour: dry and olive in the desert.
      const Color leafy{0.35f, 0.5f, 0.24f};
      const Color green = shade(
          {engine::lerp(leafy.r, stoneColor.r, 0.45f), engine::lerp(leafy.g, stoneColor.g, 0.45f),
           engine::lerp(leafy.b, stoneColor.b, 0.45f)},
          k);
      addSphere(m, {0, 0.5f, 0}, {1.0f, 0.7f, 1.0f}, green, 3, 6);
      addSphere(m, {0.55f, 0.35f, 0.3f - 0.2f * b}, {0.6f, 0.5f, 0.6f}, shade(green, 1.1f), 2, 5);
      break;
    }
  }
  return m;
}

MeshData buildStreetLamps(const LevelData& level, const ThemeLook& theme, const RoadSpline& road) {
  MeshData m;
  const float spacing = theme.streetLampSpacing;
  if (spacing <= 0 || level.isOffroadLevel) return m;
  MeshData lamp;
  addStreetLamp(lamp);
  const float lateral = level.roadWidth * 0.5f + kKerbWidth + 0.6f;
  for (float side : {-1.0f, 1.0f}) {
    // Staggered: one side's lamps stand halfway between the other's.
    for (float s = side < 0 ? 0.5f * spacing : spacing; s < road.length(); s += spacing) {
      // Not in the first metres of the opening shot, where a post would stand by the HUD's
      // corner buttons.
      if (s > level.spawnDistance - 15 && s < level.spawnDistance + 30) continue;
      const RoadSample rs = road.at(s);
      const Vec3 foot = rs.position + rs.right * (side * lateral) + Vec3{0, kKerbHeight, 0};
      if (nearAnyZone(level, foot, 1.0f)) continue;
      const Vec3 towardRoad = rs.right * -side;
      const float yaw = std::atan2(towardRoad.x, towardRoad.z) * engine::kRad2Deg;
      appendMesh(m, lamp, foot, engine::Quat::euler(0, yaw, 0));
    }
  }
  return m;
}

MeshData buildSceneryMesh(const std::vector<PropSpawn>& props, bool snowy, Color stone) {
  MeshData m;
  // Props repeat: build each (kind, variant) once.
  std::vector<std::pair<uint64_t, MeshData>> built;
  for (const PropSpawn& p : props) {
    uint64_t key = (static_cast<uint64_t>(p.kind) << 32) | p.variant;
    auto it =
        std::find_if(built.begin(), built.end(), [key](const auto& b) { return b.first == key; });
    if (it == built.end()) {
      built.emplace_back(key, buildPropMesh(p.kind, p.variant, snowy, stone));
      it = built.end() - 1;
    }
    appendMesh(m, it->second, p.position, engine::Quat::euler(0, p.yawDeg, 0),
               Vec3::one() * p.scale);
  }
  return m;
}

}  // namespace content
