/*
 * Builds boxes and planes from one quad helper that appends four vertices and two triangles per
 * face, so the faces of a box share no vertices and each keeps its own flat normal.
 */
#include "platform/core/primitives.h"

namespace engine {

namespace {

// One rectangle facing `normal`: half extents `halfW` to its right and `halfH` along `up`, as
// seen from in front of it.
void addFace(MeshData& m, Vec3 center, Vec3 normal, Vec3 up, float halfW, float halfH, Vec2 tiles) {
  // Both directions must be unit length and perpendicular, or the half extents come out scaled. A
  // normal of -Z with up +Y gives +X.
  Vec3 right = cross(up, -normal) * halfW;
  Vec3 u = up * halfH;
  auto base = static_cast<uint32_t>(m.positions.size());
  // Bottom left, top left, top right, bottom right: clockwise from the front, which both triangles
  // below rely on.
  const Vec3 corners[4] = {center - right - u, center - right + u, center + right + u,
                           center + right - u};
  const Vec2 uvs[4] = {{0, tiles.y}, {0, 0}, {tiles.x, 0}, {tiles.x, tiles.y}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(corners[i]);
    m.normals.push_back(normal);
    m.uvs.push_back(uvs[i]);
  }
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

MeshPtr makeBox(Vec3 size, Vec3 c) {
  auto m = std::make_shared<MeshData>();
  Vec3 h = size * 0.5f;
  addFace(*m, c + Vec3{h.x, 0, 0}, Vec3::right(), Vec3::up(), h.z, h.y, {1, 1});
  addFace(*m, c - Vec3{h.x, 0, 0}, -Vec3::right(), Vec3::up(), h.z, h.y, {1, 1});
  addFace(*m, c + Vec3{0, 0, h.z}, Vec3::forward(), Vec3::up(), h.x, h.y, {1, 1});
  addFace(*m, c - Vec3{0, 0, h.z}, -Vec3::forward(), Vec3::up(), h.x, h.y, {1, 1});
  addFace(*m, c + Vec3{0, h.y, 0}, Vec3::up(), Vec3::forward(), h.x, h.z, {1, 1});
  // Up is -Z here so that right stays +X, as on the top face.
  addFace(*m, c - Vec3{0, h.y, 0}, -Vec3::up(), -Vec3::forward(), h.x, h.z, {1, 1});
  return m;
}

MeshPtr makePlane(float width, float depth, Vec2 tiles) {
  auto m = std::make_shared<MeshData>();
  addFace(*m, Vec3::zero(), Vec3::up(), Vec3::forward(), width * 0.5f, depth * 0.5f, tiles);
  return m;
}

}  // namespace engine
