/*
 * Builds the ground as a grid of shared vertices, with two triangles for each cell.
 */
#include "support/physics_ground.h"

namespace test_support {

engine::MeshPtr flatGroundMesh(float halfSize, int cells, float y) {
  auto mesh = std::make_shared<engine::MeshData>();
  float cell = 2 * halfSize / static_cast<float>(cells);
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      mesh->positions.push_back({-halfSize + cell * x, y, -halfSize + cell * z});
  // Vertices are stored row by row, cells + 1 to a row: with 4 cells, (1, 2) is vertex 2 * 5 + 1 =
  // 11.
  auto at = [cells](int x, int z) { return static_cast<uint32_t>(z * (cells + 1) + x); };
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      // The order of the corners makes the face normal point to +y; swapping two of them would
      // turn the ground upside down.
      mesh->indices.insert(mesh->indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z)});
      mesh->indices.insert(mesh->indices.end(), {at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
    }
  }
  return mesh;
}

}  // namespace test_support
