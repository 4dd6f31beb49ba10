// Low-poly primitives appended to a MeshData: every array gets one entry per position, and
// every triangle (a, b, c) is wound so that cross(b - a, c - a) points out of the surface.
// Shapes are built in their own frame and then turned by `rot` and moved to their place.
#pragma once

#include <cstdint>

#include "platform/core/math.h"
#include "platform/core/mesh.h"

namespace content {

using engine::Color;
using engine::MeshData;
using engine::Quat;
using engine::Vec3;

// `c` with its red, green and blue scaled by `k` (lighter above 1, darker below).
Color shade(Color c, float k);

// Flat-shaded triangle and quad (a b c d around the face; split along a-c).
void addTriangle(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Color color);
void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color);
// Quad with per-corner normals and UVs (road strips and terrain, which shade smoothly).
void addSmoothQuad(MeshData& m, const Vec3 (&p)[4], const Vec3 (&n)[4], const engine::Vec2 (&uv)[4],
                   Color color);

void addBox(MeshData& m, Vec3 center, Vec3 size, Color color, Quat rot = {});
// Axis along the shape's Y; `center` is the middle of the axis. Smooth sides, flat caps.
void addCylinder(MeshData& m, Vec3 center, float radius, float height, Color color,
                 int segments = 12, Quat rot = {});
// Base centred on `base`, apex `height` above it along the shape's Y.
void addCone(MeshData& m, Vec3 base, float radius, float height, Color color, int segments = 8,
             Quat rot = {});
// Faceted ellipsoid: rings >= 2 bands of latitude, segments >= 3 of longitude.
void addSphere(MeshData& m, Vec3 center, Vec3 radii, Color color, int rings = 4, int segments = 8,
               Quat rot = {});

// Copies `src` into `dst` scaled, turned and moved (normals turned too).
void appendMesh(MeshData& dst, const MeshData& src, Vec3 offset, Quat rot = {},
                Vec3 scale = Vec3::one());

std::size_t triangleCount(const MeshData& m);

}  // namespace content
