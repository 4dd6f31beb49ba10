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

float footprint(SceneryKind kind) {
  switch (kind) {
    case SceneryKind::Tree:
      return 1.9f;
    case SceneryKind::Cactus:
      return 0.9f;
    case SceneryKind::Building:
      return 9.0f;
    case SceneryKind::PineTree:
      return 2.0f;
    case SceneryKind::Rock:
      return 1.6f;
    case SceneryKind::Bush:
      return 1.0f;
  }
  return 1.0f;
}

Color shade(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

// The stretch of road the driving camera shows at the start, and how far props keep from it there.
constexpr float kOpeningBehind = 10, kOpeningAhead = 90, kOpeningClear = 28;

bool nearAnyZone(const LevelData& level, Vec3 p, float radius) {
  for (const FailZone& z : level.failZones) {
    OrientedBox grown = z.box;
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
  engine::Random rng(seed ^ 0x5E1D3ull);
  float half = level.roadWidth * 0.5f;
  for (float side : {-1.0f, 1.0f}) {
    float s = rng.range(0.0f, 2.0f);
    while (s < road.length()) {
      RoadSample rs = road.at(s);
      bool clearOfStart = std::fabs(s - level.spawnDistance) > 12.0f;
      if (clearOfStart) {
        Vec3 size{rng.range(0.7f, 1.5f), rng.range(0.5f, 1.0f), rng.range(0.7f, 1.6f)};
        // Inner face from 0.1 m over the edge to 0.6 m beyond it.
        float lateral = half + size.x * 0.5f - 0.1f + rng.range(0.0f, 0.7f);
        Vec3 c = rs.position + rs.right * (side * lateral) + Vec3{0, size.y * 0.2f, 0};
        float yaw = std::atan2(rs.tangent.x, rs.tangent.z) * engine::kRad2Deg + rng.range(-20, 20);
        rocks.push_back({c, size, yaw});
      }
      s += rng.range(2.5f, 4.5f);
    }
  }
  return rocks;
}

MeshData buildSideRocksMesh(const std::vector<SideRock>& rocks, Color color) {
  MeshData m;
  for (std::size_t i = 0; i < rocks.size(); ++i) {
    const SideRock& r = rocks[i];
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
  for (const SceneryRule& rule : theme.scenery) {
    int wanted = static_cast<int>(std::lround(rule.density * road.length() / 100.0f));
    for (int n = 0; n < wanted; ++n) {
      for (int attempt = 0; attempt < 6; ++attempt) {
        PropSpawn p;
        p.kind = rule.kind;
        p.scale = rule.scale * rng.range(0.8f, 1.3f);
        p.radius = footprint(rule.kind) * p.scale;
        p.variant = static_cast<uint32_t>(rng.below(kPropVariants));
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
        const bool inOpeningShot = near && near->distance >= level.spawnDistance - kOpeningBehind &&
                                   near->distance < level.spawnDistance + kOpeningAhead;
        if (inOpeningShot && dist < edge + kOpeningClear + p.radius) continue;
        bool crowded = false;
        for (const PropSpawn& q : props) {
          float dx = q.position.x - pos.x, dz = q.position.z - pos.z;
          crowded = crowded || dx * dx + dz * dz < (q.radius + p.radius) * (q.radius + p.radius);
        }
        if (crowded) continue;
        p.position = {pos.x, terrain.height(pos.x, pos.z, dist), pos.z};
        props.push_back(p);
        break;
      }
    }
  }
  return props;
}

Vec3 buildingSize(uint32_t variant) {
  const int floors = 3 + static_cast<int>(variant % 7);
  return {10 + static_cast<float>(variant % 3) * 3, static_cast<float>(floors) * 3.2f,
          10 + static_cast<float>(variant % 2) * 4};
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

MeshData buildPropMesh(SceneryKind kind, uint32_t variant, bool snowy) {
  MeshData m;
  Color bark{0.42f, 0.29f, 0.18f}, leaf{0.27f, 0.52f, 0.22f}, snow{0.94f, 0.96f, 1.0f};
  float k = 0.9f + 0.2f * static_cast<float>(variant % 5) / 4.0f;
  switch (kind) {
    case SceneryKind::Tree:
      addCylinder(m, {0, 1.25f, 0}, 0.25f, 2.5f, bark, 6);
      addSphere(m, {0, 3.4f, 0}, {1.8f, 1.5f, 1.8f}, shade(leaf, k), 3, 7);
      break;
    case SceneryKind::Cactus: {
      Color green = shade({0.33f, 0.55f, 0.3f}, k);
      addCylinder(m, {0, 1.5f, 0}, 0.35f, 3.0f, green, 8);
      addCylinder(m, {0.6f, 1.4f, 0}, 0.2f, 0.9f, green, 6, engine::Quat::euler(0, 0, 90));
      addCylinder(m, {1.0f, 2.0f, 0}, 0.2f, 1.2f, green, 6);
      addCylinder(m, {-0.55f, 1.9f, 0}, 0.18f, 0.8f, green, 6, engine::Quat::euler(0, 0, 90));
      addCylinder(m, {-0.9f, 2.3f, 0}, 0.18f, 0.9f, green, 6);
      break;
    }
    case SceneryKind::Building: {
      const Vec3 size = buildingSize(variant);
      const float w = size.x, h = size.y, d = size.z;
      const int floors = static_cast<int>(std::lround(h / 3.2f));
      Color wall = shade({0.62f, 0.6f, 0.58f}, k), glass{0.18f, 0.24f, 0.32f};
      addBox(m, {0, h * 0.5f, 0}, {w, h, d}, wall);
      addBox(m, {0, h + 0.4f, 0}, {w * 0.5f, 0.8f, d * 0.5f}, shade(wall, 0.8f));
      for (int f = 0; f < floors; ++f) {
        float y = 1.8f + static_cast<float>(f) * 3.2f;
        addBox(m, {0, y, 0}, {w + 0.1f, 1.2f, d + 0.1f}, glass);
      }
      break;
    }
    case SceneryKind::PineTree: {
      Color needles = shade({0.16f, 0.36f, 0.22f}, k);
      addCylinder(m, {0, 0.8f, 0}, 0.25f, 1.6f, bark, 6);
      addCone(m, {0, 1.2f, 0}, 2.0f, 2.8f, needles, 8);
      addCone(m, {0, 2.6f, 0}, 1.6f, 2.4f, needles, 8);
      addCone(m, {0, 3.9f, 0}, 1.1f, 2.2f, snowy ? snow : needles, 8);
      break;
    }
    case SceneryKind::Rock:
      addSphere(m, {0, 0.5f, 0}, {1.5f, 1.0f, 1.2f}, shade({0.5f, 0.48f, 0.45f}, k), 3, 6);
      if (snowy) addSphere(m, {0, 1.25f, 0}, {1.0f, 0.35f, 0.8f}, snow, 2, 6);
      break;
    case SceneryKind::Bush:
      addSphere(m, {0, 0.5f, 0}, {1.0f, 0.7f, 1.0f}, shade({0.35f, 0.5f, 0.24f}, k), 3, 6);
      break;
  }
  return m;
}

MeshData buildSceneryMesh(const std::vector<PropSpawn>& props, bool snowy) {
  MeshData m;
  // Props repeat: build each (kind, variant) once.
  std::vector<std::pair<uint64_t, MeshData>> built;
  for (const PropSpawn& p : props) {
    uint64_t key = (static_cast<uint64_t>(p.kind) << 32) | p.variant;
    auto it =
        std::find_if(built.begin(), built.end(), [key](const auto& b) { return b.first == key; });
    if (it == built.end()) {
      built.emplace_back(key, buildPropMesh(p.kind, p.variant, snowy));
      it = built.end() - 1;
    }
    appendMesh(m, it->second, p.position, engine::Quat::euler(0, p.yawDeg, 0),
               Vec3::one() * p.scale);
  }
  return m;
}

}  // namespace content
