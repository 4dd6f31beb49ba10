/*
 * Builds a truck, its cargo and a road from plain engine objects, and runs frames over them.
 * buildTruckBody fills in a truck object that already exists and registers the wheels in the
 * controller passed to it, so that controller must be created first. Cargo is placed in the
 * truck's local space and relies on where the bed lies there.
 */
#include "support/vehicle_rig.h"

namespace test_support {

using engine::BoxCollider;
using engine::GameObject;
using engine::Vec3;

namespace {

GameObject& part(engine::Engine& e, GameObject& parent, const char* name, Vec3 at, Vec3 size) {
  GameObject& o = e.createObject(name, &parent);
  o.transform().setLocalPosition(at);
  o.addComponent<BoxCollider>().size = size;
  return o;
}

}  // namespace

void buildTruckBody(engine::Engine& e, GameObject& truck, const TruckSheet& sheet,
                    vehicle::CarController& car) {
  auto& rb = truck.addComponent<engine::RigidBody>();
  rb.mass = sheet.mass;
  rb.centerOfMass = sheet.centerOfMass;
  rb.angularDrag = 0.1f;
  truck.addComponent<BoxCollider>().size = {2.2f, 0.5f, 5.8f};  // the frame
  part(e, truck, "Cab", {0, 1.05f, 2.05f}, {2.2f, 1.6f, 1.7f});
  part(e, truck, "Bed", {0, 0.35f, -0.9f}, {2.2f, 0.2f, 3.8f});

  const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  for (int i = 0; i < 4; ++i) {
    GameObject& w = e.createObject(names[i], &truck);
    // Even indices go left and the first two go to the front, which matches the order of `names`:
    // i = 2 lands at (-1, -0.35, -1.9), rear left.
    w.transform().setLocalPosition({i % 2 == 0 ? -1.0f : 1.0f, -0.35f, i < 2 ? 1.9f : -1.9f});
    auto& wheel = w.addComponent<vehicle::Wheel>();
    wheel.radius = 0.5f;
    wheel.suspensionDistance = 0.3f;
    wheel.suspensionStiffness = 30;
    wheel.suspensionDamping = 4;
    wheel.grip = sheet.grip;
    wheel.rollInfluence = 0.05f;
    wheel.steers = i < 2;
    wheel.front = i < 2;
    car.wheels.push_back(engine::Ref<vehicle::Wheel>(wheel));
  }
  car.settings.maxEngineTorque = sheet.torque;
  car.settings.topSpeedKmh = sheet.topSpeedKmh;
  car.settings.maxSteerAngle = sheet.steerAngle;
}

std::vector<GameObject*> loadCargo(engine::Engine& e, GameObject& truck, int count) {
  std::vector<GameObject*> out;
  for (int i = 0; i < count; ++i) {
    GameObject& box = e.createObject("Cargo" + std::to_string(i), &truck);
    // Integer division puts two boxes in a row: i = 3 sits at x = 0.5, z = -1.15. The bed ends at
    // z = -2.8, so three rows fit whole and a seventh box hangs over the tail.
    box.transform().setLocalPosition(
        {i % 2 == 0 ? -0.5f : 0.5f, 0.9f, -0.2f - 0.95f * static_cast<float>(i / 2)});
    box.addComponent<BoxCollider>().size = {0.8f, 0.8f, 0.8f};
    box.getComponent<BoxCollider>()->friction = 0.7f;
    box.addComponent<engine::RigidBody>().mass = 150;
    out.push_back(&box);
  }
  return out;
}

GameObject& addRoad(engine::Engine& e, float length, float width) {
  GameObject& road = e.createObject("Road");
  road.setTag("Ground");
  auto mesh = std::make_shared<engine::MeshData>();
  // The added row covers a length that is not a multiple of 20.
  int rows = static_cast<int>(length / 20) + 1;
  for (int z = 0; z <= rows; ++z)
    for (float x : {-width / 2, 0.0f, width / 2})
      mesh->positions.push_back({x, 0, -50 + 20.0f * static_cast<float>(z)});
  for (int z = 0; z < rows; ++z) {
    for (uint32_t x = 0; x < 2; ++x) {
      // Three vertices make a row, so b lies straight ahead of a: z = 1, x = 0 gives triangles 3,
      // 6, 4 and 4, 6, 7, both wound the same way.
      uint32_t a = static_cast<uint32_t>(z) * 3 + x, b = a + 3;
      mesh->indices.insert(mesh->indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  }
  road.addComponent<engine::MeshCollider>().mesh = mesh;
  return road;
}

void runFrames(engine::Engine& e, int frames, float dt) {
  for (int i = 0; i < frames; ++i)
    e.runFrame(dt);
}

void settle(engine::Engine& e, int frames) {
  runFrames(e, frames);
}

}  // namespace test_support
