#include "platform/render/static_batch.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/mesh_tools.h"

namespace engine {

void StaticBatch::Builder::add(const MeshPtr& mesh, const Mat4& model, const Material& material) {
  entries_.push_back({mesh, model, material});
}

std::shared_ptr<StaticBatch> StaticBatch::Builder::build(Log& log) const {
  struct Pending {
    Material material;
    long long cellX = 0, cellZ = 0;
    std::shared_ptr<MeshData> mesh;
  };
  std::vector<Pending> pending;
  auto batch = std::make_shared<StaticBatch>();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    std::string problem = e.mesh ? meshProblem(*e.mesh) : "no mesh";
    if (!problem.empty()) {
      log.error("static batch: entry " + std::to_string(i) + " left out: " + problem);
      ++batch->skipped_;
      continue;
    }
    long long cx = 0, cz = 0;
    if (cellSize_ > 0) {
      Vec3 c = e.model.transformPoint(boundsOf(*e.mesh).center);
      cx = static_cast<long long>(std::floor(c.x / cellSize_));
      cz = static_cast<long long>(std::floor(c.z / cellSize_));
    }
    Pending* target = nullptr;
    for (Pending& p : pending)
      if (p.material == e.material && p.cellX == cx && p.cellZ == cz) target = &p;
    if (!target) {
      pending.push_back({e.material, cx, cz, std::make_shared<MeshData>()});
      target = &pending.back();
    }
    appendMesh(*target->mesh, *e.mesh, e.model);
  }
  for (Pending& p : pending) {
    batch->triangles_ += p.mesh->indices.size() / 3;
    batch->groups_.push_back({p.mesh, p.material});
    batch->editable_.push_back(std::move(p.mesh));
  }
  batch->released_.assign(batch->groups_.size(), false);
  return batch;
}

void StaticBatch::releaseVertices(size_t index) {
  MeshData& mesh = *editable_.at(index);
  mesh.positions = {};
  mesh.normals = {};
  mesh.uvs = {};
  mesh.colors = {};
  mesh.indices = {};
  released_[index] = true;
}

}  // namespace engine
