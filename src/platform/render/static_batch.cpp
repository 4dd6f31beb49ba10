/*
 * Merges many placed meshes into a few world-space ones, grouped by material and, when the cell
 * size is above zero, by square of the XZ plane. The builder only collects entries; the build then
 * checks each one, picks its group or groups and appends its geometry there. The finished batch
 * holds each group's mesh through two pointers, one for reading and one through which its vertices
 * can be emptied later.
 */
#include "platform/render/static_batch.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/mesh_tools.h"

namespace engine {

void StaticBatch::Builder::add(const MeshPtr& mesh, const Mat4& model, const Material& material) {
  entries_.push_back({mesh, model, material});
}

namespace {

using Cell = std::pair<long long, long long>;

// The part of `mesh` made of the triangles that start at `triangles` (indices into its index
// list, three a triangle), with only the vertices they use.
MeshData part(const MeshData& mesh, const std::vector<uint32_t>& triangles,
              std::vector<uint32_t>& remap) {
  MeshData out;
  // The caller's buffer is reused between calls, so it is reset here; UINT32_MAX marks a vertex
  // not copied yet.
  remap.assign(mesh.positions.size(), UINT32_MAX);
  for (uint32_t first : triangles)
    for (uint32_t k = first; k < first + 3; ++k) {
      const uint32_t v = mesh.indices[k];
      if (remap[v] == UINT32_MAX) {
        remap[v] = static_cast<uint32_t>(out.positions.size());
        out.positions.push_back(mesh.positions[v]);
        if (!mesh.normals.empty()) out.normals.push_back(mesh.normals[v]);
        if (!mesh.uvs.empty()) out.uvs.push_back(mesh.uvs[v]);
        if (!mesh.colors.empty()) out.colors.push_back(mesh.colors[v]);
      }
      out.indices.push_back(remap[v]);
    }
  return out;
}

}  // namespace

std::shared_ptr<StaticBatch> StaticBatch::Builder::build(Log& log) const {
  struct Pending {
    Material material;
    Cell cell;
    std::shared_ptr<MeshData> mesh;
  };
  std::vector<Pending> pending;
  auto batch = std::make_shared<StaticBatch>();
  // Rounds down rather than toward zero: with 160 m cells, x = -10 falls in cell -1 and x = 10 in
  // cell 0.
  auto cellOf = [this](Vec3 p) {
    return Cell{static_cast<long long>(std::floor(p.x / cellSize_)),
                static_cast<long long>(std::floor(p.z / cellSize_))};
  };
  // The returned reference survives growth of `pending`, since each mesh sits behind its own
  // pointer.
  auto target = [&](const Material& material, Cell cell) -> MeshData& {
    for (Pending& p : pending)
      if (p.material == material && p.cell == cell) return *p.mesh;
    pending.push_back({material, cell, std::make_shared<MeshData>()});
    return *pending.back().mesh;
  };
  std::map<Cell, std::vector<uint32_t>> split;
  std::vector<uint32_t> remap;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    std::string problem = e.mesh ? meshProblem(*e.mesh) : "no mesh";
    if (!problem.empty()) {
      log.error("static batch: entry " + std::to_string(i) + " left out: " + problem);
      ++batch->skipped_;
      continue;
    }
    if (cellSize_ <= 0) {
      appendMesh(target(e.material, {}), *e.mesh, e.model);
      continue;
    }
    const BoundingSphere bounds = transformBounds(boundsOf(*e.mesh), e.model);
    // A mesh kept whole reaches at most half a cell past its cell's edge: with 160 m cells, a
    // radius up to 80 m.
    if (bounds.radius <= cellSize_ * 0.5f) {
      appendMesh(target(e.material, cellOf(bounds.center)), *e.mesh, e.model);
      continue;
    }
    // Larger than a cell (a whole road, the ground, a town merged into one mesh): each triangle
    // goes to the cell of its middle, so that the renderer can leave out what is far away.
    split.clear();
    const MeshData& m = *e.mesh;
    for (uint32_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const Vec3 mid = (m.positions[m.indices[t]] + m.positions[m.indices[t + 1]] +
                        m.positions[m.indices[t + 2]]) /
                       3.0f;
      // The middle is in mesh space, so it is placed by the model before choosing a cell; the
      // vertices are transformed later, in appendMesh.
      split[cellOf(e.model.transformPoint(mid))].push_back(t);
    }
    for (const auto& [cell, triangles] : split)
      appendMesh(target(e.material, cell), part(m, triangles, remap), e.model);
  }
  for (Pending& p : pending) {
    // Counted now because releaseVertices also empties the indices.
    batch->triangles_ += p.mesh->indices.size() / 3;
    batch->groups_.push_back({p.mesh, p.material});
    // Moved last, after the group has taken its own pointer; both lists keep the same order, so
    // one index serves both.
    batch->editable_.push_back(std::move(p.mesh));
  }
  return batch;
}

// Works through the shared pointer, so the group's mesh empties too; an index out of range throws.
void StaticBatch::releaseVertices(size_t index) {
  MeshData& mesh = *editable_.at(index);
  if (mesh.positions.empty()) return;
  mesh.positions = {};
  mesh.normals = {};
  mesh.uvs = {};
  mesh.colors = {};
  mesh.indices = {};
}

}  // namespace engine
