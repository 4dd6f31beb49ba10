#include "platform/physics/vehicle_physics.h"

#include <cmath>
#include <string>

#include "detail/physics_bodies.h"
#include "platform/core/log.h"

namespace engine {

namespace {

constexpr int kRightAxis = 0, kUpAxis = 1, kForwardAxis = 2;

bool usable(float v, float lo) {
  return std::isfinite(v) && v >= lo;
}

std::string checkWheel(const WheelDesc& w) {
  const Vec3& c = w.connectionPoint;
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
    return "non-finite connection point";
  if (!usable(w.radius, 0) || w.radius == 0) return "radius must be above 0";
  if (!usable(w.suspensionRestLength, 0) || !usable(w.maxSuspensionTravel, 0))
    return "negative or non-finite suspension length";
  if (!usable(w.suspensionStiffness, 0) || !usable(w.dampingCompression, 0) ||
      !usable(w.dampingRelaxation, 0) || !usable(w.maxSuspensionForce, 0))
    return "negative or non-finite suspension setting";
  if (!usable(w.frictionSlip, 0) || !usable(w.rollInfluence, 0))
    return "negative or non-finite grip";
  return {};
}

// Casts the suspension rays of one vehicle: never at its own chassis or at triggers, only at
// the layers the chassis meets. Bullet asks for the wheels in order, once each per update, which
// is how a hit is matched to its wheel.
//
// The wheels share one broadphase query per update: when Bullet asks for the first wheel, every
// wheel's ray is already placed, so one box around all of them finds what they can hit. A
// triangle mesh under that box (the road, the ground) gives up its few triangles there once,
// and each ray is tested against those alone instead of walking the mesh's tree again; other
// bodies are ray-tested as Bullet's own ray test would. The hit is the same nearest one that a
// full world ray test finds, computed the same way.
class WheelRaycaster final : public btVehicleRaycaster {
 public:
  WheelRaycaster(physics_detail::BodyTable& world, const btRigidBody& chassis,
                 std::vector<BodyId>& grounds)
      : world_(world), chassis_(chassis), grounds_(grounds) {
    // Sized for the road, the ground and a few bodies under a car, so driving allocates nothing.
    candidates_.reserve(16);
    patches_.reserve(4);
    near_.reserve(256);
  }

  void setVehicle(const btRaycastVehicle* vehicle) { vehicle_ = vehicle; }
  void beginUpdate() { next_ = 0; }

  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    std::size_t wheel = next_++;
    if (wheel == 0) gather();
    Hit hit = cast(from, to);
    const btRigidBody* body = hit.object ? btRigidBody::upcast(hit.object) : nullptr;
    if (wheel < grounds_.size()) grounds_[wheel] = body ? world_.idOf(body) : BodyId{};
    if (!body) return nullptr;
    result.m_hitPointInWorld.setInterpolate3(from, to, hit.fraction);
    result.m_hitNormalInWorld = hit.normal.normalized();
    result.m_distFraction = hit.fraction;
    return const_cast<btRigidBody*>(body);
  }

 private:
  struct Candidate {
    const btCollisionObject* object;
    btVector3 aabbMin, aabbMax;
    int patch = -1;                  // a mesh: its triangles near the rays
    std::size_t first = 0, end = 0;  // a mesh: this update's triangles in `near_`
  };
  struct Hit {
    const btCollisionObject* object = nullptr;
    btScalar fraction = 1;
    btVector3 normal{0, 1, 0};
  };

  // Everything the rays of this update can hit, and the mesh triangles under them.
  void gather() {
    candidates_.clear();
    near_.clear();
    if (!vehicle_) return;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
      const btWheelInfo& w = vehicle_->getWheelInfo(i);
      const btVector3& a = w.m_raycastInfo.m_hardPointWS;
      btVector3 b =
          a + w.m_raycastInfo.m_wheelDirectionWS * (w.getSuspensionRestLength() + w.m_wheelsRadius);
      lo.setMin(a), lo.setMin(b), hi.setMax(a), hi.setMax(b);
    }
    const btBroadphaseProxy* proxy = chassis_.getBroadphaseHandle();
    layers_ = proxy ? static_cast<uint32_t>(proxy->m_collisionFilterMask) : kAllLayers;
    Collect collect(*this);
    world_.bodiesIn(lo, hi, collect);
    for (MeshPatch& p : patches_)
      p.used = false;
    for (Candidate& c : candidates_) {
      if (c.object->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) continue;
      const MeshPatch& patch = *patchFor(*c.object, lo, hi);
      c.patch = static_cast<int>(&patch - patches_.data());
      // This update's few triangles: those whose box meets the rays' box, in the mesh's frame.
      btVector3 localLo, localHi;
      btTransformAabb(lo, hi, 0, patch.toLocal, localLo, localHi);
      c.first = near_.size();
      const std::vector<btVector3>& t = patch.triangles;
      for (std::size_t i = 0; i + 5 <= t.size(); i += 5)
        if (TestAabbAgainstAabb2(localLo, localHi, t[i + 3], t[i + 4]))
          near_.push_back(static_cast<uint32_t>(i));
      c.end = near_.size();
    }
  }

  // The triangles of one mesh under a box somewhat larger than the rays need, kept while the
  // rays stay inside it and the mesh stays as it was: a car covers the margin in several updates.
  struct MeshPatch {
    BodyId body;
    btTransform at;       // the mesh's pose when gathered
    btTransform toLocal;  // its inverse
    btVector3 scaling, lo, hi;
    std::vector<btVector3> triangles;  // mesh frame: three corners, then the triangle's box
    bool used = false;
  };
  static constexpr btScalar kPatchMargin = 1;

  MeshPatch* patchFor(const btCollisionObject& object, const btVector3& lo, const btVector3& hi) {
    const BodyId body = world_.idOf(&object);
    const auto* mesh = static_cast<const btBvhTriangleMeshShape*>(object.getCollisionShape());
    MeshPatch* patch = nullptr;
    for (MeshPatch& p : patches_)
      if (p.body == body) patch = &p;
    if (patch && patch->at == object.getWorldTransform() &&
        patch->scaling == mesh->getLocalScaling() && lo.x() >= patch->lo.x() &&
        lo.y() >= patch->lo.y() && lo.z() >= patch->lo.z() && hi.x() <= patch->hi.x() &&
        hi.y() <= patch->hi.y() && hi.z() <= patch->hi.z()) {
      patch->used = true;
      return patch;
    }
    if (!patch)
      for (MeshPatch& p : patches_)
        if (!p.used) patch = &p;  // one no mesh of this update needs: its storage is reused
    if (!patch) {
      patch = &patches_.emplace_back();
      patch->triangles.reserve(5 * 256);
    }
    const btVector3 margin(kPatchMargin, kPatchMargin, kPatchMargin);
    patch->body = body;
    patch->at = object.getWorldTransform();
    patch->toLocal = patch->at.inverse();
    patch->scaling = mesh->getLocalScaling();
    patch->lo = lo - margin;
    patch->hi = hi + margin;
    patch->used = true;
    patch->triangles.clear();
    // The box in the mesh's own frame, where its triangles are.
    btVector3 localLo, localHi;
    btTransformAabb(patch->lo, patch->hi, 0, patch->toLocal, localLo, localHi);
    Triangles gatherTriangles(patch->triangles);
    mesh->processAllTriangles(&gatherTriangles, localLo, localHi);
    return patch;
  }

  struct Collect final : btBroadphaseAabbCallback {
    explicit Collect(WheelRaycaster& r) : r_(r) {}
    bool process(const btBroadphaseProxy* proxy) override {
      if (!physics_detail::rayMayHit(*proxy, r_.layers_, false, &r_.chassis_)) return true;
      r_.candidates_.push_back({static_cast<const btCollisionObject*>(proxy->m_clientObject),
                                proxy->m_aabbMin, proxy->m_aabbMax});
      return true;
    }
    WheelRaycaster& r_;
  };

  struct Triangles final : btTriangleCallback {
    explicit Triangles(std::vector<btVector3>& out) : out_(out) {}
    void processTriangle(btVector3* t, int, int) override {
      btVector3 lo = t[0], hi = t[0];
      lo.setMin(t[1]), lo.setMin(t[2]), hi.setMax(t[1]), hi.setMax(t[2]);
      out_.push_back(t[0]), out_.push_back(t[1]), out_.push_back(t[2]);
      out_.push_back(lo), out_.push_back(hi);
    }
    std::vector<btVector3>& out_;
  };

  Hit cast(const btVector3& from, const btVector3& to) const {
    Hit best;
    btVector3 rayLo = from, rayHi = from;
    rayLo.setMin(to), rayHi.setMax(to);
    for (const Candidate& c : candidates_) {
      if (!TestAabbAgainstAabb2(rayLo, rayHi, c.aabbMin, c.aabbMax)) continue;
      if (c.patch >= 0)
        castAtTriangles(c, patches_[static_cast<std::size_t>(c.patch)], from, to, best);
      else
        castAtBody(c, from, to, best);
    }
    return best;
  }

  // As Bullet's triangle ray test: in the mesh's frame, both faces, the nearest hit on or within
  // a hair of a triangle's edges.
  void castAtTriangles(const Candidate& c, const MeshPatch& patch, const btVector3& from,
                       const btVector3& to, Hit& best) const {
    const btTransform& world = patch.at;
    const btVector3 a = patch.toLocal * from, b = patch.toLocal * to;
    btVector3 rayLo = a, rayHi = a;
    rayLo.setMin(b), rayHi.setMax(b);
    const std::vector<btVector3>& t = patch.triangles;
    for (std::size_t k = c.first; k < c.end; ++k) {
      const std::size_t i = near_[k];
      if (!TestAabbAgainstAabb2(rayLo, rayHi, t[i + 3], t[i + 4])) continue;
      const btVector3& v0 = t[i];
      const btVector3& v1 = t[i + 1];
      const btVector3& v2 = t[i + 2];
      btVector3 n = (v1 - v0).cross(v2 - v0);
      const btScalar d = v0.dot(n);
      const btScalar da = n.dot(a) - d, db = n.dot(b) - d;
      if (da * db >= 0) continue;
      const btScalar fraction = da / (da - db);
      if (!(fraction < best.fraction)) continue;
      const btScalar tolerance = n.length2() * btScalar(-0.0001);
      btVector3 p;
      p.setInterpolate3(a, b, fraction);
      const btVector3 p0 = v0 - p, p1 = v1 - p, p2 = v2 - p;
      if (p0.cross(p1).dot(n) < tolerance || p1.cross(p2).dot(n) < tolerance ||
          p2.cross(p0).dot(n) < tolerance)
        continue;
      n.normalize();
      best.object = c.object;
      best.fraction = fraction;
      best.normal = world.getBasis() * (da <= 0 ? -n : n);
    }
  }

  void castAtBody(const Candidate& c, const btVector3& from, const btVector3& to, Hit& best) const {
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    ray.m_closestHitFraction = best.fraction;
    btTransform fromT, toT;
    fromT.setIdentity(), toT.setIdentity();
    fromT.setOrigin(from), toT.setOrigin(to);
    btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(c.object),
                                    c.object->getCollisionShape(), c.object->getWorldTransform(),
                                    ray);
    if (!ray.hasHit() || !(ray.m_closestHitFraction < best.fraction)) return;
    best.object = c.object;
    best.fraction = ray.m_closestHitFraction;
    best.normal = ray.m_hitNormalWorld;
  }

  physics_detail::BodyTable& world_;
  const btRigidBody& chassis_;
  std::vector<BodyId>& grounds_;
  const btRaycastVehicle* vehicle_ = nullptr;
  std::size_t next_ = 0;
  uint32_t layers_ = kAllLayers;
  std::vector<Candidate> candidates_;
  std::vector<MeshPatch> patches_;
  std::vector<uint32_t> near_;
};

struct WheelInput {
  float engine = 0;
  float brake = 0;
  float maxSuspensionForce = 0;
  bool steers = false;
  bool driven = false;
};

}  // namespace

namespace physics_detail {

class Vehicle final : public btRaycastVehicle, public BodyAttachment {
 public:
  Vehicle(VehiclePhysics::Impl& owner, uint32_t index, physics_detail::BodyTable& world,
          btRigidBody& chassis, Vec3 bodyOffset, const VehicleDesc& desc)
      : btRaycastVehicle(btVehicleTuning{}, &chassis, &raycaster_),
        owner_(owner),
        index_(index),
        grounds_(desc.wheels.size()),
        raycaster_(world, chassis, grounds_) {
    setCoordinateSystem(kRightAxis, kUpAxis, kForwardAxis);
    raycaster_.setVehicle(this);
    for (const WheelDesc& w : desc.wheels)
      addWheelFrom(w, bodyOffset);
  }

  btActionInterface* action() override { return this; }
  void bodyRemoved() override;

  void updateAction(btCollisionWorld*, btScalar dt) override {
    const btRigidBody* chassis = getRigidBody();
    if (!chassis->isActive() || chassis->isStaticOrKinematicObject()) return;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      btWheelInfo& info = m_wheelInfo[static_cast<int>(i)];
      const WheelInput& in = inputs[i];
      info.m_engineForce = in.brake > 0 ? 0 : in.engine;
      // Bullet reads the brake as the largest impulse per sub-step.
      info.m_brake = in.brake * dt;
      info.m_maxSuspensionForce =
          in.maxSuspensionForce > 0 ? in.maxSuspensionForce : BT_LARGE_FLOAT;
    }
    raycaster_.beginUpdate();
    updateVehicle(dt);
    // Keep the spin angle small so it does not lose precision over a long drive.
    for (int i = 0; i < getNumWheels(); ++i)
      m_wheelInfo[i].m_rotation = std::remainder(m_wheelInfo[i].m_rotation, 2 * SIMD_PI);
  }

  BodyId ground(int wheel) const { return grounds_[static_cast<std::size_t>(wheel)]; }

  std::vector<WheelInput> inputs;

 private:
  void addWheelFrom(const WheelDesc& w, Vec3 bodyOffset) {
    btWheelInfoConstructionInfo ci;
    ci.m_chassisConnectionCS = toBt(w.connectionPoint - bodyOffset);
    ci.m_wheelDirectionCS = btVector3(0, -1, 0);
    // Bullet builds the wheel's forward as up x axle: this axle makes it the chassis' +Z.
    ci.m_wheelAxleCS = btVector3(-1, 0, 0);
    ci.m_suspensionRestLength = w.suspensionRestLength;
    ci.m_maxSuspensionTravelCm = w.maxSuspensionTravel * 100;
    ci.m_wheelRadius = w.radius;
    ci.m_suspensionStiffness = w.suspensionStiffness;
    ci.m_wheelsDampingCompression = w.dampingCompression;
    ci.m_wheelsDampingRelaxation = w.dampingRelaxation;
    ci.m_frictionSlip = w.frictionSlip;
    ci.m_maxSuspensionForce = BT_LARGE_FLOAT;
    ci.m_bIsFrontWheel = w.steers;
    btWheelInfo info(ci);
    info.m_rollInfluence = w.rollInfluence;
    // Bullet leaves the ray state unset until the first update; start hanging at rest.
    info.m_raycastInfo.m_contactNormalWS = btVector3(0, 1, 0);
    info.m_raycastInfo.m_contactPointWS = btVector3(0, 0, 0);
    info.m_raycastInfo.m_suspensionLength = w.suspensionRestLength;
    info.m_raycastInfo.m_isInContact = false;
    info.m_raycastInfo.m_groundObject = nullptr;
    info.m_raycastInfo.m_hardPointWS = btVector3(0, 0, 0);
    info.m_raycastInfo.m_wheelDirectionWS = btVector3(0, -1, 0);
    info.m_raycastInfo.m_wheelAxleWS = btVector3(-1, 0, 0);
    info.m_worldTransform.setIdentity();
    info.m_clientInfo = nullptr;
    info.m_clippedInvContactDotSuspension = 1;
    info.m_suspensionRelativeVelocity = 0;
    info.m_wheelsSuspensionForce = 0;
    info.m_skidInfo = 1;
    m_wheelInfo.push_back(info);
    updateWheelTransform(getNumWheels() - 1, false);
    inputs.push_back({0, 0, w.maxSuspensionForce, w.steers, w.driven});
  }

  VehiclePhysics::Impl& owner_;
  uint32_t index_;
  std::vector<BodyId> grounds_;
  WheelRaycaster raycaster_;
};

}  // namespace physics_detail

using physics_detail::Vehicle;

struct VehiclePhysics::Impl {
  struct Slot {
    uint32_t generation = 1;
    BodyId chassis;
    std::unique_ptr<Vehicle> vehicle;
  };

  explicit Impl(const std::shared_ptr<physics_detail::BodyTable>& w) : world(w), log(w->log) {}

  // The vehicle behind id while both it and the world live.
  Vehicle* find(VehicleId id) const {
    if (world.expired() || id.index >= slots.size()) return nullptr;
    const Slot& s = slots[id.index];
    return s.vehicle && s.generation == id.generation ? s.vehicle.get() : nullptr;
  }

  Vehicle* wheel(VehicleId id, int wheel) const {
    Vehicle* v = find(id);
    if (v && (wheel < 0 || wheel >= v->getNumWheels())) {
      log.error("vehicle: wheel " + std::to_string(wheel) + " out of range (" +
                std::to_string(v->getNumWheels()) + " wheels)");
      return nullptr;
    }
    return v;
  }

  void forget(uint32_t index) {
    Slot& s = slots[index];
    s.vehicle.reset();
    s.chassis = {};
    if (++s.generation == 0) s.generation = 1;
    freeSlots.push_back(index);
  }

  std::weak_ptr<physics_detail::BodyTable> world;
  Log& log;  // the world's; only used while the world lives
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
};

void Vehicle::bodyRemoved() {
  owner_.forget(index_);
}  // destroys this vehicle

VehiclePhysics::VehiclePhysics(PhysicsWorld& world)
    : impl_(std::make_unique<Impl>(physics_detail::BodyTable::of(world))) {}

VehiclePhysics::~VehiclePhysics() {
  auto world = impl_->world.lock();
  if (!world) return;
  for (Impl::Slot& s : impl_->slots)
    if (s.vehicle) world->detach(s.chassis, s.vehicle.get());
}

VehicleId VehiclePhysics::addVehicle(BodyId chassis, const VehicleDesc& desc) {
  auto world = impl_->world.lock();
  if (!world) return {};
  physics_detail::BodySlot* body = world->slot(chassis);
  if (!body || body->motion != physics_detail::Motion::Dynamic) {
    impl_->log.error("vehicle: the chassis must be a live dynamic body");
    return {};
  }
  if (body->attachment) {
    impl_->log.error("vehicle: the chassis already carries a vehicle");
    return {};
  }
  if (desc.wheels.empty()) {
    impl_->log.error("vehicle: a vehicle needs at least one wheel");
    return {};
  }
  for (std::size_t i = 0; i < desc.wheels.size(); ++i) {
    std::string problem = checkWheel(desc.wheels[i]);
    if (!problem.empty()) {
      impl_->log.error("vehicle: wheel " + std::to_string(i) + ": " + problem);
      return {};
    }
  }

  uint32_t index;
  if (!impl_->freeSlots.empty()) {
    index = impl_->freeSlots.back();
    impl_->freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(impl_->slots.size());
    impl_->slots.emplace_back();
  }
  Impl::Slot& s = impl_->slots[index];
  Vec3 bodyOffset = scale(body->centerOfMass, body->scale);
  s.vehicle = std::make_unique<Vehicle>(*impl_, index, *world, *body->body, bodyOffset, desc);
  s.chassis = chassis;
  world->attach(chassis, s.vehicle.get());
  return {index, s.generation};
}

void VehiclePhysics::removeVehicle(VehicleId id) {
  Vehicle* v = impl_->find(id);
  if (!v) return;
  if (auto world = impl_->world.lock()) world->detach(impl_->slots[id.index].chassis, v);
  impl_->forget(id.index);
}

bool VehiclePhysics::contains(VehicleId id) const {
  return impl_->find(id) != nullptr;
}

BodyId VehiclePhysics::chassis(VehicleId id) const {
  return impl_->find(id) ? impl_->slots[id.index].chassis : BodyId{};
}

int VehiclePhysics::wheelCount(VehicleId id) const {
  Vehicle* v = impl_->find(id);
  return v ? v->getNumWheels() : 0;
}

void VehiclePhysics::reset(VehicleId id) {
  Vehicle* v = impl_->find(id);
  if (!v) return;
  for (WheelInput& in : v->inputs)
    in.engine = in.brake = 0;
  for (int i = 0; i < v->getNumWheels(); ++i)
    v->setSteeringValue(0, i);
  v->resetSuspension();
}

namespace {

bool finiteInput(float v, Log& log) {
  if (std::isfinite(v)) return true;
  log.error("vehicle: non-finite engine, brake or steering input ignored");
  return false;
}

}  // namespace

void VehiclePhysics::setEngineForce(VehicleId id, int wheel, float newtons) {
  Vehicle* v = impl_->wheel(id, wheel);
  if (!v || !finiteInput(newtons, impl_->log)) return;
  float& engine = v->inputs[static_cast<std::size_t>(wheel)].engine;
  // A wheel that pulls keeps the chassis awake, even against a wall.
  if (newtons != 0 || engine != newtons) v->getRigidBody()->activate(true);
  engine = newtons;
}

void VehiclePhysics::setBrake(VehicleId id, int wheel, float newtons) {
  Vehicle* v = impl_->wheel(id, wheel);
  if (!v || !finiteInput(newtons, impl_->log)) return;
  v->inputs[static_cast<std::size_t>(wheel)].brake = std::max(0.0f, newtons);
}

void VehiclePhysics::setSteering(VehicleId id, int wheel, float degrees) {
  Vehicle* v = impl_->wheel(id, wheel);
  if (!v || !finiteInput(degrees, impl_->log)) return;
  btScalar radians = degrees * kDeg2Rad;
  if (v->getSteeringValue(wheel) != radians) v->getRigidBody()->activate(true);
  v->setSteeringValue(radians, wheel);
}

void VehiclePhysics::drive(VehicleId id, float engineForce, float brakeForce,
                           float steeringDegrees) {
  Vehicle* v = impl_->find(id);
  if (!v) return;
  int driven = 0;
  for (const WheelInput& in : v->inputs)
    driven += in.driven ? 1 : 0;
  int wheels = v->getNumWheels();
  for (int i = 0; i < wheels; ++i) {
    const WheelInput& in = v->inputs[static_cast<std::size_t>(i)];
    setEngineForce(id, i, in.driven ? engineForce / static_cast<float>(driven) : 0);
    setBrake(id, i, brakeForce / static_cast<float>(wheels));
    if (in.steers) setSteering(id, i, steeringDegrees);
  }
}

Pose VehiclePhysics::wheelWorldPose(VehicleId id, int wheel) const {
  Vehicle* v = impl_->wheel(id, wheel);
  if (!v) return {};
  btWheelInfo& info = v->getWheelInfo(wheel);
  // Bullet's transform update also clears the contact flag; what the wheel stood on stays.
  bool contact = info.m_raycastInfo.m_isInContact;
  v->updateWheelTransform(wheel, false);
  info.m_raycastInfo.m_isInContact = contact;
  return fromBt(info.m_worldTransform);
}

WheelContact VehiclePhysics::wheelContact(VehicleId id, int wheel) const {
  Vehicle* v = impl_->wheel(id, wheel);
  if (!v) return {};
  const btWheelInfo& info = v->getWheelInfo(wheel);
  WheelContact c;
  c.inContact = info.m_raycastInfo.m_isInContact;
  if (!c.inContact) return c;
  c.point = fromBt(info.m_raycastInfo.m_contactPointWS);
  c.normal = fromBt(info.m_raycastInfo.m_contactNormalWS);
  c.ground = v->ground(wheel);
  if (auto world = impl_->world.lock()) {
    if (const physics_detail::BodySlot* ground = world->slot(c.ground))
      c.groundUser = ground->user;
    else
      c.ground = {};  // removed since
  }
  return c;
}

float VehiclePhysics::speedKmh(VehicleId id) const {
  Vehicle* v = impl_->find(id);
  if (!v) return 0;
  const btRigidBody* chassis = v->getRigidBody();
  btVector3 velocity = chassis->getLinearVelocity();
  btVector3 forward = chassis->getWorldTransform().getBasis().getColumn(kForwardAxis);
  float speed = velocity.length() * 3.6f;
  return velocity.dot(forward) < 0 ? -speed : speed;
}

Vec3 VehiclePhysics::forwardVector(VehicleId id) const {
  Vehicle* v = impl_->find(id);
  if (!v) return {};
  return fromBt(v->getRigidBody()->getWorldTransform().getBasis().getColumn(kForwardAxis));
}

}  // namespace engine
