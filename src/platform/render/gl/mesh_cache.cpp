/*
 * Keeps one GPU copy per mesh address. get compares an entry's owner and version with the mesh it
 * is given and calls upload on a mismatch; upload validates the data, gathers it in scratch arrays
 * shared by all meshes, interleaves it and fills new GL objects. A pointer from get stays valid
 * until sweep erases the entry or the cache is destroyed, both of which delete GL objects and need
 * the context current.
 */
#include "gl/mesh_cache.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "platform/core/log.h"

namespace engine::gl {

namespace {

// Compares control blocks, not addresses: neither ordered before the other means both share one
// owner.
bool sameOwner(const std::weak_ptr<const MeshData>& a, const MeshPtr& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// Rounds to nearest: 0.5 becomes 127.5, then 128.
uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::lround(clamp01(v) * 255));
}

}  // namespace

MeshCache::~MeshCache() {
  for (auto& [key, gpu] : entries_)
    release(gpu);
}

void MeshCache::release(GpuMesh& gpu) {
  if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
  if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
  if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
  gpu.vao = gpu.vbo = gpu.ibo = 0;
  gpu.indexCount = 0;
}

const GpuMesh* MeshCache::get(const MeshPtr& mesh, uint64_t frame) {
  if (!mesh) return nullptr;
  auto [it, fresh] = entries_.try_emplace(mesh.get());
  GpuMesh& gpu = it->second;
  if (fresh || gpu.owner.expired() || !sameOwner(gpu.owner, mesh) || gpu.version != mesh->version) {
    // Stored before upload, so rejected data is not checked and logged again until the version or
    // owner changes.
    gpu.owner = mesh;
    gpu.version = mesh->version;
    upload(gpu, *mesh);
  }
  gpu.lastUsed = frame;
  return gpu.drawable && gpu.indexCount > 0 ? &gpu : nullptr;
}

void MeshCache::upload(GpuMesh& gpu, const MeshData& data) {
  release(gpu);
  std::string problem = meshProblem(data);
  gpu.drawable = problem.empty();
  if (!gpu.drawable) {
    log_.error("renderer: mesh not drawn: " + problem);
    return;
  }
  scratch_.positions.clear();
  scratch_.normals.clear();
  scratch_.uvs.clear();
  scratch_.colors.clear();
  scratch_.indices.clear();
  appendMesh(scratch_, data, Mat4::identity());
  // release has already set indexCount to 0, so get returns null for an empty mesh.
  if (scratch_.indices.empty()) return;
  vertices_.resize(scratch_.positions.size());
  for (size_t i = 0; i < vertices_.size(); ++i) {
    const Vec3 &p = scratch_.positions[i], &n = scratch_.normals[i];
    const Vec2& uv = scratch_.uvs[i];
    const Color& c = scratch_.colors[i];
    vertices_[i] = {{p.x, p.y, p.z},
                    {n.x, n.y, n.z},
                    {uv.x, uv.y},
                    {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}};
  }
  gpu.bounds = boundsOf(scratch_);
  glGenVertexArrays(1, &gpu.vao);
  glBindVertexArray(gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &gpu.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(scratch_.indices.size() * sizeof(uint32_t)),
               scratch_.indices.data(), GL_STATIC_DRAW);
  setAttributes(sizeof(Vertex), {{3, GL_FLOAT, offsetof(Vertex, position)},
                                 {3, GL_FLOAT, offsetof(Vertex, normal)},
                                 {2, GL_FLOAT, offsetof(Vertex, uv)},
                                 {4, GL_UNSIGNED_BYTE, offsetof(Vertex, color)}});
  // The index buffer binding is part of the vertex array, so unbinding the array first keeps later
  // index buffer binds from altering it.
  glBindVertexArray(0);
  gpu.indexCount = static_cast<GLsizei>(scratch_.indices.size());
}

void MeshCache::sweep(uint64_t frame, uint64_t keepFrames) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    GpuMesh& gpu = it->second;
    // With lastUsed 10 and keepFrames 5, the copy survives through frame 15 and goes at 16.
    if (!gpu.owner.expired() && gpu.lastUsed + keepFrames >= frame) {
      ++it;
      continue;
    }
    release(gpu);
    it = entries_.erase(it);
  }
}

}  // namespace engine::gl
