// Scenery merged once into a few big meshes, one per material (and per ground cell when asked),
// so that a level's thousands of props cost a handful of draw calls.
//
// A batch is plain CPU data; the renderer uploads its meshes lazily like any other and drops the
// GPU copies when the batch is gone. Once a renderer holds a group's copy, the batch's owner may
// let go of the group's vertices (the batch is rebuilt from its sources whenever they change).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/mesh.h"

namespace engine {

class Log;

class StaticBatch {
 public:
  struct Group {
    MeshPtr mesh;  // world-space vertices
    Material material;
  };

  class Builder {
   public:
    // cellSize > 0 also splits each material's geometry by square cells of the XZ plane, which
    // lets the renderer skip far cells; 0 keeps one group per material.
    explicit Builder(float cellSize = 0) : cellSize_(cellSize) {}
    // A mesh that cannot be drawn (see meshProblem) is left out with an error line.
    void add(const MeshPtr& mesh, const Mat4& model, const Material& material);
    size_t pending() const { return entries_.size(); }
    std::shared_ptr<StaticBatch> build(Log& log) const;

   private:
    struct Entry {
      MeshPtr mesh;
      Mat4 model;
      Material material;
    };
    float cellSize_;
    std::vector<Entry> entries_;
  };

  const std::vector<Group>& groups() const { return groups_; }
  // Of the batch as built, also after its vertices were let go of.
  size_t triangleCount() const { return triangles_; }
  size_t skipped() const { return skipped_; }
  // Empties group `index`'s mesh, if not already empty (its version stays, so a copy made of it
  // stays current).
  void releaseVertices(size_t index);

 private:
  std::vector<Group> groups_;
  std::vector<std::shared_ptr<MeshData>> editable_;  // the groups' meshes
  size_t skipped_ = 0, triangles_ = 0;
};

}  // namespace engine
