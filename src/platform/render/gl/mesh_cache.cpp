/*
 * Turns meshes held in memory into vertex and index buffers on the GPU and looks them up again by
 * the mesh's address. A lookup compares owner and version with what was uploaded last, and on a
 * difference checks the data, interleaves it into the scratch vectors and hands it to the GL. Each
 * lookup also stamps the entry with the frame number, which the sweep later reads to decide what
 * to drop. All of it needs the GL context current, the destructor too.
 */
#include "gl/mesh_cache.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "platform/core/log.h"

namespace engine::gl {

namespace {

// Two pointers share a control block when neither orders before the other. This works without
// locking, and on an expired pointer too, so a new mesh at a reused address is not taken for the
// old one.
bool sameOwner(const std::weak_ptr<const MeshData>& a, const MeshPtr& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// Rounds to the nearest step instead of cutting off: 0.5 gives 127.5, which becomes 128.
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
    // Owner and version are recorded even if the upload then rejects the data, so a bad mesh is
    // reported once and not again on each frame.
    gpu.owner = mesh;
    gpu.version = mesh->version;
    upload(gpu, *mesh);
  }
  gpu.lastUsed = frame;
  return gpu.drawable && gpu.indexCount > 0 ? &gpu : nullptr;
}

void MeshCache::interleave(const MeshData& data) {
  vertices_.clear();
  flatIndices_.clear();
  auto vertex = [&](uint32_t i, Vec3 n) {
    const Vec3& p = data.positions[i];
    const Vec2 uv = data.uvs.empty() ? Vec2{} : data.uvs[i];
    const Color c = data.colors.empty() ? Color::white() : data.colors[i];
    vertices_.push_back({{p.x, p.y, p.z},
                         {n.x, n.y, n.z},
                         {uv.x, uv.y},
                         {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}});
  };
  if (!data.normals.empty()) {
    vertices_.reserve(data.positions.size());
    for (uint32_t i = 0; i < data.positions.size(); ++i)
      vertex(i, normalize(data.normals[i]));
    return;
  }
  // Flat shading: each triangle gets its own three vertices with the face's normal (front faces
  // wind clockwise in our left-handed frame, so (b-a) x (c-a) faces the viewer).
  const size_t corners = data.indices.size() / 3 * 3;
  vertices_.reserve(corners);
  flatIndices_.reserve(corners);
  for (size_t t = 0; t < corners; t += 3) {
    const uint32_t a = data.indices[t], b = data.indices[t + 1], c = data.indices[t + 2];
    const Vec3 &pa = data.positions[a], &pb = data.positions[b], &pc = data.positions[c];
    const Vec3 face = normalize(cross(pb - pa, pc - pa));
    for (uint32_t i : {a, b, c}) {
      // Corners are not shared here, so the indices simply count up: a quad of 4 positions and 6
      // indices becomes 6 vertices with indices 0 to 5.
      flatIndices_.push_back(static_cast<uint32_t>(vertices_.size()));
      vertex(i, face);
    }
  }
}

void MeshCache::upload(GpuMesh& gpu, const MeshData& data) {
  release(gpu);
  std::string problem = meshProblem(data);
  gpu.drawable = problem.empty();
  if (!gpu.drawable) {
    log_.error("renderer: mesh not drawn: " + problem);
    return;
  }
  interleave(data);
  const std::vector<uint32_t>& indices = data.normals.empty() ? flatIndices_ : data.indices;
  // The old buffers are already released and indexCount is 0, so get() returns null for such a
  // mesh without it counting as an error.
  if (indices.empty()) return;
  gpu.bounds = boundsOf(data);
  glGenVertexArrays(1, &gpu.vao);
  // The vertex array has to be bound first, as it records the index buffer binding and the
  // attribute pointers set below. It is unbound again at the end so that later index buffer
  // bindings do not alter it.
  glBindVertexArray(gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
               vertices_.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &gpu.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  setAttributes(sizeof(Vertex), {{3, GL_FLOAT, offsetof(Vertex, position)},
                                 {3, GL_FLOAT, offsetof(Vertex, normal)},
                                 {2, GL_FLOAT, offsetof(Vertex, uv)},
                                 {4, GL_UNSIGNED_BYTE, offsetof(Vertex, color)}});
  glBindVertexArray(0);
  gpu.indexCount = static_cast<GLsizei>(indices.size());
  constexpr size_t kKeptScratch = 16384;  // vertices: a truck's worth, about 0.6 MB
  if (vertices_.capacity() > kKeptScratch) {
    vertices_ = {};
    flatIndices_ = {};
  }
}

void MeshCache::sweep(uint64_t frame, uint64_t keepFrames) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    GpuMesh& gpu = it->second;
    // Adding instead of subtracting avoids unsigned wrap-around. With lastUsed 100 and keepFrames
    // 60, the copy stays through frame 160 and may go at 161.
    bool keep = !gpu.owner.expired() && gpu.lastUsed + keepFrames >= frame;
    if (!keep && gpu.indexCount > 0)
      if (const MeshPtr owner = gpu.owner.lock()) keep = owner->positions.empty();
    if (keep) {
      ++it;
      continue;
    }
    release(gpu);
    it = entries_.erase(it);
  }
}

}  // namespace engine::gl
