#include "game/content/geometry/road_builder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "game/content/geometry/level_seed.h"
#include "game/content/geometry/mesh_primitives.h"
#include "game/content/geometry/road_index.h"

namespace content {

using engine::Color;
using engine::MeshData;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kLineWidth = 0.18f, kLineLift = 0.015f;
constexpr float kDash = kRenderSpacing;  // dash and gap length of the centre line

// One rail point of a cross-section: lateral offset from the centre and height above the road.
struct Rail {
  float offset, lift;
};

// A strip between two rails along the road. `paint` picks the colour of each segment (or
// skips it); rails are given left to right so the strip faces up. Neighbouring segments of one
// colour share their vertices.
void addStrip(MeshData& m, const std::vector<RoadSample>& samples, Rail left, Rail right,
              const std::function<std::optional<Color>(float s)>& paint, float uvScale) {
  auto at = [](const RoadSample& s, Rail r) {
    return s.position + s.right * r.offset + Vec3{0, r.lift, 0};
  };
  bool upright = std::fabs(left.offset - right.offset) < 1e-3f;
  std::optional<Color> open;  // colour of the run whose last pair of vertices ends the mesh
  auto pushPair = [&](const RoadSample& s, Color c, Vec3 n) {
    float v = s.distance / uvScale;
    m.positions.insert(m.positions.end(), {at(s, left), at(s, right)});
    m.normals.insert(m.normals.end(), {n, n});
    m.uvs.insert(m.uvs.end(), {Vec2{0, v}, Vec2{1, v}});
    m.colors.insert(m.colors.end(), {c, c});
  };
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    const RoadSample& a = samples[i];
    const RoadSample& b = samples[i + 1];
    auto color = paint(0.5f * (a.distance + b.distance));
    if (!color) {
      open.reset();
      continue;
    }
    if (upright) {  // a kerb face: shade it flat
      addQuad(m, at(a, left), at(b, left), at(b, right), at(a, right), *color);
      continue;
    }
    if (!(open && *open == *color)) pushPair(a, *color, a.up);
    pushPair(b, *color, b.up);
    open = color;
    auto l1 = static_cast<uint32_t>(m.positions.size() - 2), r1 = l1 + 1;
    uint32_t l0 = l1 - 2, r0 = l1 - 1;
    m.indices.insert(m.indices.end(), {l0, l1, r1, l0, r1, r0});
  }
}

auto solid(Color c) {
  return [c](float) { return std::optional<Color>(c); };
}

float shoulderEdge(bool paved, float width) {
  return width * 0.5f + (paved ? kKerbWidth : 0.0f) + kShoulder;
}

}  // namespace

RoadMeshes buildRoad(const LevelData& level, const ThemeLook& theme, const RoadSpline& road) {
  RoadMeshes out;
  const float half = level.roadWidth * 0.5f;
  const bool paved = !level.isOffroadLevel;
  std::vector<RoadSample> samples = road.sample(kRenderSpacing);
  MeshData& m = out.render;

  addStrip(m, samples, {-half, 0}, {half, 0}, solid(theme.roadColor), level.roadWidth);
  if (paved) {
    float e = half - 0.35f;
    addStrip(m, samples, {-e - kLineWidth, kLineLift}, {-e, kLineLift}, solid(theme.lineColor), 1);
    addStrip(m, samples, {e, kLineLift}, {e + kLineWidth, kLineLift}, solid(theme.lineColor), 1);
    // The dashes divide the carriageways at the centre.
    Color line = theme.lineColor;
    addStrip(
        m, samples, {-kLineWidth * 0.5f, kLineLift}, {kLineWidth * 0.5f, kLineLift},
        [line](float s) {
          return std::fmod(s, 2 * kDash) < kDash ? std::optional<Color>(line) : std::nullopt;
        },
        1);
    // Kerbs alternate the theme's kerb colour with white; inner faces close the step.
    Color kerb = theme.kerbColor;
    auto kerbPaint = [kerb](float s) {
      return std::optional<Color>(std::fmod(s, 2 * kDash) < kDash ? kerb : Color::white());
    };
    for (float side : {-1.0f, 1.0f}) {
      Rail inner{side * half, 0}, innerTop{side * half, kKerbHeight};
      Rail outer{side * (half + kKerbWidth), kKerbHeight};
      if (side < 0) {
        addStrip(m, samples, outer, innerTop, kerbPaint, 1);
        addStrip(m, samples, innerTop, inner, kerbPaint, 1);  // faces the road (+X side)
      } else {
        addStrip(m, samples, innerTop, outer, kerbPaint, 1);
        addStrip(m, samples, inner, innerTop, kerbPaint, 1);
      }
    }
  }
  float from = half + (paved ? kKerbWidth : 0.0f), to = shoulderEdge(paved, level.roadWidth);
  float fromLift = paved ? kKerbHeight : 0.0f;
  if (paved && theme.pavementColor.a > 0) {
    // A pavement at kerb height, its slabs a little lighter and darker by turns; the embankment
    // begins at its outer edge.
    Color slab = theme.pavementColor, joint = shade(slab, 0.92f);
    auto slabs = [slab, joint](float s) {
      return std::optional<Color>(std::fmod(s, 2 * kDash) < kDash ? slab : joint);
    };
    addStrip(m, samples, {-to, kKerbHeight}, {-from, kKerbHeight}, slabs, 1);
    addStrip(m, samples, {from, kKerbHeight}, {to, kKerbHeight}, slabs, 1);
  } else {
    addStrip(m, samples, {-to, -0.05f}, {-from, fromLift}, solid(theme.shoulderColor), 1);
    addStrip(m, samples, {from, fromLift}, {to, -0.05f}, solid(theme.shoulderColor), 1);
  }

  // Collision: one strip over road and shoulders at the road's height.
  std::vector<RoadSample> coarse = road.sample(kCollisionSpacing);
  addStrip(out.collision, coarse, {-to, 0}, {to, 0}, solid(Color::white()), level.roadWidth);
  return out;
}

Terrain::Terrain(const ThemeLook& theme, uint64_t seed) : relief_(theme.terrainRelief) {
  engine::Random rng(seed ^ 0x7E44A1Full);
  for (float& p : phase_)
    p = rng.range(0.0f, 2 * engine::kPi);
}

float Terrain::height(float x, float z, float roadDistance) const {
  if (relief_ <= 0) return kGroundHeight;
  float t = engine::clamp01((roadDistance - 60.0f) / 90.0f);
  if (t <= 0) return kGroundHeight;
  float ramp = t * t * (3 - 2 * t);
  float wave = 0.5f * std::sin(x / 83.0f + phase_[0]) * std::sin(z / 97.0f + phase_[1]) +
               0.3f * std::sin((x + z) / 41.0f + phase_[2]) +
               0.2f * std::sin((x - 2 * z) / 29.0f + phase_[3]);
  return kGroundHeight + relief_ * ramp * (0.5f + 0.5f * wave);
}

namespace {

struct Bounds {
  float minX, maxX, minZ, maxZ;
};

Bounds groundBounds(const RoadSpline& road) {
  constexpr float kMargin = 330.0f;  // past the fog end, so the ground's edge is never seen
  Bounds b{1e9f, -1e9f, 1e9f, -1e9f};
  for (const RoadSample& s : road.sample(10.0f)) {
    b.minX = std::min(b.minX, s.position.x);
    b.maxX = std::max(b.maxX, s.position.x);
    b.minZ = std::min(b.minZ, s.position.z);
    b.maxZ = std::max(b.maxZ, s.position.z);
  }
  return {b.minX - kMargin, b.maxX + kMargin, b.minZ - kMargin, b.maxZ + kMargin};
}

// A height grid over the bounds with cells no smaller than `minCell` and at most `maxCells`,
// sharing vertices between cells so hills shade smoothly.
void addGrid(MeshData& m, const Bounds& b, float minCell, int maxCells, const Terrain& terrain,
             const RoadIndex& index, const std::vector<FailZone>& zones, Color color, bool tint) {
  float w = b.maxX - b.minX, d = b.maxZ - b.minZ;
  float cell = std::max(minCell, std::sqrt(w * d / static_cast<float>(maxCells)));
  int nx = std::max(1, static_cast<int>(std::ceil(w / cell)));
  int nz = std::max(1, static_cast<int>(std::ceil(d / cell)));
  float cx = w / static_cast<float>(nx), cz = d / static_cast<float>(nz);
  auto first = static_cast<uint32_t>(m.positions.size());
  auto vertex = [&](int i, int j) { return first + static_cast<uint32_t>(j * (nx + 1) + i); };
  std::size_t count = static_cast<std::size_t>((nx + 1) * (nz + 1));
  // Distance to the road per vertex, stamped outward from each road sample: only hills need
  // it, and only up to where the hills reach full height.
  constexpr float kReach = 160.0f;
  std::vector<float> dist(count, kReach);
  if (!terrain.flat()) {
    for (const RoadSample& rs : index.samples()) {
      int i0 = std::max(0, static_cast<int>((rs.position.x - kReach - b.minX) / cx));
      int i1 = std::min(nx, static_cast<int>((rs.position.x + kReach - b.minX) / cx) + 1);
      int j0 = std::max(0, static_cast<int>((rs.position.z - kReach - b.minZ) / cz));
      int j1 = std::min(nz, static_cast<int>((rs.position.z + kReach - b.minZ) / cz) + 1);
      for (int j = j0; j <= j1; ++j) {
        float dz = b.minZ + cz * static_cast<float>(j) - rs.position.z;
        for (int i = i0; i <= i1; ++i) {
          float dx = b.minX + cx * static_cast<float>(i) - rs.position.x;
          float& d = dist[static_cast<std::size_t>(j * (nx + 1) + i)];
          d = std::min(d, std::sqrt(dx * dx + dz * dz));
        }
      }
    }
  }
  // Water and drops lie on level ground: every vertex of a cell that reaches under a fail zone
  // counts as next to the road, where the hills have not begun.
  if (!terrain.flat()) {
    const float margin = 1.5f * std::max(cx, cz);
    for (const FailZone& z : zones) {
      OrientedBox grown = z.box;
      grown.size = grown.size + Vec3{2 * margin, 1e4f, 2 * margin};
      for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
          const Vec3 p{b.minX + cx * static_cast<float>(i), z.box.center.y,
                       b.minZ + cz * static_cast<float>(j)};
          if (grown.contains(p)) dist[static_cast<std::size_t>(j * (nx + 1) + i)] = 0;
        }
    }
  }
  std::vector<float> h(count);
  for (int j = 0; j <= nz; ++j) {
    for (int i = 0; i <= nx; ++i) {
      float x = b.minX + cx * static_cast<float>(i), z = b.minZ + cz * static_cast<float>(j);
      std::size_t k = static_cast<std::size_t>(j * (nx + 1) + i);
      h[k] = terrain.height(x, z, dist[k]);
    }
  }
  auto height = [&](int i, int j) {
    i = std::clamp(i, 0, nx);
    j = std::clamp(j, 0, nz);
    return h[static_cast<std::size_t>(j * (nx + 1) + i)];
  };
  for (int j = 0; j <= nz; ++j) {
    for (int i = 0; i <= nx; ++i) {
      float x = b.minX + cx * static_cast<float>(i), z = b.minZ + cz * static_cast<float>(j);
      Vec3 n = normalize(Vec3{(height(i - 1, j) - height(i + 1, j)) / (2 * cx), 1,
                              (height(i, j - 1) - height(i, j + 1)) / (2 * cz)});
      Color c = color;
      if (tint) {
        // A faint patchwork of shades keeps a flat ground from looking like one plastic sheet.
        float k = 0.94f + 0.06f * static_cast<float>((i * 7 + j * 13) % 5) / 4.0f;
        c = {color.r * k, color.g * k, color.b * k, color.a};
      }
      m.positions.push_back({x, height(i, j), z});
      m.normals.push_back(n);
      m.uvs.push_back({x / 10.0f, z / 10.0f});
      m.colors.push_back(c);
    }
  }
  for (int j = 0; j < nz; ++j) {
    for (int i = 0; i < nx; ++i) {
      // Corners in +Z then +X order face up (see the winding rule in mesh_primitives.h).
      uint32_t a = vertex(i, j), bq = vertex(i, j + 1), c = vertex(i + 1, j + 1),
               dq = vertex(i + 1, j);
      m.indices.insert(m.indices.end(), {a, bq, c, a, c, dq});
    }
  }
}

// Skirts from the shoulder's edge down to the ground on both sides, as indexed strips. On the
// inside of a tight curve the run is cut short so the skirt cannot fold back over itself.
void addSkirts(MeshData& m, const std::vector<RoadSample>& samples, float edge, float lift,
               Color color) {
  for (float side : {-1.0f, 1.0f}) {
    auto first = static_cast<uint32_t>(m.positions.size());
    for (const RoadSample& s : samples) {
      float drop = s.position.y + lift - kGroundHeight;
      float run = std::max(0.5f, drop * 1.5f);
      bool inner = side * s.curvature > 0;
      if (inner && std::fabs(s.curvature) > 1e-4f) {
        run = std::min(run, std::max(0.5f, 0.8f / std::fabs(s.curvature) - edge));
      }
      Vec3 top = s.position + s.right * (side * edge) + Vec3{0, lift, 0};
      Vec3 foot = top + s.right * (side * run);
      foot.y = kGroundHeight;
      // Slope normal: outward and up, perpendicular to the road direction.
      Vec3 n = normalize(s.right * (side * (top.y - foot.y)) + Vec3{0, run, 0});
      m.positions.insert(m.positions.end(), {top, foot});
      m.normals.insert(m.normals.end(), {n, n});
      m.uvs.insert(m.uvs.end(),
                   {engine::Vec2{0, s.distance / 10}, engine::Vec2{1, s.distance / 10}});
      m.colors.insert(m.colors.end(), {color, color});
    }
    for (uint32_t i = 0; i + 1 < samples.size(); ++i) {
      uint32_t t0 = first + 2 * i, f0 = t0 + 1, t1 = t0 + 2, f1 = t0 + 3;
      if (side > 0) {
        m.indices.insert(m.indices.end(), {t0, t1, f1, t0, f1, f0});
      } else {
        m.indices.insert(m.indices.end(), {f0, f1, t1, f0, t1, t0});
      }
    }
  }
}

}  // namespace

GroundMeshes buildGround(const LevelData& level, const ThemeLook& theme, const RoadSpline& road,
                         uint64_t seed) {
  GroundMeshes out;
  Terrain terrain(theme, seed);
  RoadIndex index(road, 8.0f, 24.0f);
  Bounds b = groundBounds(road);
  const bool paved = !level.isOffroadLevel;
  float edge = shoulderEdge(paved, level.roadWidth);
  // The skirt starts where the shoulder ends: 5 cm under the road, or at a pavement's top.
  const float lift = paved && theme.pavementColor.a > 0 ? kKerbHeight : -0.05f;
  addGrid(out.render, b, 16.0f, 2500, terrain, index, level.failZones, theme.groundColor, true);
  addSkirts(out.render, road.sample(kRenderSpacing), edge, lift, theme.groundColor);
  addGrid(out.collision, b, 40.0f, 600, terrain, index, level.failZones, theme.groundColor, false);
  addSkirts(out.collision, road.sample(kCollisionSpacing), edge, lift, theme.groundColor);
  return out;
}

namespace {

// A flat ring between an outer and an inner rectangle of a fail zone's footprint (half sizes),
// `y` up, the outer corners in `outer`, the inner ones in `inner`.
void addFrame(MeshData& m, const OrientedBox& box, Vec3 outerHalf, Vec3 innerHalf, float y,
              Color outer, Color inner) {
  const engine::Quat rot = box.rotation();
  auto at = [&](Vec3 half, float sx, float sz) {
    Vec3 p = box.center + rot * Vec3{sx * half.x, 0, sz * half.z};
    return Vec3{p.x, y, p.z};
  };
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (int k = 0; k < 4; ++k) {
    const float* c0 = corners[k];
    const float* c1 = corners[(k + 1) % 4];
    const Vec3 o0 = at(outerHalf, c0[0], c0[1]), o1 = at(outerHalf, c1[0], c1[1]);
    const Vec3 i0 = at(innerHalf, c0[0], c0[1]), i1 = at(innerHalf, c1[0], c1[1]);
    const auto first = static_cast<uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {o0, o1, i1, i0});
    m.normals.insert(m.normals.end(), 4, Vec3{0, 1, 0});
    m.uvs.insert(m.uvs.end(), 4, engine::Vec2{0, 0});
    m.colors.insert(m.colors.end(), {outer, outer, inner, inner});
    m.indices.insert(m.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }
}

}  // namespace

MeshData buildFailZoneSurfaces(const LevelData& level) {
  MeshData m;
  for (const FailZone& z : level.failZones) {
    const Vec3 half{z.box.size.x * 0.5f, 0, z.box.size.z * 0.5f};
    const float y = kGroundHeight + 0.04f;
    if (z.kind == FailKind::Water) {
      // A pond: a muddy bank, shallows, then deep water in the middle.
      const Color bank(0.45f, 0.38f, 0.26f, 1), shallow(0.30f, 0.62f, 0.74f, 1),
          deep(0.08f, 0.30f, 0.52f, 1);
      addFrame(m, z.box, half + Vec3{2, 0, 2}, half, y - 0.02f, bank, shallow);
      addFrame(m, z.box, half, half * 0.45f, y, shallow, deep);
      const Vec3 core = half * 0.45f;
      addQuad(m, z.box.center + z.box.rotation() * Vec3{-core.x, y - z.box.center.y, -core.z},
              z.box.center + z.box.rotation() * Vec3{-core.x, y - z.box.center.y, core.z},
              z.box.center + z.box.rotation() * Vec3{core.x, y - z.box.center.y, core.z},
              z.box.center + z.box.rotation() * Vec3{core.x, y - z.box.center.y, -core.z}, deep);
    } else {
      // A drop: the ground's broken lip of rocks, then earth fading to black as it falls away.
      const Color earth(0.36f, 0.28f, 0.20f, 1), dark(0.02f, 0.02f, 0.02f, 1);
      addFrame(m, z.box, half, half * 0.55f, y, earth, dark);
      const Vec3 core = half * 0.55f;
      const engine::Quat rot = z.box.rotation();
      auto at = [&](float sx, float sz) {
        Vec3 p = z.box.center + rot * Vec3{sx * core.x, 0, sz * core.z};
        return Vec3{p.x, y, p.z};
      };
      addQuad(m, at(-1, -1), at(-1, 1), at(1, 1), at(1, -1), dark);
      const Color rock(0.42f, 0.38f, 0.34f, 1);
      for (float sx : {-1.0f, 1.0f})
        for (float t = -1; t <= 1.001f; t += 0.2f)
          addBox(m,
                 z.box.center +
                     rot * Vec3{sx * (half.x + 0.4f), 0.3f + y - z.box.center.y, t * half.z},
                 {0.9f, 0.6f + 0.3f * std::fabs(t), 1.6f}, rock, rot);
      for (float sz : {-1.0f, 1.0f})
        for (float t = -0.8f; t <= 0.801f; t += 0.4f)
          addBox(m,
                 z.box.center +
                     rot * Vec3{t * half.x, 0.3f + y - z.box.center.y, sz * (half.z + 0.4f)},
                 {1.6f, 0.6f, 0.9f}, rock, rot);
    }
  }
  return m;
}

MeshData buildFinishGate(float roadWidth, Color accent) {
  MeshData m;
  float x = roadWidth * 0.5f + 1.2f, h = 6.0f;
  for (float side : {-1.0f, 1.0f}) {
    addBox(m, {side * x, h * 0.5f, 0}, {0.5f, h, 0.5f}, accent);
  }
  // Chequered banner: two rows of squares across the gap between the posts.
  float span = 2 * x, sq = 0.6f;
  int n = std::max(2, static_cast<int>(span / sq));
  float step = span / static_cast<float>(n);
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < n; ++i) {
      Color c = (i + row) % 2 ? Color::black() : Color::white();
      float cx = -x + step * (static_cast<float>(i) + 0.5f);
      addBox(m, {cx, h - 0.3f - sq * static_cast<float>(row), 0}, {step, sq, 0.2f}, c);
    }
  }
  return m;
}

MeshData buildFinishMarker(float roadWidth) {
  MeshData m;
  float r = std::max(1.0f, roadWidth * 0.35f);
  addCylinder(m, {0, 4, 0}, r, 8, Color(1.0f, 0.85f, 0.2f, 0.35f), 20);
  return m;
}

MeshData buildWaterfallProp(float height, Color rock) {
  MeshData m;
  Color water{0.55f, 0.78f, 0.95f, 0.75f}, foam{0.92f, 0.96f, 1.0f, 0.9f};
  // The cliff behind the water, then the falling sheet slightly in front of it.
  addBox(m, {0, height * 0.5f, -2.5f}, {14, height, 5}, rock);
  addBox(m, {-5.5f, height * 0.6f, -1.0f}, {3, height * 1.2f, 3}, rock);
  addBox(m, {5.5f, height * 0.55f, -1.0f}, {3, height * 1.1f, 3}, rock);
  addQuad(m, {3, 0.2f, 0.05f}, {3, height, 0.05f}, {-3, height, 0.05f}, {-3, 0.2f, 0.05f}, water);
  // Pool and foam at the foot.
  addCylinder(m, {0, 0.05f, 2.5f}, 4.5f, 0.1f, water, 16);
  addSphere(m, {0, 0.3f, 0.8f}, {3.2f, 0.5f, 1.0f}, foam, 3, 10);
  return m;
}

}  // namespace content
