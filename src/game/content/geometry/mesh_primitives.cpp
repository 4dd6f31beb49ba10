/*
 * Builds solids by appending vertices and triangle indices to a mesh that may already hold other
 * shapes. The curved and boxed shapes place their corners through a local-to-world lambda and pass
 * them to the triangle and quad helpers, which number indices from the vertex count found on
 * entry. Flat helpers derive the normal from the corner order, so that order decides both the
 * facing and the shading.
 */
#include "game/content/geometry/mesh_primitives.h"

#include <algorithm>
#include <cmath>

namespace content {

using engine::Vec2;

namespace {

void pushVertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv, Color c) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  m.colors.push_back(c);
}

// Grows the arrays geometrically: exact reserves on every append would copy each time.
void reserveMore(MeshData& m, std::size_t vertices, std::size_t indices) {
  auto grow = [](auto& v, std::size_t extra) {
    // With capacity 100, 90 used and 20 more wanted, this reserves 200 rather than 110, leaving
    // room for later appends.
    if (v.size() + extra > v.capacity()) v.reserve(std::max(v.size() + extra, 2 * v.capacity()));
  };
  grow(m.positions, vertices);
  grow(m.normals, vertices);
  grow(m.uvs, vertices);
  grow(m.colors, vertices);
  grow(m.indices, indices);
}

// Index of the next vertex to be added; read it before pushing a shape's vertices, or its indices
// point past them.
auto base(const MeshData& m) {
  return static_cast<uint32_t>(m.positions.size());
}

void pushTriangleIndices(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

}  // namespace

// The result is not clamped, so a `k` above 1 can push a channel over 1.
Color shade(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

void addTriangle(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Color color) {
  Vec3 n = normalize(cross(b - a, c - a));
  uint32_t i = base(m);
  pushVertex(m, a, n, {0, 0}, color);
  pushVertex(m, b, n, {1, 0}, color);
  pushVertex(m, c, n, {1, 1}, color);
  pushTriangleIndices(m, i, i + 1, i + 2);
}

void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color) {
  // Summing both triangles' cross products gives a bent quad one normal between the two, weighted
  // towards the larger triangle.
  Vec3 n = normalize(cross(b - a, c - a) + cross(c - a, d - a));
  uint32_t i = base(m);
  pushVertex(m, a, n, {0, 0}, color);
  pushVertex(m, b, n, {1, 0}, color);
  pushVertex(m, c, n, {1, 1}, color);
  pushVertex(m, d, n, {0, 1}, color);
  pushTriangleIndices(m, i, i + 1, i + 2);
  pushTriangleIndices(m, i, i + 2, i + 3);
}

void addSmoothQuad(MeshData& m, const Vec3 (&p)[4], const Vec3 (&n)[4], const Vec2 (&uv)[4],
                   Color color) {
  uint32_t i = base(m);
  for (int k = 0; k < 4; ++k)
    pushVertex(m, p[k], n[k], uv[k], color);
  pushTriangleIndices(m, i, i + 1, i + 2);
  pushTriangleIndices(m, i, i + 2, i + 3);
}

void addBox(MeshData& m, Vec3 center, Vec3 size, Color color, Quat rot) {
  Vec3 h = size * 0.5f;
  // Per face: outward axis n and in-face axes u, v with cross(u, v) = n.
  struct Face {
    Vec3 n, u, v;
  };
  static constexpr Face kFaces[6] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const Face& f : kFaces) {
    // For size {2, 4, 6} the +X face has c = {1, 0, 0}, u = {0, 2, 0} and v = {0, 0, 3}, so its
    // first corner is {1, -2, -3}. Going along u before v makes the quad face along n.
    Vec3 c = scale(f.n, h), u = scale(f.u, h), v = scale(f.v, h);
    auto at = [&](Vec3 local) { return center + rot * local; };
    addQuad(m, at(c - u - v), at(c + u - v), at(c + u + v), at(c - u + v), color);
  }
}

void addCylinder(MeshData& m, Vec3 center, float radius, float height, Color color, int segments,
                 Quat rot) {
  // Fewer than three segments would enclose no volume, and zero would divide by zero in the angle.
  segments = std::clamp(segments, 3, 64);
  float hh = height * 0.5f;
  auto ring = [&](int i) {
    float a = 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
    return Vec3{std::cos(a), 0, std::sin(a)};
  };
  auto at = [&](Vec3 local) { return center + rot * local; };
  for (int i = 0; i < segments; ++i) {
    // The last segment ends at a full turn with its own vertices, so u reaches 1 there instead of
    // running back to 0 across the seam.
    Vec3 r0 = ring(i), r1 = ring(i + 1);
    float u0 = static_cast<float>(i) / static_cast<float>(segments);
    float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
    Vec3 p[4] = {at(r0 * radius + Vec3{0, -hh, 0}), at(r0 * radius + Vec3{0, hh, 0}),
                 at(r1 * radius + Vec3{0, hh, 0}), at(r1 * radius + Vec3{0, -hh, 0})};
    Vec3 n[4] = {rot * r0, rot * r0, rot * r1, rot * r1};
    Vec2 uv[4] = {{u0, 0}, {u0, 1}, {u1, 1}, {u1, 0}};
    addSmoothQuad(m, p, n, uv, color);
    Vec3 top{0, hh, 0}, bottom{0, -hh, 0};
    // The caps have their own vertices with flat normals, keeping the rim a hard edge. The rim
    // points are swapped between top and bottom so that each cap faces outward.
    addTriangle(m, at(top), at(top + r1 * radius), at(top + r0 * radius), color);
    addTriangle(m, at(bottom), at(bottom + r0 * radius), at(bottom + r1 * radius), color);
  }
}

void addCone(MeshData& m, Vec3 baseCenter, float radius, float height, Color color, int segments,
             Quat rot) {
  segments = std::clamp(segments, 3, 64);
  auto at = [&](Vec3 local) { return baseCenter + rot * local; };
  Vec3 apex{0, height, 0};
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = 2 * engine::kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    Vec3 p0{std::cos(a0) * radius, 0, std::sin(a0) * radius};
    Vec3 p1{std::cos(a1) * radius, 0, std::sin(a1) * radius};
    // Going up to the apex before moving round makes the side face outward; the base triangle
    // keeps p0 before p1 to face down.
    addTriangle(m, at(p0), at(apex), at(p1), color);
    addTriangle(m, at({}), at(p0), at(p1), color);
  }
}

void addSphere(MeshData& m, Vec3 center, Vec3 radii, Color color, int rings, int segments,
               Quat rot) {
  // Two rings are the least that give each pole its own band: with one, the south pole branch
  // below would take it and leave the north half open.
  rings = std::clamp(rings, 2, 32);
  segments = std::clamp(segments, 3, 64);
  auto point = [&](int ring, int seg) {
    // Latitude runs from -90 to +90 degrees: with 4 rings, ring 1 lies at -45 and ring 2 on the
    // equator.
    float lat =
        -engine::kPi * 0.5f + engine::kPi * static_cast<float>(ring) / static_cast<float>(rings);
    float lon = 2 * engine::kPi * static_cast<float>(seg) / static_cast<float>(segments);
    Vec3 unit{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
    return center + rot * scale(unit, radii);
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      Vec3 a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1), d = point(r, s + 1);
      // Same winding as the cylinder side: up the meridian first, then along the parallel.
      if (r == 0) {
        addTriangle(m, a, b, c, color);  // a == d at the south pole
      } else if (r == rings - 1) {
        addTriangle(m, a, b, d, color);  // b == c at the north pole
      } else {
        addQuad(m, a, b, c, d, color);
      }
    }
  }
}

void appendMesh(MeshData& dst, const MeshData& src, Vec3 offset, Quat rot, Vec3 scl) {
  // Taken before anything is appended, as the copied indices are shifted by it. `src` must be a
  // different mesh from `dst`, since a vector cannot insert its own range.
  uint32_t first = base(dst);
  std::size_t n = src.positions.size();
  reserveMore(dst, n, src.indices.size());
  // A uniform scale keeps normals unit: turning them is enough.
  bool uniform = scl.x == scl.y && scl.y == scl.z;
  // Under uneven scale normals need the inverse factors to stay perpendicular. With scale {2, 1,
  // 1}, a 45 degree normal {0.71, 0.71, 0} becomes {0.45, 0.89, 0}, which still meets the
  // stretched slope {2, -1, 0} at a right angle.
  Vec3 inv{1 / scl.x, 1 / scl.y, 1 / scl.z};
  for (std::size_t i = 0; i < n; ++i) {
    dst.positions.push_back(offset + rot * scale(src.positions[i], scl));
    Vec3 nrm = i < src.normals.size() ? src.normals[i] : Vec3::up();
    dst.normals.push_back(uniform ? rot * nrm : normalize(rot * scale(nrm, inv)));
  }
  if (src.uvs.size() == n) {
    dst.uvs.insert(dst.uvs.end(), src.uvs.begin(), src.uvs.end());
  } else {
    // Missing or mismatched UVs are replaced by default ones, so the array stays in step with the
    // positions.
    dst.uvs.resize(dst.uvs.size() + n);
  }
  if (src.colors.size() == n) {
    dst.colors.insert(dst.colors.end(), src.colors.begin(), src.colors.end());
  } else {
    dst.colors.resize(dst.colors.size() + n, Color::white());
  }
  for (uint32_t idx : src.indices) {
    // When `dst` already held 24 vertices, source index 2 becomes 26.
    if (idx < n) dst.indices.push_back(first + idx);
  }
}

std::size_t triangleCount(const MeshData& m) {
  return m.indices.size() / 3;
}

}  // namespace content
