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
// the layers the chassis meets.
//
// The wheels share one broadphase query per update: `gather` takes one box around every
// wheel's ray and finds what they can hit, then `cast` tests each ray against those alone. A
// triangle mesh under that box (the road, the ground) gives up its few triangles there once,
// and each ray is tested against those instead of walking the mesh's tree again; other bodies
// are ray-tested as Bullet's own ray test would. The hit is the same nearest one that a full
// world ray test finds, computed the same way.
class WheelRaycaster {
 public:
  struct Hit {
    const btCollisionObject* object = nullptr;
    btScalar fraction = 1;
    btVector3 normal{0, 1, 0};  // not normalized
  };

  WheelRaycaster(physics_detail::BodyTable& world, const btRigidBody& chassis)
      : world_(world), chassis_(chassis) {
    // Sized for the road, the ground and a few bodies under a car, so driving allocates nothing.
    candidates_.reserve(16);
    patches_.reserve(4);
    near_.reserve(256);
  }

  // Everything the rays inside the box [lo, hi] can hit, and the mesh triangles under them.
  void gather(const btVector3& lo, const btVector3& hi) {
    candidates_.clear();
    near_.clear();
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
      btVector3 localLo = lo, localHi = hi;
      if (patch.placed) btTransformAabb(lo, hi, 0, patch.toLocal, localLo, localHi);
      c.first = near_.size();
      const std::vector<Triangle>& t = patch.triangles;
      for (std::size_t i = 0; i < t.size(); ++i)
        if (TestAabbAgainstAabb2(localLo, localHi, t[i].lo, t[i].hi))
          near_.push_back(static_cast<uint32_t>(i));
      c.end = near_.size();
    }
  }

  // The nearest hit along one ray inside the gathered box.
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

 private:
  struct Candidate {
    const btCollisionObject* object;
    btVector3 aabbMin, aabbMax;
    int patch = -1;                  // a mesh: its triangles near the rays
    std::size_t first = 0, end = 0;  // a mesh: this update's triangles in `near_`
  };
  // One mesh triangle in the mesh's frame, with what every ray test of it needs.
  struct Triangle {
    btVector3 v0, v1, v2;
    btVector3 lo, hi;
    btVector3 normal;    // (v1 - v0) x (v2 - v0), as long as it comes
    btVector3 unit;      // the normal, normalized
    btScalar offset;     // the plane: normal . p == offset
    btScalar tolerance;  // how far past an edge a hit still counts, on the scale of the normal
  };

  // The triangles of one mesh under a box somewhat larger than the rays need, kept while the
  // rays stay inside it and the mesh stays as it was: a car covers the margin in a dozen or more
  // updates, and a wider one only brings more triangles to sort each update.
  struct MeshPatch {
    BodyId body;
    btTransform at;       // the mesh's pose when gathered
    btTransform toLocal;  // its inverse
    bool placed = false;  // not at the world's origin: rays go to the mesh's frame and back
    btVector3 scaling, lo, hi;
    std::vector<Triangle> triangles;
    bool used = false;
  };
  static constexpr btScalar kPatchMargin = 2;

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
      patch->triangles.reserve(256);
    }
    const btVector3 margin(kPatchMargin, kPatchMargin, kPatchMargin);
    patch->body = body;
    patch->at = object.getWorldTransform();
    patch->toLocal = patch->at.inverse();
    patch->placed = !(patch->at == btTransform::getIdentity());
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
    explicit Triangles(std::vector<Triangle>& out) : out_(out) {}
    void processTriangle(btVector3* t, int, int) override {
      Triangle& k = out_.emplace_back();
      k.v0 = t[0], k.v1 = t[1], k.v2 = t[2];
      k.lo = k.hi = t[0];
      k.lo.setMin(t[1]), k.lo.setMin(t[2]), k.hi.setMax(t[1]), k.hi.setMax(t[2]);
      k.normal = (t[1] - t[0]).cross(t[2] - t[0]);
      // A triangle with no area is never hit; its unit normal is never read.
      k.unit = k.normal.length2() > 0 ? k.normal.normalized() : btVector3(0, 1, 0);
      k.offset = t[0].dot(k.normal);
      k.tolerance = k.normal.length2() * btScalar(-0.0001);
    }
    std::vector<Triangle>& out_;
  };

  // As Bullet's triangle ray test: in the mesh's frame, both faces, the nearest hit on or within
  // a hair of a triangle's edges.
  void castAtTriangles(const Candidate& c, const MeshPatch& patch, const btVector3& from,
                       const btVector3& to, Hit& best) const {
    btVector3 a = from, b = to;
    if (patch.placed) a = patch.toLocal * from, b = patch.toLocal * to;
    btVector3 rayLo = a, rayHi = a;
    rayLo.setMin(b), rayHi.setMax(b);
    for (std::size_t k = c.first; k < c.end; ++k) {
      const Triangle& t = patch.triangles[near_[k]];
      if (!TestAabbAgainstAabb2(rayLo, rayHi, t.lo, t.hi)) continue;
      const btVector3& n = t.normal;
      const btScalar da = n.dot(a) - t.offset, db = n.dot(b) - t.offset;
      if (da * db >= 0) continue;
      const btScalar fraction = da / (da - db);
      if (!(fraction < best.fraction)) continue;
      btVector3 p;
      p.setInterpolate3(a, b, fraction);
      const btVector3 p0 = t.v0 - p, p1 = t.v1 - p, p2 = t.v2 - p;
      if (p0.cross(p1).dot(n) < t.tolerance || p1.cross(p2).dot(n) < t.tolerance ||
          p2.cross(p0).dot(n) < t.tolerance)
        continue;
      best.object = c.object;
      best.fraction = fraction;
      best.normal = da <= 0 ? -t.unit : t.unit;
      if (patch.placed) best.normal = patch.at.getBasis() * best.normal;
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
  uint32_t layers_ = kAllLayers;
  std::vector<Candidate> candidates_;
  std::vector<MeshPatch> patches_;
  std::vector<uint32_t> near_;
};

// One wheel: how it is built, what drives it, and what it found in the last step.
struct Wheel {
  explicit Wheel(const WheelDesc& w, Vec3 bodyOffset)
      : connection(toBt(w.connectionPoint - bodyOffset)),
        radius(w.radius),
        restLength(w.suspensionRestLength),
        rayLength(w.suspensionRestLength + w.radius),
        stiffness(w.suspensionStiffness),
        dampingCompression(w.dampingCompression),
        dampingRelaxation(w.dampingRelaxation),
        maxForce(w.maxSuspensionForce > 0 ? w.maxSuspensionForce : BT_LARGE_FLOAT),
        frictionSlip(w.frictionSlip),
        rollInfluence(w.rollInfluence),
        steers(w.steers),
        driven(w.driven),
        suspensionLength(w.suspensionRestLength) {
    // The travel is kept in centimetres and read back, as the tuning of our trucks was made.
    const btScalar travel = w.maxSuspensionTravel * 100 * btScalar(0.01);
    minLength = restLength - travel;
    maxLength = restLength + travel;
  }

  // Built once, in the chassis body's frame (about its centre of mass).
  btVector3 connection;
  btScalar radius, restLength, rayLength, minLength = 0, maxLength = 0;
  btScalar stiffness, dampingCompression, dampingRelaxation, maxForce;
  btScalar frictionSlip, rollInfluence;
  bool steers, driven;

  // Inputs, kept until changed.
  btScalar engine = 0, brake = 0;  // N
  btScalar steering = 0;           // radians, positive to the right
  btScalar steerCos = 1, steerSin = 0;

  // What the last step found.
  bool inContact = false;
  BodyId ground;
  btVector3 contactPoint{0, 0, 0}, contactNormal{0, 1, 0};
  btScalar suspensionLength;
  btScalar spin = 0, spinStep = 0;  // the drawn wheel's angle about its axle, and its last change

  // Worked out within one step.
  btVector3 hardPoint, rayEnd;  // the top of the suspension and the end of its ray, world
  btVector3 axle, rolling;      // the tyre's sideways and rolling directions on the ground
  btScalar force = 0;           // the spring's, N
  btScalar sideImpulse = 0, forwardImpulse = 0;
  btScalar skid = 1;  // how much of the asked impulses the grip allows, when sliding
};

}  // namespace

namespace physics_detail {

// Our ray-cast vehicle, stepped by Bullet as an action on its chassis once per sub-step.
//
// Each wheel is a spring along a ray down from its connection point. The spring and its dampers
// are per kilogram of chassis mass. The tyre stops the chassis sliding sideways with an impulse
// that kills a fifth of the sideways speed at the contact each step, passes the engine force
// forwards, and brakes by stopping the rolling speed within the brake's impulse. When the two
// together ask for more than the wheel's load times its grip, the wheel slides: both shrink to
// the grip. The side impulse acts lower on the chassis by the roll influence, so a car leans
// less in a bend than the contact height alone would make it.
//
// Everything a wheel needs is worked out once per step from the chassis pose; the drawn wheel
// pose is only built when asked for.
class Vehicle final : public btActionInterface, public BodyAttachment {
 public:
  Vehicle(VehiclePhysics::Impl& owner, uint32_t index, BodyTable& world, btRigidBody& chassis,
          Vec3 bodyOffset, const VehicleDesc& desc)
      : owner_(owner), index_(index), world_(world), chassis_(chassis), rays_(world, chassis) {
    wheels.reserve(desc.wheels.size());
    for (const WheelDesc& w : desc.wheels)
      wheels.emplace_back(w, bodyOffset);
  }

  btActionInterface* action() override { return this; }
  void bodyRemoved() override;
  void debugDraw(btIDebugDraw*) override {}

  void updateAction(btCollisionWorld*, btScalar dt) override {
    if (!chassis_.isActive() || chassis_.isStaticOrKinematicObject()) return;
    const btTransform& frame = chassis_.getCenterOfMassTransform();
    const btMatrix3x3& basis = frame.getBasis();
    const btVector3& centre = frame.getOrigin();
    const btVector3 right = basis.getColumn(kRightAxis), up = basis.getColumn(kUpAxis),
                    forward = basis.getColumn(kForwardAxis), down = -up;

    // Every wheel's ray first, so one box around them all finds what they can hit.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (Wheel& w : wheels) {
      w.hardPoint = frame(w.connection);
      w.rayEnd = w.hardPoint + down * w.rayLength;
      lo.setMin(w.hardPoint), lo.setMin(w.rayEnd), hi.setMax(w.hardPoint), hi.setMax(w.rayEnd);
    }
    rays_.gather(lo, hi);

    // The springs, from the speeds before any of them pushes.
    const btScalar mass = 1 / chassis_.getInvMass();
    int onGround = 0;
    for (Wheel& w : wheels)
      onGround += suspend(w, mass, centre, down) ? 1 : 0;
    for (Wheel& w : wheels)
      if (w.inContact)
        chassis_.applyImpulse(w.contactNormal * std::min(w.force, w.maxForce) * dt,
                              w.contactPoint - centre);

    // The tyres, from the speeds after the springs pushed.
    bool sliding = false;
    for (Wheel& w : wheels)
      sliding |= grip(w, dt, onGround, right, forward, centre);
    for (Wheel& w : wheels) {
      if (sliding && w.sideImpulse != 0 && w.skid < 1) {
        w.forwardImpulse *= w.skid;
        w.sideImpulse *= w.skid;
      }
      btVector3 arm = w.contactPoint - centre;
      if (w.forwardImpulse != 0) chassis_.applyImpulse(w.rolling * w.forwardImpulse, arm);
      if (w.sideImpulse != 0) {
        arm -= up * (up.dot(arm) * (1 - w.rollInfluence));
        chassis_.applyImpulse(w.axle * w.sideImpulse, arm);
      }
    }

    // The drawn spin follows the ground under the wheel, and coasts down in the air.
    for (Wheel& w : wheels) {
      if (w.inContact) {
        const btVector3 speed = chassis_.getVelocityInLocalPoint(w.hardPoint - centre);
        const btVector3 along = forward - w.contactNormal * forward.dot(w.contactNormal);
        w.spinStep = along.dot(speed) * dt / w.radius;
      }
      w.spin += w.spinStep;
      w.spinStep *= btScalar(0.99);
      // Kept small so it does not lose precision over a long drive.
      if (w.spin > SIMD_PI || w.spin < -SIMD_PI) w.spin = std::remainder(w.spin, SIMD_2_PI);
    }
  }

  // The wheel centre on the current chassis pose, turned by its steering and its spin.
  Pose wheelPose(const Wheel& w) const {
    const btTransform& frame = chassis_.getCenterOfMassTransform();
    const btVector3 at =
        frame(w.connection) - frame.getBasis().getColumn(kUpAxis) * w.suspensionLength;
    const btQuaternion turn(btVector3(0, 1, 0), w.steering), spin(btVector3(1, 0, 0), w.spin);
    return {fromBt(at), fromBt(chassis_.getOrientation() * turn * spin)};
  }

  void setSteering(Wheel& w, btScalar radians) {
    w.steering = radians;
    w.steerCos = std::cos(radians);
    w.steerSin = std::sin(radians);
  }

  // Back to the spring at rest, for a vehicle whose body was out of the world.
  void resetSuspension() {
    for (Wheel& w : wheels)
      w.suspensionLength = w.restLength;
  }

  btRigidBody& chassis() { return chassis_; }

  std::vector<Wheel> wheels;

 private:
  // Casts the wheel's ray and works out its spring force; false when the wheel is in the air.
  bool suspend(Wheel& w, btScalar mass, const btVector3& centre, const btVector3& down) {
    const WheelRaycaster::Hit hit = rays_.cast(w.hardPoint, w.rayEnd);
    const btRigidBody* ground = hit.object ? btRigidBody::upcast(hit.object) : nullptr;
    w.inContact = ground != nullptr;
    w.force = 0;
    if (!ground) {
      w.ground = {};
      w.suspensionLength = w.restLength;
      w.contactNormal = -down;
      w.contactPoint = w.rayEnd;
      return false;
    }
    w.ground = world_.idOf(ground);
    w.contactPoint.setInterpolate3(w.hardPoint, w.rayEnd, hit.fraction);
    w.contactNormal = hit.normal.normalized();
    w.suspensionLength = btClamped(hit.fraction * w.rayLength - w.radius, w.minLength, w.maxLength);
    // The ground's push along the ray: on a face almost along the ray (a kerb's side) only a
    // bounded part of it, and no damping.
    const btScalar along = w.contactNormal.dot(down);
    btScalar perLength = 10, speed = 0;
    if (along < btScalar(-0.1)) {
      perLength = -1 / along;
      const btVector3 velocity = chassis_.getVelocityInLocalPoint(w.contactPoint - centre);
      speed = w.contactNormal.dot(velocity) * perLength;  // negative while compressing
    }
    const btScalar damping = speed < 0 ? w.dampingCompression : w.dampingRelaxation;
    const btScalar force =
        w.stiffness * (w.restLength - w.suspensionLength) * perLength - damping * speed;
    w.force = std::max(force * mass, btScalar(0));
    return true;
  }

  // The tyre's side and forward impulses for this step, before any of them acts; true when the
  // wheel asks for more than its grip.
  bool grip(Wheel& w, btScalar dt, int onGround, const btVector3& right, const btVector3& forward,
            const btVector3& centre) {
    w.sideImpulse = w.forwardImpulse = 0;
    w.skid = 1;
    if (!w.inContact) return false;
    const btVector3& n = w.contactNormal;
    // The axle points left; steering turns it towards the front.
    btVector3 axle = right * -w.steerCos + forward * w.steerSin;
    axle -= n * axle.dot(n);
    axle.normalize();
    w.axle = axle;
    w.rolling = n.cross(axle).normalized();
    const btVector3 arm = w.contactPoint - centre;
    const btVector3 velocity = chassis_.getVelocityInLocalPoint(arm);

    // Sideways: a fifth of the sliding speed at the contact, through the chassis' mass and
    // inertia there (the ground does not give).
    const btMatrix3x3& basis = chassis_.getCenterOfMassTransform().getBasis();
    const btVector3 lever = arm.cross(axle);
    const btVector3 local(basis.tdotx(lever), basis.tdoty(lever), basis.tdotz(lever));
    const btScalar resistance =
        chassis_.getInvMass() + (chassis_.getInvInertiaDiagLocal() * local).dot(local);
    w.sideImpulse = btScalar(-0.2) * axle.dot(velocity) * (1 / resistance);

    // Forwards: the engine, or the brake stopping the rolling speed, shared by the wheels down.
    const btScalar engine = w.brake > 0 ? 0 : w.engine;
    if (engine != 0) {
      w.forwardImpulse = engine * dt;
    } else if (w.brake > 0) {
      const btScalar most = w.brake * dt;
      const btScalar stop = -w.rolling.dot(velocity) *
                            (1 / chassis_.computeImpulseDenominator(w.contactPoint, w.rolling)) /
                            btScalar(onGround);
      w.forwardImpulse = btClamped(stop, -most, most);
    }

    const btScalar most = w.force * dt * w.frictionSlip;
    const btScalar x = w.forwardImpulse * btScalar(0.5), y = w.sideImpulse;
    const btScalar asked = x * x + y * y;
    if (asked <= most * most) return false;
    w.skid = most / btSqrt(asked);
    return true;
  }

  VehiclePhysics::Impl& owner_;
  uint32_t index_;
  BodyTable& world_;
  btRigidBody& chassis_;
  WheelRaycaster rays_;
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
    if (v && (wheel < 0 || static_cast<std::size_t>(wheel) >= v->wheels.size())) {
      log.error("vehicle: wheel " + std::to_string(wheel) + " out of range (" +
                std::to_string(v->wheels.size()) + " wheels)");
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
  return v ? static_cast<int>(v->wheels.size()) : 0;
}

void VehiclePhysics::reset(VehicleId id) {
  Vehicle* v = impl_->find(id);
  if (!v) return;
  for (Wheel& w : v->wheels) {
    w.engine = w.brake = 0;
    v->setSteering(w, 0);
  }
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
  btScalar& engine = v->wheels[static_cast<std::size_t>(wheel)].engine;
  // A wheel that pulls keeps the chassis awake, even against a wall.
  if (newtons != 0 || engine != newtons) v->chassis().activate(true);
  engine = newtons;
}

void VehiclePhysics::setBrake(VehicleId id, int wheel, float newtons) {
  Vehicle* v = impl_->wheel(id, wheel);
  if (!v || !finiteInput(newtons, impl_->log)) return;
  v->wheels[static_cast<std::size_t>(wheel)].brake = std::max(0.0f, newtons);
}

void VehiclePhysics::setSteering(VehicleId id, int wheel, float degrees) {
  Vehicle* v = impl_->wheel(id, wheel);
  if (!v || !finiteInput(degrees, impl_->log)) return;
  btScalar radians = degrees * kDeg2Rad;
  Wheel& w = v->wheels[static_cast<std::size_t>(wheel)];
  if (w.steering == radians) return;
  v->chassis().activate(true);
  v->setSteering(w, radians);
}

void VehiclePhysics::drive(VehicleId id, float engineForce, float brakeForce,
                           float steeringDegrees) {
  Vehicle* v = impl_->find(id);
  if (!v) return;
  int driven = 0;
  for (const Wheel& w : v->wheels)
    driven += w.driven ? 1 : 0;
  const int wheels = static_cast<int>(v->wheels.size());
  for (int i = 0; i < wheels; ++i) {
    const Wheel& in = v->wheels[static_cast<std::size_t>(i)];
    setEngineForce(id, i, in.driven ? engineForce / static_cast<float>(driven) : 0);
    setBrake(id, i, brakeForce / static_cast<float>(wheels));
    if (in.steers) setSteering(id, i, steeringDegrees);
  }
}

Pose VehiclePhysics::wheelWorldPose(VehicleId id, int wheel) const {
  Vehicle* v = impl_->wheel(id, wheel);
  return v ? v->wheelPose(v->wheels[static_cast<std::size_t>(wheel)]) : Pose{};
}

WheelContact VehiclePhysics::wheelContact(VehicleId id, int wheel) const {
  Vehicle* v = impl_->wheel(id, wheel);
  if (!v) return {};
  const Wheel& w = v->wheels[static_cast<std::size_t>(wheel)];
  WheelContact c;
  c.inContact = w.inContact;
  if (!c.inContact) return c;
  c.point = fromBt(w.contactPoint);
  c.normal = fromBt(w.contactNormal);
  c.ground = w.ground;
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
  const btRigidBody& chassis = v->chassis();
  btVector3 velocity = chassis.getLinearVelocity();
  btVector3 forward = chassis.getWorldTransform().getBasis().getColumn(kForwardAxis);
  float speed = velocity.length() * 3.6f;
  return velocity.dot(forward) < 0 ? -speed : speed;
}

Vec3 VehiclePhysics::forwardVector(VehicleId id) const {
  Vehicle* v = impl_->find(id);
  if (!v) return {};
  return fromBt(v->chassis().getWorldTransform().getBasis().getColumn(kForwardAxis));
}

}  // namespace engine
