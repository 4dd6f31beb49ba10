// Checks and merges of MeshData, shared by the renderer's uploads and the static batches.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/core/mesh.h"

namespace engine {

// Empty when the mesh can be drawn; otherwise what is wrong with it (an index past the vertices,
// attribute arrays of the wrong length, a triangle list cut short).
std::string meshProblem(const MeshData& mesh);

// Appends `src` transformed by `transform` to `dst`, which then always has normals, uvs and
// colours for every position. A mesh without normals is flat shaded: its triangles get their own
// vertices with face normals (front faces wind clockwise, as usual in a left-handed frame). `src`
// must have passed meshProblem().
void appendMesh(MeshData& dst, const MeshData& src, const Mat4& transform);

struct BoundingSphere {
  Vec3 center;
  float radius = 0;
};
// Sphere around the box of the positions (not the tightest sphere, but cheap and stable).
BoundingSphere boundsOf(const MeshData& mesh);
// The sphere carried through `transform`, grown by its largest axis scale.
BoundingSphere transformBounds(const BoundingSphere& local, const Mat4& transform);

// Inverse transpose of the upper 3x3 of `m` (column-major, 9 floats): carries normals through
// a model matrix with non-uniform scale.
void normalMatrix(const Mat4& m, float out[9]);

}  // namespace engine
