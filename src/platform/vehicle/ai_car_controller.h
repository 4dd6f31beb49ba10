// The AI car controller: drives the CarController on its object along a waypoint route.
//
// Each physics step it steers toward the current waypoint, aims for the waypoint's target speed
// (or a braking zone's while inside one, and less in sharp turns), and passes the waypoint
// within `passDistance` (measured flat); after the last it wraps to the first. A ray ahead finds
// vehicles and other moving bodies in the way and slows down to stop with them
// `obstacleStopDistance` ahead of its origin. A vehicle that wants to move but has stood still for
// `stuckResetSeconds` (not while waiting behind an obstacle) is put back on its route, facing the
// waypoint it heads for: where it stands when nobody would see it appear there (seenFrom), or
// else at the first waypoint ahead on its route that is out of sight.
//
// It takes over the car's input (inputSource External) when it starts. Extension points:
// onAiStart() runs once when it starts, and canDriveThisStep() gates every step: when it (or the
// car's canControl) is false, the step is skipped and the AI writes nothing; only on the first
// skipped step after driving does it let go of the pedals once, so a gated car does not run on
// under its last command.
#pragma once

#include "platform/core/cached_component.h"
#include "platform/core/component.h"
#include "platform/physics/physics_ids.h"
#include "platform/vehicle/waypoints.h"

namespace vehicle {

class CarController;

class AiCarController : public engine::Behaviour {
  ENGINE_COMPONENT(AiCarController)
 public:
  engine::Ref<WaypointContainer> waypointsContainer;
  int currentWaypointIndex = 0;
  float passDistance = 8;
  float stuckResetSeconds = 6;
  bool useObstacleAvoidance = true;
  float obstacleProbeLength = 12;  // m beyond the stop distance; grows by the braking distance
  float obstacleStopDistance = 7;  // m from the vehicle's origin to an obstacle when stopped
  // The layers the obstacle ray looks at: other vehicles, not the road it drives on.
  uint32_t obstacleLayers = engine::kVehicleRaycastMask;

  // The target speed now in force (waypoint, braking zone, turn or obstacle), km/h.
  float targetSpeed() const { return targetSpeed_; }

 protected:
  void start() final;
  void fixedUpdate() final;
  void onDisabled() override;
  void onTriggerEnter(engine::GameObject& other) override;
  void onTriggerExit(engine::GameObject& other) override;
  virtual void onAiStart() {}
  virtual bool canDriveThisStep() { return true; }
  // Whether a car put back at `place` would be seen appearing there (by the player); no one
  // watches by default.
  virtual bool seenAt(engine::Vec3 place) const { return false; }

 private:
  void drive(CarController& car, float dt);
  void resetIfStuck(CarController& car, float dt, bool wantsToMove);

  engine::CachedComponent<CarController> car_;
  float targetSpeed_ = 100;
  engine::Ref<BrakingZone> zone_;
  float stuckTime_ = 0;
  bool driving_ = false;
  bool reportedIndex_ = false;
};

}  // namespace vehicle
