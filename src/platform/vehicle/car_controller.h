// The car controller: a wheeled vehicle on the physics world, driven through one Controls input
// that its driver writes: the player's (PlayerDriver), the AI or the autopilot.
//
// Objects: the controller sits on the vehicle's top object, which carries the RigidBody and
// the body colliders; each wheel is a child object with a Wheel component (and, optionally, a
// child mesh that spins and steers). The wheel list order is the order of `wheels`. A wheel
// object sits where the wheel centre hangs with the spring unloaded; the wheel rises from there
// as the spring takes the load.
//
// Driving: pedals and steering are read from `input` every physics step. Braking while stopped
// (for a moment) engages reverse; throttle while reversing brakes, then drives forward again.
// With no pedal pressed a standing vehicle is held where it stands (hill hold).
// An automatic gearbox multiplies the engine torque in low gears (lowGearTorqueFactor in first,
// 1 in top gear), the torque fades out over the last few km/h below the top speed, and steering
// eases toward the input (faster back to the centre) and narrows with speed. A vehicle left on
// the wheels of one side is helped back onto all of them. When canControl is false the input is
// ignored and the handbrake holds the vehicle.
//
// inputSource says which driver writes `input`: the player's driver while it is Player, the AI or
// the autopilot once they take over (External).
//
// Extension points for game rules: onUpdateEnd() runs at the end of the per-frame update,
// onFixedUpdateEnd() at the end of the per-physics-step update.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/cached_component.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_ids.h"
#include "platform/vehicle/controls.h"
#include "platform/vehicle/drive_type.h"

namespace engine {
class RigidBody;
class PhysicsSystem;
class VehiclePhysics;
}  // namespace engine

namespace vehicle {

// How a vehicle drives: engine, brakes, steering and gearbox. Plain values, copied with the
// controller.
struct CarSettings {
  DriveType driveType = DriveType::RearWheelDrive;
  float maxEngineTorque = 2500;   // N·m at the wheels in top gear, shared by the driven wheels
  float frontTorqueShare = 0.3f;  // BiasedAllWheelDrive: the front wheels' share (30/70)
  float maxBrakeTorque = 12000;   // N·m, shared by all wheels
  float handbrakeTorque = 8000;   // N·m on the rear wheels
  float idleBrakeTorque = 400;    // rolling resistance with no pedal pressed
  float maxSteerAngle = 32;       // degrees, at a standstill
  float highSpeedSteerAngle = 9;  // degrees, at the top speed
  // Full lock never asks for a sharper turn than this sideways acceleration (m/s^2) gives at
  // the current speed, so a held key cannot tip a loaded truck.
  float steerLateralAccel = 4.5f;
  // Steering travel per second (full lock = 1) toward the input, and back toward the centre:
  // a held key reaches full lock in 0.28 s, a released one is straight again in 0.13 s, so a
  // short tap is a small correction and a key let go never leaves the wheels turned.
  float steerSpeed = 3.6f;
  float steerReturnSpeed = 7.5f;
  // A vehicle leaning on the wheels of one side, the upper side's wheels in the air, for
  // `rightingDelay` seconds is pushed back onto all of them: a roll torque per kilogram of this
  // much per radian of lean (N·m/kg/rad), damped by `rightingDamping` per radian per second of
  // roll rate. A wheel that only skips off a bump gets no help, so rough driving still throws
  // the load about. 0 switches it off.
  float rightingTorque = 8;
  float rightingDamping = 1.5f;
  float rightingDelay = 0.4f;
  float topSpeedKmh = 110;
  float reverseTopSpeedKmh = 25;
  int gears = 5;
  float lowGearTorqueFactor = 2.2f;  // first gear's torque multiplier
};

class Wheel : public engine::Component {
  ENGINE_COMPONENT(Wheel)
 public:
  float radius = 0.45f;
  float suspensionDistance = 0.3f;
  float suspensionStiffness = 30;
  float suspensionDamping = 3.5f;
  float grip = 1.5f;  // tyre friction
  // How much cornering force tips the vehicle over: 0 none, 1 fully (at the road).
  float rollInfluence = 0.08f;
  bool steers = false;
  // Front wheels (marked front, or steering) and rear wheels share the drive by drive type.
  bool front = false;
  engine::Ref<engine::GameObject> visual;  // spinning mesh, optional
  ENGINE_REFS(visual)

  // World position of the centre of the wheel's collider (its contact sphere).
  engine::Vec3 colliderCenterWorld() const;
  // What the wheel touched in the last physics step.
  bool grounded() const { return grounded_; }
  engine::GameObject* groundObject() const { return ground_.get(); }

 private:
  friend class CarController;
  bool grounded_ = false;
  engine::Ref<engine::GameObject> ground_;
};

class CarController : public engine::Behaviour {
  ENGINE_COMPONENT(CarController)
 public:
  std::vector<engine::Ref<Wheel>> wheels;  // list order matters
  ENGINE_REFS(wheels)

  CarSettings settings;
  bool canControl = true;  // the package's can-control flag: no input is applied when false
  InputSource inputSource = InputSource::Player;
  Controls input;  // written by the input source (the player's driver, the AI, the autopilot)

  // Forward speed, negative when rolling backwards.
  float speedKmh() const;
  int currentGear() const { return state_.reverse ? -1 : state_.gear; }  // -1: reverse
  float engineRpm() const { return state_.rpm; }                         // for the engine note
  std::size_t wheelCount() const { return wheels.size(); }
  // The steering angle that full lock gives at the current speed (the smaller of the speed
  // blend and the sideways-acceleration cap), and the angle now (degrees, positive right).
  float steerLimit() const;
  float steerAngle() const { return state_.steerSmoothed * steerLimit(); }
  // Distance between the front-most and rear-most wheel (m); 0 without wheels.
  float wheelBase() const;
  engine::RigidBody* body() const;
  // Puts the vehicle at a pose at rest (a reset after getting stuck or falling over).
  void resetTo(engine::Vec3 position, engine::Quat rotation);

 protected:
  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;
  void update() final;
  void fixedUpdate() final;
  virtual void onUpdateEnd() {}
  virtual void onFixedUpdateEnd() {}

 private:
  // What the pedals ask for this step: drive -1..1 (negative in reverse) and brake 0..1.
  struct Pedals {
    float drive = 0, brake = 0;
  };
  Pedals readPedals(const Controls& c, float speed, float dt);
  // The gearbox: shifts for `speed` and gives the torque multiplier of the gear it is in.
  float gearFactor(float speed);
  // The drive, brake and steering shared out over the wheels by drive type and grip.
  void splitOverWheels(engine::PhysicsSystem& ps, engine::VehiclePhysics& vp, float torque,
                       float brakeTorque, float handbrake, float steerDeg);
  float steerLimitAt(float speedKmh) const;
  bool ensureVehicle();
  void releaseVehicle();
  void forgetWheelContacts();
  void applyDrive(float dt);
  void updateWheelVisuals();
  void updateWheelContacts();
  void helpOntoAllWheels(float dt);
  float measureWheelBase() const;

  engine::CachedComponent<engine::RigidBody> body_;

  // Where the controller is with its vehicle; a copy starts afresh with a vehicle of its own.
  struct State {
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
    engine::VehicleId vehicle;     // the vehicle in the physics world
    engine::BodyId triedBody;      // the chassis a vehicle could not be made for, not tried again
    std::vector<int> wheelSlots;   // per entry of `wheels`: its wheel in the vehicle, or -1
    std::vector<float> wheelSide;  // per entry of `wheels`: -1 left of the centre, 1 right
    int gear = 1;
    bool reverse = false;
    float stoppedBraking = 0;
    float rpm = 800;
    float steerSmoothed = 0;
    float leaning = 0;    // seconds leaning with the upper side's wheels in the air
    float wheelBase = 0;  // measured when the vehicle is made (the wheels hang where they are)
  } state_;
};

}  // namespace vehicle
