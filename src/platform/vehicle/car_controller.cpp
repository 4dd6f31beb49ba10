#include "platform/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/physics_access.h"
#include "platform/vehicle/on_screen_controls.h"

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

uint64_t pack(VehicleId id) {
  return (uint64_t{id.generation} << 32) | id.index;
}
VehicleId unpack(uint64_t v) {
  return {static_cast<uint32_t>(v & 0xffffffffu), static_cast<uint32_t>(v >> 32)};
}
uint64_t pack(BodyId id) {
  return (uint64_t{id.generation} << 32) | id.index;
}

float clean(float v, float lo, float hi) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
}

float moveTowards(float from, float to, float maxStep) {
  if (std::abs(to - from) <= maxStep) return to;
  return from + (to > from ? maxStep : -maxStep);
}

bool isFront(const Wheel& w) {
  return w.front || w.steers;
}

}  // namespace

// --- Wheel -----------------------------------------------------------------------------------

Vec3 Wheel::colliderCenterWorld() const {
  return transform().position();
}

// --- CarController ---------------------------------------------------------------------------

CarController::CarController(const CarController& o)
    : Behaviour(o),
      wheels(o.wheels),
      driveType(o.driveType),
      maxEngineTorque(o.maxEngineTorque),
      frontTorqueShare(o.frontTorqueShare),
      maxBrakeTorque(o.maxBrakeTorque),
      handbrakeTorque(o.handbrakeTorque),
      idleBrakeTorque(o.idleBrakeTorque),
      maxSteerAngle(o.maxSteerAngle),
      highSpeedSteerAngle(o.highSpeedSteerAngle),
      steerLateralAccel(o.steerLateralAccel),
      steerSpeed(o.steerSpeed),
      topSpeedKmh(o.topSpeedKmh),
      reverseTopSpeedKmh(o.reverseTopSpeedKmh),
      gears(o.gears),
      lowGearTorqueFactor(o.lowGearTorqueFactor),
      canControl(o.canControl),
      inputSource(o.inputSource),
      input(o.input) {}

engine::RigidBody* CarController::body() const {
  return getComponent<engine::RigidBody>();
}

float CarController::speedKmh() const {
  if (PhysicsSystem* ps = engine::physicsOf(engine())) {
    VehiclePhysics& vp = PhysicsAccess::vehicles(*ps);
    if (vp.contains(unpack(vehicle_))) return vp.speedKmh(unpack(vehicle_));
  }
  engine::RigidBody* rb = body();
  return rb ? engine::dot(rb->velocity(), transform().forward()) * 3.6f : 0.0f;
}

float CarController::steerLimit() const {
  float speed = std::abs(speedKmh());
  float top = std::max(1.0f, topSpeedKmh);
  float limit = engine::lerp(maxSteerAngle, std::min(maxSteerAngle, highSpeedSteerAngle),
                             engine::clamp01(speed / top));
  // Turning on a circle of radius L / tan(angle) at v asks for v^2 tan(angle) / L sideways.
  float v = speed / 3.6f, base = wheelBase();
  if (steerLateralAccel > 0 && base > 0.1f && v > 1) {
    float cap = std::atan(steerLateralAccel * base / (v * v)) * engine::kRad2Deg;
    limit = std::min(limit, cap);
  }
  return std::max(0.0f, limit);
}

float CarController::wheelBase() const {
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
  steerSmoothed_ = 0;
  reverse_ = false;
  stoppedBraking_ = 0;
  gear_ = 1;
}

void CarController::onEnabled() {
  triedBody_ = 0;
  PhysicsSystem* ps = engine::physicsOf(engine());
  if (vehicle_ && ps)
    PhysicsAccess::vehicles(*ps).reset(unpack(vehicle_));
  else
    wheelSlots_.clear();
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

void CarController::releaseVehicle() {
  if (PhysicsSystem* ps = engine::physicsOf(engine()))
    PhysicsAccess::vehicles(*ps).removeVehicle(unpack(vehicle_));
  vehicle_ = 0;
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
  VehicleId current = unpack(vehicle_);
  if (vp.contains(current) && vp.chassis(current) == chassis) return true;
  vp.removeVehicle(current);
  vehicle_ = 0;
  if (!chassis || !PhysicsAccess::world(*ps).isDynamic(chassis) || pack(chassis) == triedBody_)
    return false;

  engine::VehicleDesc desc;
  wheelSlots_.assign(wheels.size(), -1);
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
    wheelSlots_[i] = static_cast<int>(desc.wheels.size());
    desc.wheels.push_back(d);
  }
  if (desc.wheels.empty()) {
    engine().log().error("car controller: '" + gameObject().name() + "' has no wheels");
    triedBody_ = pack(chassis);
    return false;
  }
  VehicleId made = vp.addVehicle(chassis, desc);
  if (!made) {
    triedBody_ = pack(chassis);  // the reason is in the log; not again for this body
    return false;
  }
  vehicle_ = pack(made);
  return true;
}

void CarController::update() {
  if (inputSource == InputSource::Player) readPlayerInput();
  updateWheelVisuals();
  onUpdateEnd();
}

void CarController::fixedUpdate() {
  if (ensureVehicle()) {
    applyDrive(engine().time().deltaTime());
    updateWheelContacts();
  }
  onFixedUpdateEnd();
}

void CarController::readPlayerInput() {
  const engine::Input& in = engine().input();
  auto key = [&](const char* a, const char* b) { return in.getKey(a) || in.getKey(b); };
  float steer = (key("Right", "D") ? 1.0f : 0.0f) - (key("Left", "A") ? 1.0f : 0.0f);
  float gas = key("Up", "W") ? 1.0f : 0.0f;
  float brake = key("Down", "S") ? 1.0f : 0.0f;
  float handbrake = key("Left Shift", "B") ? 1.0f : 0.0f;

  auto axis = [&](const char* name) {
    float v = in.axis(name);
    return std::isfinite(v) && std::abs(v) > 0.08f ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
  };
  float h = axis("Horizontal"), v = axis("Vertical");
  if (std::abs(h) > std::abs(steer)) steer = h;
  gas = std::max({gas, v, axis("Gas")});
  brake = std::max({brake, -v, axis("Brake")});
  handbrake = std::max(handbrake, axis("Handbrake"));

  if (const DrivingControls* dc = engine().system<DrivingControls>()) {
    float screen = dc->mode() == ControlMode::SteeringWheel
                       ? clean(dc->wheelSteer, -1, 1)
                       : (dc->rightHeld ? 1.0f : 0.0f) - (dc->leftHeld ? 1.0f : 0.0f);
    if (std::abs(screen) > std::abs(steer)) steer = screen;
    if (dc->gasHeld) gas = 1;
    if (dc->brakeHeld) brake = 1;
  }
  input = {gas, brake, steer, handbrake};
}

void CarController::applyDrive(float dt) {
  PhysicsSystem& ps = *engine::physicsOf(engine());
  VehiclePhysics& vp = PhysicsAccess::vehicles(ps);
  VehicleId id = unpack(vehicle_);
  Controls c = canControl ? Controls{clean(input.throttle, 0, 1), clean(input.brake, 0, 1),
                                     clean(input.steering, -1, 1), clean(input.handbrake, 0, 1)}
                          : Controls{0, 0, 0, 1};
  float speed = vp.speedKmh(id);

  // Steering eases toward the input, faster on its way back to the centre.
  bool returning =
      c.steering * steerSmoothed_ < 0 || std::abs(c.steering) < std::abs(steerSmoothed_);
  steerSmoothed_ =
      moveTowards(steerSmoothed_, c.steering, steerSpeed * dt * (returning ? 2.0f : 1.0f));
  float steerDeg = steerSmoothed_ * steerLimit();

  // Pedals to drive (signed, -1..1) and brake (0..1).
  float drive = 0, brake = 0;
  if (!reverse_) {
    drive = c.throttle;
    if (c.brake > 0.05f) {
      if (speed > kStoppedKmh || c.throttle > 0.05f) {
        brake = c.brake;
        stoppedBraking_ = 0;
      } else {
        brake = c.brake;  // hold still a moment, then back up
        stoppedBraking_ += dt;
        if (stoppedBraking_ >= kReverseDelay) reverse_ = true;
      }
    } else {
      stoppedBraking_ = 0;
    }
  }
  if (reverse_) {
    drive = -c.brake;
    brake = 0;
    if (c.throttle > 0.05f) {
      if (speed < -kStoppedKmh) {
        brake = c.throttle;
      } else {
        reverse_ = false;
        stoppedBraking_ = 0;
        drive = c.throttle;
      }
    }
  }
  if (drive > 0) drive *= engine::clamp01((topSpeedKmh - speed) / kLimiterBandKmh);
  if (drive < 0) drive *= engine::clamp01((reverseTopSpeedKmh + speed) / kLimiterBandKmh);

  updateGear(speed);
  float factor = reverse_ ? lowGearTorqueFactor
                          : std::pow(std::max(1.0f, lowGearTorqueFactor),
                                     gears > 1 ? float(gears - gear_) / float(gears - 1) : 0.0f);
  float torque = drive * std::max(0.0f, maxEngineTorque) * factor;
  float brakeTorque = brake * std::max(0.0f, maxBrakeTorque);
  if (drive == 0 && brake == 0) brakeTorque = std::max(0.0f, idleBrakeTorque);

  // Who gets the torque.
  int fronts = 0, rears = 0, count = 0;
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    Wheel* w = wheels[i].get();
    if (!w || i >= wheelSlots_.size() || wheelSlots_[i] < 0) continue;
    ++count;
    (isFront(*w) ? fronts : rears) += 1;
  }
  if (count == 0) return;
  float frontShare = 0;
  switch (driveType) {
    case DriveType::FrontWheelDrive:
      frontShare = 1;
      break;
    case DriveType::RearWheelDrive:
      frontShare = 0;
      break;
    case DriveType::AllWheelDrive:
      frontShare = float(fronts) / float(count);
      break;
    case DriveType::BiasedAllWheelDrive:
      frontShare = engine::clamp01(frontTorqueShare);
      break;
  }
  if (fronts == 0) frontShare = 0;
  if (rears == 0) frontShare = 1;
  float hand = c.handbrake * std::max(0.0f, handbrakeTorque);
  // A tyre cannot push harder than its grip times its share of the weight. (The physics'
  // wheels limit sideways grip only, so without this a driven wheel would never spin.)
  float mass = 0;
  if (engine::RigidBody* rb = body()) mass = std::max(0.0f, rb->mass);
  float gravity = std::abs(PhysicsAccess::world(ps).settings().gravity.y);
  float weightShare = mass * gravity / float(count);

  for (std::size_t i = 0; i < wheels.size(); ++i) {
    Wheel* w = wheels[i].get();
    if (!w || i >= wheelSlots_.size() || wheelSlots_[i] < 0) continue;
    int slot = wheelSlots_[i];
    bool front = isFront(*w);
    float radius = std::max(0.05f, w->radius);
    float share = front ? frontShare / float(std::max(1, fronts))
                        : (1 - frontShare) / float(std::max(1, rears));
    float wheelTorque = torque * share;
    float traction = std::max(0.0f, w->grip) * weightShare * radius;
    wheelTorque = std::clamp(wheelTorque, -traction, traction);
    float wheelBrake = brakeTorque / float(count);
    if (!front && hand > 0) {
      wheelBrake += hand / float(std::max(1, rears));
      wheelTorque = 0;
    }
    vp.setEngineForce(id, slot, wheelTorque / radius);
    vp.setBrake(id, slot, wheelBrake / radius);
    vp.setSteering(id, slot, w->steers ? steerDeg : 0);
  }
}

void CarController::updateGear(float speed) {
  int n = std::max(1, gears);
  gear_ = std::clamp(gear_, 1, n);
  float top = std::max(1.0f, topSpeedKmh);
  auto bandTop = [&](int g) { return top * float(g) / float(n); };
  float s = std::abs(speed);
  if (gear_ < n && s > 0.92f * bandTop(gear_))
    ++gear_;
  else if (gear_ > 1 && s < 0.7f * bandTop(gear_ - 1))
    --gear_;
  float band = reverse_ ? std::max(1.0f, reverseTopSpeedKmh) : bandTop(gear_);
  rpm_ = kIdleRpm + (kMaxRpm - kIdleRpm) * engine::clamp01(s / band);
}

void CarController::updateWheelContacts() {
  PhysicsSystem& ps = *engine::physicsOf(engine());
  VehiclePhysics& vp = PhysicsAccess::vehicles(ps);
  for (std::size_t i = 0; i < wheels.size() && i < wheelSlots_.size(); ++i) {
    Wheel* w = wheels[i].get();
    if (!w || wheelSlots_[i] < 0) continue;
    engine::WheelContact contact = vp.wheelContact(unpack(vehicle_), wheelSlots_[i]);
    w->grounded_ = contact.inContact;
    engine::GameObject* ground =
        contact.inContact ? PhysicsAccess::objectOf(ps, contact.groundUser) : nullptr;
    w->ground_ = engine::Ref<engine::GameObject>(ground);
  }
}

void CarController::updateWheelVisuals() {
  PhysicsSystem* ps = engine::physicsOf(engine());
  if (!ps || !vehicle_) return;
  VehiclePhysics& vp = PhysicsAccess::vehicles(*ps);
  VehicleId id = unpack(vehicle_);
  if (!vp.contains(id)) return;
  for (std::size_t i = 0; i < wheels.size() && i < wheelSlots_.size(); ++i) {
    Wheel* w = wheels[i].get();
    engine::GameObject* visual = w ? w->visual.get() : nullptr;
    // The wheel object itself marks where the wheel hangs; only a separate mesh spins.
    if (!visual || visual == &w->gameObject() || wheelSlots_[i] < 0) continue;
    engine::Pose pose = vp.wheelWorldPose(id, wheelSlots_[i]);
    visual->transform().setPositionAndRotation(pose.position, pose.rotation);
  }
}

}  // namespace vehicle
