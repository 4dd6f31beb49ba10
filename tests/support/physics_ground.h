// Ground meshes for physics tests.
#pragma once

#include "platform/core/mesh.h"

namespace test_support {

// A flat square of 2 * cells * cells triangles centred on the origin at height y, facing up.
engine::MeshPtr flatGroundMesh(float halfSize, int cells, float y = 0);

}  // namespace test_support
