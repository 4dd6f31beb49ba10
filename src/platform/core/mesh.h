// Mesh data shared by content generation, physics (mesh colliders) and the renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;      // one per position (may be empty: flat shading is derived)
  std::vector<Vec2> uvs;          // one per position or empty
  std::vector<Color> colors;      // one per position or empty (vertex tint)
  std::vector<uint32_t> indices;  // triangles
  // Bumped by whoever edits the data so GPU copies know to re-upload.
  uint32_t version = 0;
};
using MeshPtr = std::shared_ptr<const MeshData>;

struct Material {
  Color color = Color::white();
  std::string texture;  // empty: untextured; otherwise a texture name the renderer resolves
  Vec2 uvOffset;        // added to the texture coordinates (scrolling textures)
  bool unlit = false;
  bool transparent = false;
  bool operator==(const Material&) const = default;
};

}  // namespace engine
