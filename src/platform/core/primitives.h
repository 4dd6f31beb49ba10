// Unit shapes for content built from primitives (and for tools and tests that need something to
// draw). Front faces wind clockwise; normals and uvs are filled in.
#pragma once

#include "platform/core/math.h"
#include "platform/core/mesh.h"

namespace engine {

// Axis-aligned box of `size` around `center`; each face maps the whole 0..1 uv square.
MeshPtr makeBox(Vec3 size = Vec3::one(), Vec3 center = Vec3::zero());
// Flat ground on the XZ plane around the origin, facing up; the uvs repeat `tiles` times.
MeshPtr makePlane(float width, float depth, Vec2 tiles = {1, 1});

}  // namespace engine
