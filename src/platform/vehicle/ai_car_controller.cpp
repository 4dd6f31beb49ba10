#include "platform/vehicle/ai_car_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/car_controller.h"

namespace vehicle {

using engine::Vec3;

namespace {

constexpr float kStuckKmh = 2;
constexpr float kObstacleDecel = 3;  // m/s^2 planned when slowing for an obstacle

}  // namespace

void AiCarController::start() {
  if (CarController* car = getComponent<CarController>()) car->inputSource = InputSource::External;
  onAiStart();
}

void AiCarController::onDisabled() {
  // Zones left while inactive send no exit.
  zone_.reset();
  stuckTime_ = 0;
  driving_ = false;
}

void AiCarController::onTriggerEnter(engine::GameObject& other) {
  if (BrakingZone* z = other.getComponent<BrakingZone>()) zone_ = engine::Ref<BrakingZone>(z);
}

void AiCarController::onTriggerExit(engine::GameObject& other) {
  if (BrakingZone* z = other.getComponent<BrakingZone>(); z && zone_ == z) zone_.reset();
}

void AiCarController::fixedUpdate() {
  CarController* car = car_.get(*this);
  if (!car) return;
  if (!car->canControl || !canDriveThisStep()) {
    if (driving_) car->input = Controls{};
    driving_ = false;
    return;
  }
  driving_ = true;
  drive(*car, engine().time().deltaTime());
}

void AiCarController::drive(CarController& car, float dt) {
  WaypointContainer* route = waypointsContainer.get();
  std::size_t count = route ? route->count() : 0;
  if (count == 0) {
    car.input = {0, 0, 0, 1};  // nowhere to go: stand
    targetSpeed_ = 0;
    return;
  }
  if (currentWaypointIndex < 0 || static_cast<std::size_t>(currentWaypointIndex) >= count) {
    if (!reportedIndex_)
      engine().log().error("ai car: waypoint " + std::to_string(currentWaypointIndex) +
                           " out of range (" + std::to_string(count) + " waypoints) on '" +
                           gameObject().name() + "'; going on from waypoint 0");
    reportedIndex_ = true;
    currentWaypointIndex = 0;
  }

  const engine::Transform& t = car.transform();
  Vec3 position = t.position();
  auto index = static_cast<std::size_t>(currentWaypointIndex);
  // A waypoint's world position walks its whole chain of parents: asked once a step.
  Vec3 target = route->position(index);
  if (engine::length(flat(target - position)) < passDistance) {
    index = (index + 1) % count;
    currentWaypointIndex = static_cast<int>(index);
    target = route->position(index);
  }

  Vec3 local = t.inverseTransformDirection(target - position);
  float angle = std::atan2(local.x, local.z) * engine::kRad2Deg;
  float limit = std::max(1.0f, car.steerLimit());
  float steer = std::clamp(angle / limit, -1.0f, 1.0f);

  float desired = route->targetSpeed(index);
  if (BrakingZone* z = zone_.get(); z && z->isActiveAndEnabled())
    desired = std::min(desired, z->targetSpeed);
  else
    zone_.reset();
  desired = std::min(desired, car.settings.topSpeedKmh);
  // Sharp turns ahead: slow down (down to a third for a right angle or more).
  desired *= engine::lerp(1.0f, 0.35f, engine::clamp01((std::abs(angle) - 10) / 60));

  float speed = car.speedKmh();
  bool blocked = false;
  if (useObstacleAvoidance) {
    if (auto* physics = engine::physicsOf(engine())) {
      // Far enough to stop from this speed braking gently, plus the probe's own length.
      float v = std::max(0.0f, speed) / 3.6f;
      float reach = obstacleProbeLength + obstacleStopDistance + v * v / (2 * kObstacleDecel);
      Vec3 dir = engine::normalize(flat(t.forward()));
      auto hit =
          physics->raycast(position + Vec3{0, 0.8f, 0}, dir, reach, obstacleLayers, car.body());
      const engine::RigidBody* ahead = hit ? hit->rigidBody : nullptr;
      // Oncoming traffic is not waited for: two cars that meet nose to nose (where a two-way
      // route turns back on itself) would otherwise wait for each other for good.
      if (ahead && engine::dot(flat(ahead->transform().forward()), dir) >= -0.5f) {
        blocked = true;
        float free = std::max(0.0f, hit->distance - obstacleStopDistance);
        desired = std::min(desired, 3.6f * std::sqrt(2 * kObstacleDecel * free));
      }
    }
  }
  targetSpeed_ = desired;

  Controls c{0, 0, steer, 0};
  float error = desired - speed;
  if (desired < 3 && speed < 5) {
    c.handbrake = 1;  // hold, do not let brake-at-a-standstill back it up
  } else if (error > 0) {
    c.throttle = engine::clamp01(error / 12);
  } else if (error < -2) {
    c.brake = engine::clamp01(-error / 6);
  }
  car.input = c;
  resetIfStuck(car, dt, desired > 5 && !blocked);
}

void AiCarController::resetIfStuck(CarController& car, float dt, bool wantsToMove) {
  if (!wantsToMove || std::abs(car.speedKmh()) > kStuckKmh) {
    stuckTime_ = 0;
    return;
  }
  stuckTime_ += dt;
  if (stuckTime_ < stuckResetSeconds) return;
  stuckTime_ = 0;
  // Back onto the route: the nearest point of the leg toward the current waypoint, a little
  // above it, facing that waypoint.
  WaypointContainer& route = *waypointsContainer;
  std::size_t count = route.count();
  auto index = static_cast<std::size_t>(currentWaypointIndex);
  Vec3 to = route.position(index);
  Vec3 from = route.position((index + count - 1) % count);
  Vec3 leg = to - from;
  float len2 = engine::dot(leg, leg);
  float s = len2 > 1e-6f
                ? engine::clamp01(engine::dot(car.transform().position() - from, leg) / len2)
                : 0.0f;
  Vec3 place = from + leg * s;
  // Out of sight: the first waypoint on from here that nobody sees, heading for the one after it.
  for (std::size_t k = 0; k < count && seenAt(place); ++k) {
    from = route.position(index);
    index = (index + 1) % count;
    to = route.position(index);
    place = from;
  }
  currentWaypointIndex = static_cast<int>(index);
  Vec3 facing = flat(to - place);
  engine::Quat rotation = engine::length(facing) > 1e-3f ? engine::Quat::lookRotation(facing)
                                                         : car.transform().rotation();
  car.resetTo(place + Vec3{0, 1.5f, 0}, rotation);
  engine().log().info({"ai car: '", gameObject().name(), "' was stuck and is back on its route"});
}

}  // namespace vehicle
