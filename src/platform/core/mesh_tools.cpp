/*
 * Checks triangle meshes, merges them under a transform and derives bounding spheres. The merge
 * reads its source through the indices without bounds checks, so the check has to come first.
 * Positions go through the full matrix, while supplied normals go through the cofactor matrix
 * built at the end. No state is kept between calls.
 */
#include "platform/core/mesh_tools.h"

namespace engine {

std::string meshProblem(const MeshData& mesh) {
  size_t n = mesh.positions.size();
  if (mesh.indices.size() % 3 != 0)
    return "index count " + std::to_string(mesh.indices.size()) + " is not a triangle list";
  if (!mesh.normals.empty() && mesh.normals.size() != n)
    return std::to_string(mesh.normals.size()) + " normals for " + std::to_string(n) + " vertices";
  if (!mesh.uvs.empty() && mesh.uvs.size() != n)
    return std::to_string(mesh.uvs.size()) + " uvs for " + std::to_string(n) + " vertices";
  if (!mesh.colors.empty() && mesh.colors.size() != n)
    return std::to_string(mesh.colors.size()) + " colours for " + std::to_string(n) + " vertices";
  // With 4 vertices, index 3 passes and index 4 is reported. A mesh without indices passes too.
  for (size_t i = 0; i < mesh.indices.size(); ++i)
    if (mesh.indices[i] >= n)
      return "index " + std::to_string(mesh.indices[i]) + " at " + std::to_string(i) +
             " is past the " + std::to_string(n) + " vertices";
  return {};
}

void appendMesh(MeshData& dst, const MeshData& src, const Mat4& transform) {
  float nm[9];
  normalMatrix(transform, nm);
  auto carryNormal = [&](Vec3 v) {
    return normalize(Vec3{nm[0] * v.x + nm[3] * v.y + nm[6] * v.z,
                          nm[1] * v.x + nm[4] * v.y + nm[7] * v.z,
                          nm[2] * v.x + nm[5] * v.y + nm[8] * v.z});
  };
  // Source indices count from zero, so they are shifted past the vertices already there: after 24
  // vertices, index 2 becomes 26. Read before the first push changes the size.
  auto base = static_cast<uint32_t>(dst.positions.size());
  // Grows the four arrays in step; if they start with unequal lengths, they stay misaligned.
  auto push = [&](uint32_t i, Vec3 normal) {
    dst.positions.push_back(transform.transformPoint(src.positions[i]));
    dst.normals.push_back(normal);
    dst.uvs.push_back(src.uvs.empty() ? Vec2{} : src.uvs[i]);
    dst.colors.push_back(src.colors.empty() ? Color::white() : src.colors[i]);
  };
  if (!src.normals.empty()) {
    for (uint32_t i = 0; i < src.positions.size(); ++i)
      push(i, carryNormal(src.normals[i]));
    for (uint32_t idx : src.indices)
      dst.indices.push_back(base + idx);
    return;
  }
  // A shared corner can't hold a normal per face, so a quad of 4 vertices and 6 indices adds 6
  // vertices.
  for (size_t t = 0; t + 2 < src.indices.size(); t += 3) {
    const uint32_t a = src.indices[t], b = src.indices[t + 1], c = src.indices[t + 2];
    Vec3 pa = transform.transformPoint(src.positions[a]);
    Vec3 pb = transform.transformPoint(src.positions[b]);
    Vec3 pc = transform.transformPoint(src.positions[c]);
    // Front faces wind clockwise in our left-handed frame, so (b-a) x (c-a) faces the viewer.
    Vec3 face = normalize(cross(pb - pa, pc - pa));
    uint32_t first = static_cast<uint32_t>(dst.positions.size());
    for (uint32_t i : {a, b, c}) {
      dst.positions.push_back(transform.transformPoint(src.positions[i]));
      dst.normals.push_back(face);
      dst.uvs.push_back(src.uvs.empty() ? Vec2{} : src.uvs[i]);
      dst.colors.push_back(src.colors.empty() ? Color::white() : src.colors[i]);
    }
    dst.indices.insert(dst.indices.end(), {first, first + 1, first + 2});
  }
}

BoundingSphere boundsOf(const MeshData& mesh) {
  if (mesh.positions.empty()) return {};
  Vec3 lo = mesh.positions[0], hi = lo;
  for (const Vec3& p : mesh.positions) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // Half the diagonal reaches the box corners: a cube of side 2 gives about 1.73.
  return {(lo + hi) * 0.5f, length(hi - lo) * 0.5f};
}

BoundingSphere transformBounds(const BoundingSphere& local, const Mat4& m) {
  // The first three columns are the transformed axes, so their lengths are the scales: with 1, 2
  // and 3, a radius of 1 becomes 3.
  float sx = length(Vec3{m.m[0], m.m[1], m.m[2]});
  float sy = length(Vec3{m.m[4], m.m[5], m.m[6]});
  float sz = length(Vec3{m.m[8], m.m[9], m.m[10]});
  return {m.transformPoint(local.center), local.radius * std::max({sx, sy, sz})};
}

void normalMatrix(const Mat4& m, float out[9]) {
  // The inverse transpose is the cofactor matrix over the determinant.
  float a = m.m[0], b = m.m[4], c = m.m[8];
  float d = m.m[1], e = m.m[5], f = m.m[9];
  float g = m.m[2], h = m.m[6], i = m.m[10];
  float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // Scaling X by 2 gives a diagonal of 0.5, 1, 1. Near zero the cofactors stay undivided, which
  // avoids dividing by zero: with Y scaled to 0, only the Y part of a normal survives.
  float s = std::fabs(det) > 1e-12f ? 1.0f / det : 1.0f;
  // Column-major: out[col * 3 + row] = cofactor(row, col) / det.
  out[0] = (e * i - f * h) * s;
  out[1] = (c * h - b * i) * s;
  out[2] = (b * f - c * e) * s;
  out[3] = (f * g - d * i) * s;
  out[4] = (a * i - c * g) * s;
  out[5] = (c * d - a * f) * s;
  out[6] = (d * h - e * g) * s;
  out[7] = (b * g - a * h) * s;
  out[8] = (a * e - b * d) * s;
}

}  // namespace engine
