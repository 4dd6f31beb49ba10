// Ray-cast wheeled vehicles on bodies of a PhysicsWorld.
//
// A vehicle is a dynamic chassis body plus wheels that are suspension rays: each wheel pushes
// the chassis up from where its ray meets the ground and passes engine, brake and tyre forces
// there. The chassis frame is the engine's: X right, Y up, Z forward.
//
// A vehicle goes with its chassis: disabling the chassis takes the vehicle out of the world,
// enabling it brings it back, removing it removes the vehicle (its id then reads as stale).
// While the chassis sleeps its wheels cost nothing. A non-zero engine force keeps it awake and
// changing the steering wakes it; brakes alone let a parked vehicle fall asleep.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace engine {

struct WheelDesc {
  Vec3 connectionPoint;  // chassis frame: the top of the suspension, above the wheel centre
  float radius = 0.5f;
  // The unloaded spring: also its longest, so ground farther away leaves the wheel in the air.
  float suspensionRestLength = 0.35f;
  // Spring and dampers per kilogram of chassis mass, so a heavier truck sits the same:
  // force = chassis mass * (stiffness * compression - damping * compression speed).
  float suspensionStiffness = 30;    // 1/s^2
  float dampingCompression = 4.4f;   // 1/s, while compressing
  float dampingRelaxation = 2.3f;    // 1/s, while extending
  float maxSuspensionTravel = 0.3f;  // how far the spring may compress below rest (m)
  float maxSuspensionForce = 0;      // N; 0: no limit
  // Tyre grip: the largest friction impulse is the wheel's load times this (times the step).
  float frictionSlip = 1.5f;
  // How much the side force tips the chassis over, 0 (not at all) to 1 (fully, at the ground).
  float rollInfluence = 0.1f;
  bool steers = false;
  bool driven = false;
};

struct VehicleDesc {
  std::vector<WheelDesc> wheels;  // the order is the vehicle's wheel order
};

struct WheelContact {
  bool inContact = false;
  BodyId ground;  // empty when not in contact
  uint64_t groundUser = 0;
  Vec3 point, normal;
};

class VehiclePhysics {
 public:
  // Works on `world`; once the world is gone every call does nothing and reads as empty.
  explicit VehiclePhysics(PhysicsWorld& world);
  ~VehiclePhysics();
  VehiclePhysics(const VehiclePhysics&) = delete;
  VehiclePhysics& operator=(const VehiclePhysics&) = delete;

  // An empty id (reason in the log) unless chassis is a live dynamic body without a vehicle.
  VehicleId addVehicle(BodyId chassis, const VehicleDesc& desc);
  void removeVehicle(VehicleId id);
  bool contains(VehicleId id) const;
  BodyId chassis(VehicleId id) const;
  int wheelCount(VehicleId id) const;
  // No engine force, brake or steering, and the suspension at rest: for a vehicle that comes
  // back after its body was out of the world.
  void reset(VehicleId id);

  // Per wheel, kept until changed. Brake wins over engine force on the same wheel. A wheel
  // index out of range is logged and ignored.
  void setEngineForce(VehicleId id, int wheel, float newtons);
  void setBrake(VehicleId id, int wheel, float newtons);
  void setSteering(VehicleId id, int wheel, float degrees);  // positive turns right
  // The whole vehicle at once: engine force shared by the driven wheels, brake force shared by
  // all wheels, steering angle on the steering wheels.
  void drive(VehicleId id, float engineForce, float brakeForce, float steeringDegrees);

  // World pose of the wheel centre with steering and spin, for drawing and wheel probes.
  Pose wheelWorldPose(VehicleId id, int wheel) const;
  // What the wheel stood on in the last step.
  WheelContact wheelContact(VehicleId id, int wheel) const;
  // Speed of the chassis, negative when it moves backwards.
  float speedKmh(VehicleId id) const;
  Vec3 forwardVector(VehicleId id) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
