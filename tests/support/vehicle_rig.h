// A truck built the way the scenes build one, a road to drive it on, and an engine with physics,
// for vehicle tests and benchmarks.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/car_controller.h"

namespace test_support {

// The starting truck's tuning: 4 t, a low centre of mass, 3 kN·m.
struct TruckSheet {
  float mass = 4000;
  float torque = 3000;
  float topSpeedKmh = 90;
  float grip = 1.6f;
  float steerAngle = 32;
  engine::Vec3 centerOfMass{0, -0.45f, 0.2f};
};

// The truck's top object: RigidBody, chassis box, a cab and a bed on children (an open flatbed:
// cargo is held by friction and the cab), four wheels in the order front-left, front-right,
// rear-left, rear-right, and the controller C. Its origin sits 0.75 m above the road when settled.
template <class C = vehicle::CarController>
C& addTruck(engine::Engine& e, engine::Vec3 at, const TruckSheet& sheet = {},
            std::string name = "Truck");

// Places `count` cargo boxes (0.8 m, 150 kg) in rows on the bed of the truck; returns them.
std::vector<engine::GameObject*> loadCargo(engine::Engine& e, engine::GameObject& truck, int count);

// A flat road mesh along +Z from z = -50 to z = length - 50, tagged "Ground".
engine::GameObject& addRoad(engine::Engine& e, float length = 2000, float width = 40);

// Settles a truck on its springs (1 s of frames at the physics rate).
void settle(engine::Engine& e, int frames = 50);

// Fixed frames at the physics rate.
void runFrames(engine::Engine& e, int frames, float dt = 0.02f);

// The wheel objects and body parts used by addTruck; kept apart so a subclass controller can be
// placed on the same truck.
void buildTruckBody(engine::Engine& e, engine::GameObject& truck, const TruckSheet& sheet,
                    vehicle::CarController& car);

template <class C>
C& addTruck(engine::Engine& e, engine::Vec3 at, const TruckSheet& sheet, std::string name) {
  engine::GameObject& truck = e.createObject(std::move(name));
  truck.transform().setPosition(at);
  C& car = truck.addComponent<C>();
  buildTruckBody(e, truck, sheet, car);
  return car;
}

}  // namespace test_support
