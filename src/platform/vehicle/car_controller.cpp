#include "platform/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/physics_access.h"

namespace vehicle {

using engine::BodyId;
using engine::PhysicsAccess;
using engine::PhysicsSystem;
using engine::Quat;
using engine::Vec3;
using engine::VehicleId;
using engine::VehiclePhysics;

namespace {

constexpr float kLimiterBandKmh = 4;    // the torque fades out over this much below top speed
constexpr float kStoppedKmh = 1.5f;     // slower than this counts as standing
constexpr float kReverseDelay = 0.25f;  // braking this long while stopped engages reverse
constexpr float kIdleRpm = 800, kMaxRpm = 2600;
// The lean the righting help works in: from 8 degrees (its sine) to where the body lies on its
// side.
constexpr float kSinLeanHelpedFrom = 0.139f;
constexpr float kLeanHelpedUpTo = 0.2f;  // the body's up, straight up = 1

// Lands exactly on the target once it is within one step, so the value cannot overshoot and jitter
// around it.
float moveTowards(float from, float to, float maxStep) {
  if (std::abs(to - from) <= maxStep) return to;
  return from + (to > from ? maxStep : -maxStep);
}

// A steering wheel counts as front even when not marked so, which also keeps the handbrake off it.
bool isFront(const Wheel& w) {
  return w.front || w.steers;
}

}  // namespace

// --- Wheel -----------------------------------------------------------------------------------

Vec3 Wheel::colliderCenterWorld() const {
  return transform().position();
}

// --- CarController ---------------------------------------------------------------------------

engine::RigidBody* CarController::body() const {
  return body_.get(*this);
}

// The physics vehicle's own speed is preferred. Before one exists, the body's velocity along its
// forward axis stands in (m/s times 3.6), and without a body the speed is 0.
float CarController::speedKmh() const {
  if (PhysicsSystem* ps = engine::physicsOf(engine())) {
    VehiclePhysics& vp = PhysicsAccess::vehicles(*ps);
    if (vp.contains(state_.vehicle)) return vp.speedKmh(state_.vehicle);
  }
  engine::RigidBody* rb = body();
  return rb ? engine::dot(rb->velocity(), transform().forward()) * 3.6f : 0.0f;
}

float CarController::steerLimit() const {
  return steerLimitAt(speedKmh());
}

// Takes the sign off the speed, so reversing narrows the steering too. With the default settings,
// 55 km/h and a 4 m wheel base, the blend gives 20.5 degrees but the sideways cap about 5.9, so
// the cap wins.
float CarController::steerLimitAt(float speedKmh) const {
  float speed = std::abs(speedKmh);
  float top = std::max(1.0f, settings.topSpeedKmh);
  float limit = engine::lerp(settings.maxSteerAngle,
                             std::min(settings.maxSteerAngle, settings.highSpeedSteerAngle),
                             engine::clamp01(speed / top));
  // Turning on a circle of radius L / tan(angle) at v asks for v^2 tan(angle) / L sideways.
  float v = speed / 3.6f, base = wheelBase();
  // Near standstill the division by v squared would blow up, and a tiny base would cap the angle
  // near zero; in both cases the blend alone decides.
  if (settings.steerLateralAccel > 0 && base > 0.1f && v > 1) {
    float cap = std::atan(settings.steerLateralAccel * base / (v * v)) * engine::kRad2Deg;
    limit = std::min(limit, cap);
  }
  return std::max(0.0f, limit);
}

// The stored value is used while a vehicle exists; otherwise the wheels are measured on each call.
float CarController::wheelBase() const {
  return state_.vehicle ? state_.wheelBase : measureWheelBase();
}

// Spread of the wheels along the vehicle's own forward axis. The first wheel seeds both ends, so
// wheels at 1 m and 3 m give 2, not 3 measured from the origin. One wheel gives 0.
float CarController::measureWheelBase() const {
  float lo = 0, hi = 0;
  bool any = false;
  for (const auto& r : wheels) {
    Wheel* w = r.get();
    if (!w) continue;
    float z =
        transform().inverseTransformDirection(w->transform().position() - transform().position()).z;
    lo = any ? std::min(lo, z) : z;
    hi = any ? std::max(hi, z) : z;
    any = true;
  }
  return hi - lo;
}

void CarController::resetTo(Vec3 position, Quat rotation) {
  transform().setPositionAndRotation(position, rotation);
  if (engine::RigidBody* rb = body()) {
    rb->setVelocity({});
    rb->setAngularVelocity({});
  }
  state_.steerSmoothed = 0;
  state_.leaning = 0;
  state_.reverse = false;
  state_.stoppedBraking = 0;
  state_.gear = 1;
}

// Forgetting the failed chassis gives it one more try. A kept vehicle still matches its wheel
// slots, so they are cleared only when there is none to reset.
void CarController::onEnabled() {
  state_.triedBody = {};
  PhysicsSystem* ps = engine::physicsOf(engine());
  if (state_.vehicle && ps)
    PhysicsAccess::vehicles(*ps).reset(state_.vehicle);
  else
    state_.wheelSlots.clear();
}

// A car switched off with its object keeps its vehicle: it leaves the world with the parked body
// and comes back with it (traffic sleeps and wakes all through a drive). Switched off alone, the
// controller lets go of it.
void CarController::onDisabled() {
  if (gameObject().activeInHierarchy())
    releaseVehicle();
  else
    forgetWheelContacts();
}

void CarController::onDestroyed() {
  releaseVehicle();
}

// Clearing the handle makes ensureVehicle() build a new vehicle at the next physics step if the
// controller runs again.
void CarController::releaseVehicle() {
  if (PhysicsSystem* ps = engine::physicsOf(engine()))
    PhysicsAccess::vehicles(*ps).removeVehicle(state_.vehicle);
  state_.vehicle = {};
  forgetWheelContacts();
}

void CarController::forgetWheelContacts() {
  for (const auto& r : wheels)
    if (Wheel* w = r.get()) {
      w->grounded_ = false;
      w->ground_.reset();
    }
}

// The vehicle rides on the rigid body's current body: it is made when the body first exists
// and again whenever the body is rebuilt. A kinematic chassis has none until it is dynamic.
bool CarController::ensureVehicle() {
  PhysicsSystem* ps = engine::physicsOf(engine());
  engine::RigidBody* rb = body();
  if (!ps || !rb) return false;
  BodyId chassis = PhysicsAccess::body(*ps, *rb);
  VehiclePhysics& vp = PhysicsAccess::vehicles(*ps);
  VehicleId current = state_.vehicle;
  if (vp.contains(current) && vp.chassis(current) == chassis) return true;
  vp.removeVehicle(current);
  state_.vehicle = {};
  if (!chassis || !PhysicsAccess::world(*ps).isDynamic(chassis) || chassis == state_.triedBody)
    return false;

  engine::VehicleDesc desc;
  state_.wheelSlots.assign(wheels.size(), -1);
  Quat inverse = transform().rotation().inverse();
  Vec3 origin = transform().position();
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    Wheel* w = wheels[i].get();
    if (!w) continue;
    engine::WheelDesc d;
    d.connectionPoint =
        inverse * (w->transform().position() - origin) + Vec3{0, w->suspensionDistance, 0};
    d.radius = w->radius;
    d.suspensionRestLength = w->suspensionDistance;
    d.maxSuspensionTravel = w->suspensionDistance;
    d.suspensionStiffness = w->suspensionStiffness;
    d.dampingCompression = w->suspensionDamping;
    d.dampingRelaxation = w->suspensionDamping;
    d.frictionSlip = w->grip;
    d.rollInfluence = w->rollInfluence;
    d.steers = w->steers;
    d.driven = true;  // forces are set per wheel by drive type
    state_.wheelSlots[i] = static_cast<int>(desc.wheels.size());
    desc.wheels.push_back(d);
  }
  if (desc.wheels.empty()) {
    engine().log().error("car controller: '" + gameObject().name() + "' has no wheels");
    state_.triedBody = chassis;
    return false;
  }
  VehicleId made = vp.addVehicle(chassis, desc);
  if (!made) {
    state_.triedBody = chassis;  // the reason is in the log; not again for this body
    return false;
  }
  state_.vehicle = made;
  state_.wheelBase = measureWheelBase();
  state_.wheelSide.assign(wheels.size(), 0);
  for (std::size_t i = 0; i < wheels.size(); ++i)
    if (Wheel* w = wheels[i].get())
      state_.wheelSide[i] = (inverse * (w->transform().position() - origin)).x < 0 ? -1.0f : 1.0f;
  return true;
}

void CarController::update() {
  updateWheelVisuals();
  onUpdateEnd();
}

void CarController::fixedUpdate() {
  if (ensureVehicle()) {
    applyDrive(engine().time().deltaTime());
    updateWheelContacts();
    helpOntoAllWheels(engine().time().deltaTime());
  }
  onFixedUpdateEnd();
}

// Leaning with the upper side's wheels all in the air for a moment, the body is turned back
// about its length toward level. A lean with wheels on both sides down (a side slope) is left
// to the physics, and so is a vehicle on its side or roof (the reset's job). A hard lean leaves
// even the lower wheels' rays short of the ground, so the lean decides, not the contacts below.
void CarController::helpOntoAllWheels(float dt) {
  const CarSettings& s = settings;
  float& leaning = state_.leaning;
  const Quat turn = transform().rotation();
  // The sine of the lean about the length: positive when the right side is down. Level driving
  // ends here.
  const float sinLean = -(turn * Vec3::right()).y;
  if (s.rightingTorque <= 0 || std::abs(sinLean) < kSinLeanHelpedFrom ||
      (turn * Vec3::up()).y < kLeanHelpedUpTo) {
    leaning = 0;
    return;
  }
  const float upperSide = sinLean > 0 ? -1.0f : 1.0f;
  for (std::size_t i = 0; i < wheels.size() && i < state_.wheelSide.size(); ++i) {
    const Wheel* w = wheels[i].get();
    if (w && w->grounded_ && state_.wheelSide[i] == upperSide) {
      leaning = 0;
      return;
    }
  }
  leaning += dt;
  engine::RigidBody* rb = body();
  if (!rb || leaning < s.rightingDelay) return;
  const Vec3 forward = turn * Vec3::forward();
  const float lean = std::asin(std::clamp(sinLean, -1.0f, 1.0f));
  const float rate = engine::dot(rb->angularVelocity(), forward);
  const float mass = std::max(0.0f, rb->mass);
  rb->addTorque(forward * (mass * (s.rightingTorque * lean - s.rightingDamping * rate)));
}

void CarController::applyDrive(float dt) {
  PhysicsSystem& ps = *engine::physicsOf(engine());
  VehiclePhysics& vp = PhysicsAccess::vehicles(ps);
  const CarSettings& s = settings;
  Controls c = canControl ? Controls{clean(input.throttle, 0, 1), clean(input.brake, 0, 1),
                                     clean(input.steering, -1, 1), clean(input.handbrake, 0, 1)}
                          : Controls{0, 0, 0, 1};
  float speed = vp.speedKmh(state_.vehicle);

  // Steering eases toward the input, faster on its way back to the centre.
  float& steer = state_.steerSmoothed;
  bool returning = c.steering * steer < 0 || std::abs(c.steering) < std::abs(steer);
  steer = moveTowards(steer, c.steering,
                      std::max(0.0f, returning ? s.steerReturnSpeed : s.steerSpeed) * dt);
  float steerDeg = steer * steerLimitAt(speed);

  Pedals p = readPedals(c, speed, dt);
  float torque = p.drive * std::max(0.0f, s.maxEngineTorque) * gearFactor(speed);
  float brakeTorque = p.brake * std::max(0.0f, s.maxBrakeTorque);
  // No pedal: the engine's drag slows a rolling vehicle, and one standing still is held there
  // (hill hold), so a truck left alone on a slope does not roll back off the road.
  if (p.drive == 0 && p.brake == 0)
    brakeTorque =
        std::max(0.0f, std::abs(speed) < kStoppedKmh ? s.maxBrakeTorque : s.idleBrakeTorque);
  splitOverWheels(ps, vp, torque, brakeTorque, c.handbrake * std::max(0.0f, s.handbrakeTorque),
                  steerDeg);
}

// Works as a two-state machine, forward and reverse. The second block is a separate test, not an
// else, so the step that engages reverse already drives backwards instead of braking once more.
CarController::Pedals CarController::readPedals(const Controls& c, float speed, float dt) {
  bool& reverse = state_.reverse;
  float& stoppedBraking = state_.stoppedBraking;
  Pedals p;
  if (!reverse) {
    p.drive = c.throttle;
    if (c.brake > 0.05f) {
      p.brake = c.brake;
      // Any throttle restarts the wait, so holding both pedals at standstill never slips into
      // reverse.
      if (speed > kStoppedKmh || c.throttle > 0.05f) {
        stoppedBraking = 0;
      } else {
        stoppedBraking += dt;  // hold still a moment, then back up
        if (stoppedBraking >= kReverseDelay) reverse = true;
      }
    } else {
      stoppedBraking = 0;
    }
  }
  if (reverse) {
    p.drive = -c.brake;
    p.brake = 0;
    if (c.throttle > 0.05f) {
      // Still rolling backwards: throttle brakes until the speed is almost zero, and only then
      // does the box go forward.
      if (speed < -kStoppedKmh) {
        p.brake = c.throttle;
      } else {
        reverse = false;
        stoppedBraking = 0;
        p.drive = c.throttle;
      }
    }
  }
  // Full torque up to 4 km/h below the limit, then a linear fade: with a top speed of 110, 108
  // km/h leaves half. Reverse does the same with its own limit, where speed is negative.
  if (p.drive > 0) p.drive *= engine::clamp01((settings.topSpeedKmh - speed) / kLimiterBandKmh);
  if (p.drive < 0)
    p.drive *= engine::clamp01((settings.reverseTopSpeedKmh + speed) / kLimiterBandKmh);
  return p;
}

// An automatic box: up near the top of a gear's band, down well below the band under it. The
// torque multiplier falls geometrically from lowGearTorqueFactor in first to 1 in top gear.
float CarController::gearFactor(float speed) {
  const CarSettings& s = settings;
  int& gear = state_.gear;
  int n = std::max(1, s.gears);
  gear = std::clamp(gear, 1, n);
  float top = std::max(1.0f, s.topSpeedKmh);
  auto bandTop = [&](int g) { return top * float(g) / float(n); };
  float v = std::abs(speed);
  if (gear < n && v > 0.92f * bandTop(gear))
    ++gear;
  else if (gear > 1 && v < 0.7f * bandTop(gear - 1))
    --gear;
  float band = state_.reverse ? std::max(1.0f, s.reverseTopSpeedKmh) : bandTop(gear);
  state_.rpm = kIdleRpm + (kMaxRpm - kIdleRpm) * engine::clamp01(v / band);
  if (state_.reverse) return s.lowGearTorqueFactor;
  return std::pow(std::max(1.0f, s.lowGearTorqueFactor),
                  s.gears > 1 ? float(s.gears - gear) / float(s.gears - 1) : 0.0f);
}

// Counts the wheels first, since every share depends on the totals, then sets each one. Entries
// without a slot are skipped in both passes, so the shares still add up.
void CarController::splitOverWheels(PhysicsSystem& ps, VehiclePhysics& vp, float torque,
                                    float brakeTorque, float hand, float steerDeg) {
  VehicleId id = state_.vehicle;
  const std::vector<int>& slots = state_.wheelSlots;
  int fronts = 0, rears = 0, count = 0;
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    Wheel* w = wheels[i].get();
    if (!w || i >= slots.size() || slots[i] < 0) continue;
    ++count;
    (isFront(*w) ? fronts : rears) += 1;
  }
  if (count == 0) return;
  float frontShare = 0;
  switch (settings.driveType) {
    case DriveType::FrontWheelDrive:
      frontShare = 1;
      break;
    case DriveType::RearWheelDrive:
      frontShare = 0;
      break;
    case DriveType::AllWheelDrive:
      // Gives every wheel the same torque: with 2 front wheels of 6, the front third split by 2
      // and the rear two thirds split by 4 are both a sixth.
      frontShare = float(fronts) / float(count);
      break;
    case DriveType::BiasedAllWheelDrive:
      frontShare = engine::clamp01(settings.frontTorqueShare);
      break;
  }
  // With no wheels on one side, its share would be lost, so the other side takes all of it,
  // whatever the drive type.
  if (fronts == 0) frontShare = 0;
  if (rears == 0) frontShare = 1;
  // A tyre cannot push harder than its grip times its share of the weight. (The physics'
  // wheels limit sideways grip only, so without this a driven wheel would never spin.)
  float mass = 0;
  if (engine::RigidBody* rb = body()) mass = std::max(0.0f, rb->mass);
  float gravity = std::abs(PhysicsAccess::world(ps).settings().gravity.y);
  float weightShare = mass * gravity / float(count);

  for (std::size_t i = 0; i < wheels.size(); ++i) {
    Wheel* w = wheels[i].get();
    if (!w || i >= slots.size() || slots[i] < 0) continue;
    bool front = isFront(*w);
    float radius = std::max(0.05f, w->radius);
    float share = front ? frontShare / float(std::max(1, fronts))
                        : (1 - frontShare) / float(std::max(1, rears));
    float wheelTorque = torque * share;
    // A 1500 kg car on 4 wheels with grip 1.5 and radius 0.45 m carries about 3679 N per wheel, so
    // each can pass on about 2483 N·m. Rear drive in first gear asks 2750 of each rear wheel and
    // is cut to that.
    float traction = std::max(0.0f, w->grip) * weightShare * radius;
    wheelTorque = std::clamp(wheelTorque, -traction, traction);
    float wheelBrake = brakeTorque / float(count);
    // Drive is cut on a handbraked wheel so the engine does not pull against the brake; front
    // wheels keep theirs.
    if (!front && hand > 0) {
      wheelBrake += hand / float(std::max(1, rears));
      wheelTorque = 0;
    }
    // Torque over radius is the force at the road; the radius has a floor of 0.05 m to keep this
    // finite.
    vp.setEngineForce(id, slots[i], wheelTorque / radius);
    vp.setBrake(id, slots[i], wheelBrake / radius);
    vp.setSteering(id, slots[i], w->steers ? steerDeg : 0);
  }
}

// Runs after the forces are set, and clears the ground reference of a wheel in the air so an old
// one does not linger.
void CarController::updateWheelContacts() {
  PhysicsSystem& ps = *engine::physicsOf(engine());
  VehiclePhysics& vp = PhysicsAccess::vehicles(ps);
  for (std::size_t i = 0; i < wheels.size() && i < state_.wheelSlots.size(); ++i) {
    Wheel* w = wheels[i].get();
    if (!w || state_.wheelSlots[i] < 0) continue;
    engine::WheelContact contact = vp.wheelContact(state_.vehicle, state_.wheelSlots[i]);
    w->grounded_ = contact.inContact;
    engine::GameObject* ground =
        contact.inContact ? PhysicsAccess::objectOf(ps, contact.groundUser) : nullptr;
    w->ground_ = engine::Ref<engine::GameObject>(ground);
  }
}

void CarController::updateWheelVisuals() {
  if (!engine().drawsFrames()) return;  // nothing shows them
  PhysicsSystem* ps = engine::physicsOf(engine());
  if (!ps || !state_.vehicle) return;
  VehiclePhysics& vp = PhysicsAccess::vehicles(*ps);
  VehicleId id = state_.vehicle;
  // Frames can run before a vehicle is made or after the physics has dropped it, so the handle is
  // checked here again.
  if (!vp.contains(id)) return;
  for (std::size_t i = 0; i < wheels.size() && i < state_.wheelSlots.size(); ++i) {
    Wheel* w = wheels[i].get();
    engine::GameObject* visual = w ? w->visual.get() : nullptr;
    // The wheel object itself marks where the wheel hangs; only a separate mesh spins.
    if (!visual || visual == &w->gameObject() || state_.wheelSlots[i] < 0) continue;
    engine::Pose pose = vp.wheelWorldPose(id, state_.wheelSlots[i]);
    visual->transform().setPositionAndRotation(pose.position, pose.rotation);
  }
}

}  // namespace vehicle
