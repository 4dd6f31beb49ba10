// GPU copies of meshes, made when a mesh is first drawn (or changed: its version moved) and
// dropped once the mesh is gone or has not been drawn for a while.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gl/gl_util.h"
#include "platform/core/mesh.h"
#include "platform/core/mesh_tools.h"

namespace engine::gl {

struct GpuMesh {
  std::weak_ptr<const MeshData> owner;  // tells a live mesh from a new one at the same address
  uint32_t version = 0;
  bool drawable = false;  // false: the data was rejected (reported once per version)
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  BoundingSphere bounds;
  uint64_t lastUsed = 0;
};

class MeshCache {
 public:
  explicit MeshCache(Log& log) : log_(log) {}
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  // The GPU copy of `mesh`, uploaded now if needed; null when there is nothing to draw.
  const GpuMesh* get(const MeshPtr& mesh, uint64_t frame);
  // Drops the copies of meshes that no longer exist or were not drawn in `keepFrames` frames;
  // a copy of a mesh that has let go of its vertices since is the only one there is and stays
  // as long as the mesh.
  void sweep(uint64_t frame, uint64_t keepFrames);
  size_t size() const { return entries_.size(); }

 private:
  void upload(GpuMesh& gpu, const MeshData& data);
  static void release(GpuMesh& gpu);

  struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
  };
  // Fills vertices_ (and flatIndices_ for a mesh without normals) from `data`, filling in what
  // it leaves out: face normals (flat shading), zero uvs, white.
  void interleave(const MeshData& data);

  Log& log_;
  std::unordered_map<const MeshData*, GpuMesh> entries_;
  // Upload scratch. Kept for its capacity between small uploads; a big mesh's (a whole level's
  // scenery is tens of thousands of vertices) is let go of once the GL has its own copy.
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> flatIndices_;
};

}  // namespace engine::gl
