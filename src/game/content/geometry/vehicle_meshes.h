// Low-poly trucks, traffic cars and cargo from primitives.
//
// Vehicle frame: origin on the ground under the middle of the body, +Z forward, +X right, Y up;
// wheels rest on y = 0. A cargo item's frame: origin at the centre of its bottom face.
#pragma once

#include <vector>

#include "game/content/cargo_data.h"
#include "game/content/level_data.h"
#include "game/content/truck_data.h"
#include "platform/core/mesh.h"

namespace content {

struct WheelMount {
  engine::Vec3 center;
  bool front = false;
  bool left = false;
};

struct VehicleModel {
  engine::MeshData body;           // everything but the wheels
  engine::MeshData wheel;          // one wheel at the origin, axle along X
  std::vector<WheelMount> wheels;  // front axle first, left before right
  OrientedBox collider;            // body box for the rigid body (yaw 0)
  // Trucks: the solid parts one by one (frame, cab, bed floor, the four bed walls), so cargo
  // rides in an open bed instead of inside one big box. Traffic cars: just `collider`.
  std::vector<OrientedBox> solids;
  engine::Vec3 bedOrigin;  // trucks: centre of the bed floor; cargo positions add to it
  engine::Vec3 bedSize;    // trucks: inner width, wall height, inner length
};

VehicleModel buildTruckModel(const TruckSheet& truck);
VehicleModel buildTrafficCarModel(const TrafficCarSheet& car);
engine::MeshData buildCargoMesh(const CargoItem& item);

}  // namespace content
