#include "platform/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "detail/physics_bullet.h"
#include "detail/physics_shapes.h"
#include "platform/core/log.h"

namespace engine {

using physics_detail::absMin;
using physics_detail::BodySlot;
using physics_detail::finite;
using physics_detail::kMinExtent;
using physics_detail::Motion;
using physics_detail::NearestAlongRay;
using physics_detail::ShapeSet;

namespace physics_detail {

class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  // Bullet keeps the addresses of the owner's dispatcher, broadphase, solver and configuration, so
  // the world is created in the body of Impl's constructor, when these exist, and must not outlive
  // them.
  explicit DynamicsWorld(PhysicsWorld::Impl& owner)
      : btDiscreteDynamicsWorld(&owner.dispatcher, &owner.broadphase, &owner.solver, &owner.config),
        owner_(owner) {}

  void internalSingleStepSimulation(btScalar dt) override {
    // Must come before collision detection, because it sets the flag by which nearCallback() lets
    // trigger pairs through.
    owner_.beginSubstep();
    btDiscreteDynamicsWorld::internalSingleStepSimulation(dt);
  }

  // Bullet predicts the motion of sleeping bodies too; skipping them is most of what keeps
  // parked traffic free. A body woken later in the sub-step is integrated from scratch anyway.
  void predictUnconstraintMotion(btScalar dt) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
      body->applyDamping(dt);
      body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
    }
  }

  // Bullet works every moving body's motion ahead each sub-step, looking for a predictive
  // contact that only a body with continuous collision on can get; the others are passed over.
  void createPredictiveContacts(btScalar dt) override {
    releasePredictiveContacts();
    swept_.resize(0);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
      if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0)
        swept_.push_back(m_nonStaticRigidBodies[i]);
    if (swept_.size() > 0) createPredictiveContactsInternal(&swept_[0], swept_.size(), dt);
  }

  void solveConstraints(btContactSolverInfo& info) override {
    // Collision detection of this sub-step is done and nothing is resolved yet, so the
    // velocities seen here are the ones the bodies meet with.
    owner_.collectContacts();
    btDiscreteDynamicsWorld::solveConstraints(info);
  }

 private:
  PhysicsWorld::Impl& owner_;
  btAlignedObjectArray<btRigidBody*> swept_;  // this sub-step's bodies with continuous collision
};

}  // namespace physics_detail

namespace {

constexpr float kMaxRayLength = 1.0e5f;
// Up to this many bodies on a ray's layers are tested one by one.
constexpr std::size_t kFewRayBodies = 96;

int filterGroup(uint32_t layer) {
  return static_cast<int>(layerBit(static_cast<int>(layer)));
}
int filterMask(uint32_t mask) {
  return static_cast<int>(mask);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(Log& log_, PhysicsSettings s) : BodyTable(log_), settings(s) {
  if (!(settings.maxSubstep > 0) || !std::isfinite(settings.maxSubstep))
    settings.maxSubstep = PhysicsSettings{}.maxSubstep;
  settings.maxSubstepsPerStep = std::max(1, settings.maxSubstepsPerStep);
  if (!finite(settings.gravity)) settings.gravity = PhysicsSettings{}.gravity;
  movedStatics.reserve(64);
  world = std::make_unique<physics_detail::DynamicsWorld>(*this);
  // A moving body's broadphase box reaches a quarter of its size ahead of it, so a car at speed
  // re-enters the broadphase tree (and has its new neighbours looked up) every several
  // sub-steps instead of every one.
  broadphase.setVelocityPrediction(0.5f);
  dynamics_ = world.get();
  broadphase_ = &broadphase;
  world->setGravity(toBt(settings.gravity));
  world->getSolverInfo().m_numIterations = std::max(1, settings.solverIterations);
  world->getSolverInfo().m_leastSquaresResidualThreshold = std::max(0.0f, settings.solverResidual);
  // Sleeping and static bodies keep their bounds; the few that are moved by hand are refreshed
  // where that happens.
  world->setForceUpdateAllAabbs(false);
  world->getPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsWorld::Impl::~Impl() {
  // Bullet's world must not outlive the objects in it, nor see them freed while in it.
  for (BodySlot& s : slots) {
    // Disabled bodies are not in the world and need no removal.
    if (!s.live || !s.enabled) continue;
    if (s.attachment) world->removeAction(s.attachment->action());
    world->removeRigidBody(s.body.get());
  }
}

namespace physics_detail {

std::shared_ptr<BodyTable> BodyTable::of(PhysicsWorld& world) {
  return world.impl_;
}

BodySlot* BodyTable::slot(BodyId id) {
  if (id.index >= slots.size()) return nullptr;
  BodySlot& s = slots[id.index];
  return s.live && s.generation == id.generation ? &s : nullptr;
}

const BodySlot* BodyTable::slot(BodyId id) const {
  return const_cast<BodyTable*>(this)->slot(id);
}

BodyId BodyTable::idOf(const btCollisionObject* object) const {
  int index = object ? object->getUserIndex() : -1;
  if (index < 0 || static_cast<std::size_t>(index) >= slots.size()) return {};
  return idOf(static_cast<uint32_t>(index));
}

bool BodyTable::attach(BodyId id, BodyAttachment* attachment) {
  BodySlot* s = slot(id);
  if (!s || s->attachment) return false;
  s->attachment = attachment;
  if (s->enabled) dynamics_->addAction(attachment->action());
  return true;
}

void BodyTable::detach(BodyId id, BodyAttachment* attachment) {
  BodySlot* s = slot(id);
  if (!s || s->attachment != attachment) return;
  if (s->enabled) dynamics_->removeAction(attachment->action());
  s->attachment = nullptr;
}

// As the broadphase's own box query, in its order: the moving bodies' tree, then the resting
// ones', each depth first from the second child. The vehicles ask this once per wheel set and
// sub-step, and Bullet's query pays a growable stack and two virtual calls per leaf; here the
// stack is a fixed array, and a tree deeper than it (never seen) has its deep branches walked
// by Bullet's own query.
void BodyTable::bodiesIn(const btVector3& lo, const btVector3& hi,
                         btBroadphaseAabbCallback& found) const {
  struct Deep final : btDbvt::ICollide {
    explicit Deep(btBroadphaseAabbCallback& f) : found(f) {}
    void Process(const btDbvtNode* leaf) override {
      found.process(static_cast<const btDbvtProxy*>(leaf->data));
    }
    btBroadphaseAabbCallback& found;
  };
  constexpr int kStack = 64;
  const btDbvtNode* stack[kStack];
#if defined(__SSE2__)
  const __m128 qlo = _mm_loadu_ps(lo), qhi = _mm_loadu_ps(hi);
  // Whether the node's box and the query box are apart on x, y or z (the fourth lane is unused).
  auto apart = [&](const btDbvtAabbMm& v) {
    const __m128 mi = _mm_loadu_ps(v.Mins()), mx = _mm_loadu_ps(v.Maxs());
    return (_mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(mi, qhi), _mm_cmplt_ps(mx, qlo))) & 7) != 0;
  };
#else
  auto apart = [&](const btDbvtAabbMm& v) {
    const btVector3& mi = v.Mins();
    const btVector3& mx = v.Maxs();
    return mi.x() > hi.x() || mx.x() < lo.x() || mi.y() > hi.y() || mx.y() < lo.y() ||
           mi.z() > hi.z() || mx.z() < lo.z();
  };
#endif
  for (const btDbvt& tree : broadphase_->m_sets) {
    if (!tree.m_root) continue;
    int depth = 0;
    stack[depth++] = tree.m_root;
    while (depth > 0) {
      const btDbvtNode* n = stack[--depth];
      if (apart(n->volume)) continue;
      if (n->isleaf()) {
        found.process(static_cast<const btDbvtProxy*>(n->data));
      } else if (depth + 2 <= kStack) {
        stack[depth++] = n->childs[0];
        stack[depth++] = n->childs[1];
      } else {
        Deep deep(found);
        tree.collideTV(n, btDbvtVolume::FromMM(lo, hi), deep);
      }
    }
  }
}

}  // namespace physics_detail

// From the object's pose to Bullet's transform at the centre of mass. With a centre of (0, 0.5,
// 0), scale 2 and an unrotated pose at y = 3, the body sits at y = 4. The offset is applied in the
// body's frame, so it turns with the body.
btTransform PhysicsWorld::Impl::bodyTransform(const BodySlot& s, const Pose& pose) const {
  btTransform t = toBt(Pose{pose.position, pose.rotation.normalized()});
  return t * btTransform(btQuaternion::getIdentity(), toBt(scale(s.centerOfMass, s.scale)));
}

// The inverse of bodyTransform() and dependent on the same scale: in that example y = 4 goes back
// to 3. Changing the scale without placing the body anew would shift the object.
Pose PhysicsWorld::Impl::objectPose(const BodySlot& s) const {
  btTransform t = s.body->getWorldTransform() *
                  btTransform(btQuaternion::getIdentity(), toBt(-scale(s.centerOfMass, s.scale)));
  return fromBt(t);
}

// Brings Bullet's mass, inertia and flags in line with `s.motion`. The shapes must be scaled and
// the transform set first, since local inertia depends on the size and the world inertia tensor on
// the rotation.
void PhysicsWorld::Impl::applyMotion(BodySlot& s) {
  btRigidBody& b = *s.body;
  // Read before setMassProps(), which changes the static flag by itself, and written back after
  // it. The other flags, such as the one that marks triggers, pass through.
  int flags = b.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  const btVector3 zero(0, 0, 0);
  if (s.motion == Motion::Dynamic) {
    btVector3 inertia(0, 0, 0);
    if (s.shapes.compound && s.shapes.compound->getNumChildShapes() == 0)
      inertia.setValue(0.1f * s.mass, 0.1f * s.mass, 0.1f * s.mass);  // a body without colliders
    else
      s.shapes.root->calculateLocalInertia(s.mass, inertia);
    b.setMassProps(s.mass, inertia);
    b.setCollisionFlags(flags);
    b.setGravity(toBt(settings.gravity));  // Bullet keeps gravity as a force: mass matters
  } else {
    b.setMassProps(0, zero);
    // A kinematic body stays off Bullet's static list so its velocity is derived from its moves.
    b.setCollisionFlags(flags |
                        (s.motion == Motion::Kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                       : btCollisionObject::CF_STATIC_OBJECT));
    b.setLinearVelocity(zero);
    b.setAngularVelocity(zero);
  }
  b.updateInertiaTensor();
}

namespace {

void settleActivation(const BodySlot& s) {
  switch (s.motion) {
    case Motion::Dynamic:
      // Forced, because the plain setter refuses to leave DISABLE_DEACTIVATION, the state of a
      // body that was kinematic until now.
      s.body->forceActivationState(ACTIVE_TAG);
      s.body->setDeactivationTime(0);
      break;
    case Motion::Kinematic:
      // Kinematic bodies must stay awake, or their moves would not be followed by the bodies
      // around them.
      s.body->forceActivationState(DISABLE_DEACTIVATION);
      break;
    case Motion::Static:
      s.body->forceActivationState(ISLAND_SLEEPING);
      break;
  }
}

void applyCcd(const BodySlot& s) {
  if (!s.ccd) {
    s.body->setCcdMotionThreshold(0);
    s.body->setCcdSweptSphereRadius(0);
    return;
  }
  btVector3 lo, hi;
  s.shapes.root->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 half = (hi - lo) * 0.5f;
  // The smallest half extent limits the sphere. For half extents 0.5, 0.2 and 1, inner is 0.2, the
  // threshold 0.1 and the swept radius 0.16.
  float inner = std::max(kMinExtent, std::min({half.x(), half.y(), half.z()}));
  // Sweep a sphere that fits inside the body whenever it moves more than half of that per
  // sub-step.
  s.body->setCcdMotionThreshold(0.5f * inner);
  s.body->setCcdSweptSphereRadius(0.8f * inner);
}

}  // namespace

void PhysicsWorld::Impl::joinLayer(uint32_t index) {
  ++moves;
  layerBodies[slots[index].layer].push_back(index);
}

void PhysicsWorld::Impl::leaveLayer(uint32_t index) {
  ++moves;
  std::erase(layerBodies[slots[index].layer], index);
}

void PhysicsWorld::Impl::relink(BodySlot& s) {
  if (!s.enabled) return;
  ++moves;  // a new broadphase handle
  world->removeRigidBody(s.body.get());
  world->addRigidBody(s.body.get(), filterGroup(s.layer), filterMask(s.mask));
  settleActivation(s);
}

void PhysicsWorld::Impl::beginSubstep() {
  contacts.beginSubstep(dispatcher);
}

void PhysicsWorld::Impl::collectContacts() {
  contacts.collect(dispatcher, *this);
}

void PhysicsWorld::Impl::finishStep() {
  for (uint32_t index : movedStatics) {
    BodySlot& s = slots[index];
    if (s.live && s.enabled && s.motion == Motion::Static)
      s.body->forceActivationState(ISLAND_SLEEPING);
  }
  movedStatics.clear();
  contacts.finishStep(*this, settings.contactDistance);
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Log& log, PhysicsSettings settings)
    : impl_(std::make_shared<Impl>(log, settings)) {}

PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const {
  return impl_->settings;
}

BodyId PhysicsWorld::addBody(const BodyDesc& desc) {
  Impl& w = *impl_;
  if (desc.layer > 31) {
    w.log.error("physics: layer " + std::to_string(desc.layer) + " out of range 0..31");
    return {};
  }
  if (!finite(desc.pose.position) || !finite(desc.pose.rotation) || !finite(desc.scale) ||
      !std::isfinite(desc.mass) || desc.mass < 0) {
    w.log.error("physics: body with a non-finite pose, scale or mass, or a negative mass");
    return {};
  }

  uint32_t index;
  if (!w.freeSlots.empty()) {
    index = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(w.slots.size());
    w.slots.emplace_back();
  }
  BodySlot& s = w.slots[index];
  s.live = true;
  s.enabled = desc.enabled;
  s.trigger = desc.trigger;
  s.ccd = desc.ccd;
  s.mass = desc.mass;
  s.layer = desc.layer;
  s.mask = desc.mask;
  s.user = desc.user;
  s.scale = absMin(desc.scale, 1e-4f);
  s.motion =
      desc.kinematic ? Motion::Kinematic : (desc.mass > 0 ? Motion::Dynamic : Motion::Static);
  s.centerOfMass = physics_detail::buildShapes(desc, s.motion == Motion::Dynamic, s.shapes, w.log);
  s.shapes.root->setLocalScaling(toBt(s.scale));

  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.shapes.root);
  info.m_friction = std::max(0.0f, desc.friction);
  info.m_restitution = std::clamp(desc.restitution, 0.0f, 1.0f);
  info.m_linearDamping = std::clamp(desc.linearDamping, 0.0f, 1.0f);
  info.m_angularDamping = std::clamp(desc.angularDamping, 0.0f, 1.0f);
  s.body = std::make_unique<btRigidBody>(info);
  s.body->setUserIndex(static_cast<int>(index));
  btTransform t = w.bodyTransform(s, desc.pose);
  s.body->setWorldTransform(t);
  s.body->setInterpolationWorldTransform(t);
  if (desc.trigger)
    s.body->setCollisionFlags(s.body->getCollisionFlags() |
                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
  w.applyMotion(s);
  applyCcd(s);
  if (s.enabled) {
    w.world->addRigidBody(s.body.get(), filterGroup(s.layer), filterMask(s.mask));
    settleActivation(s);
    w.joinLayer(index);
  }
  ++w.liveCount;
  return w.idOf(index);
}

void PhysicsWorld::removeBody(BodyId id) {
  Impl& w = *impl_;
  BodySlot* s = w.slot(id);
  if (!s) return;
  if (auto* attachment = s->attachment) {
    if (s->enabled) w.world->removeAction(attachment->action());
    s->attachment = nullptr;
    attachment->bodyRemoved();
  }
  if (s->enabled) {
    w.world->removeRigidBody(s->body.get());
    w.leaveLayer(id.index);
  }
  w.contacts.dropPairsOf(id.index);
  s->body.reset();
  s->shapes = ShapeSet{};
  s->live = false;
  s->enabled = false;
  if (++s->generation == 0) s->generation = 1;
  w.freeSlots.push_back(id.index);
  --w.liveCount;
}

bool PhysicsWorld::contains(BodyId id) const {
  return impl_->slot(id) != nullptr;
}

std::size_t PhysicsWorld::bodyCount() const {
  return impl_->liveCount;
}

void PhysicsWorld::setEnabled(BodyId id, bool enabled) {
  Impl& w = *impl_;
  BodySlot* s = w.slot(id);
  if (!s || s->enabled == enabled) return;
  s->enabled = enabled;
  if (enabled) {
    w.world->addRigidBody(s->body.get(), filterGroup(s->layer), filterMask(s->mask));
    settleActivation(*s);
    if (s->attachment) w.world->addAction(s->attachment->action());
    w.joinLayer(id.index);
  } else {
    if (s->attachment) w.world->removeAction(s->attachment->action());
    w.world->removeRigidBody(s->body.get());
    w.leaveLayer(id.index);
    w.contacts.dropPairsOf(id.index);
  }
}

bool PhysicsWorld::isEnabled(BodyId id) const {
  const BodySlot* s = impl_->slot(id);
  return s && s->enabled;
}

Pose PhysicsWorld::pose(BodyId id) const {
  const BodySlot* s = impl_->slot(id);
  return s ? impl_->objectPose(*s) : Pose{};
}

namespace {

// A quaternion close to zero length cannot be normalised into a rotation, so it is refused along
// with NaN and infinity.
bool usablePose(const Pose& p, Log& log) {
  if (finite(p.position) && finite(p.rotation) &&
      (p.rotation.x * p.rotation.x + p.rotation.y * p.rotation.y + p.rotation.z * p.rotation.z +
       p.rotation.w * p.rotation.w) > 1e-12f)
    return true;
  log.error("physics: non-finite or degenerate pose ignored");
  return false;
}

bool usableVector(Vec3 v, Log& log) {
  if (finite(v)) return true;
  log.error("physics: non-finite velocity, force, impulse or point ignored");
  return false;
}

}  // namespace

void PhysicsWorld::setPose(BodyId id, const Pose& pose) {
  Impl& w = *impl_;
  BodySlot* s = w.slot(id);
  if (!s || !usablePose(pose, w.log)) return;
  btTransform t = w.bodyTransform(*s, pose);
  s->body->setWorldTransform(t);
  s->body->setInterpolationWorldTransform(t);
  if (!s->enabled) return;
  ++w.moves;
  w.world->updateSingleAabb(s->body.get());
  if (s->motion == Motion::Dynamic) {
    s->body->activate(true);
  } else if (s->motion == Motion::Static) {
    // A moved static body is looked at for one step, so a sleeping body it left or reached
    // sees the change too.
    s->body->forceActivationState(ACTIVE_TAG);
    w.movedStatics.push_back(id.index);
  }
}

void PhysicsWorld::moveKinematic(BodyId id, const Pose& pose) {
  Impl& w = *impl_;
  BodySlot* s = w.slot(id);
  if (!s || !usablePose(pose, w.log)) return;
  if (s->motion != Motion::Kinematic) return setPose(id, pose);
  // Bullet derives the velocity from the previous pose at the start of the step.
  s->body->setWorldTransform(w.bodyTransform(*s, pose));
  ++w.moves;
}

// The speed of the centre of mass; the object's origin moves differently when the body spins and
// the two are apart.
Vec3 PhysicsWorld::linearVelocity(BodyId id) const {
  const BodySlot* s = impl_->slot(id);
  return s ? fromBt(s->body->getLinearVelocity()) : Vec3{};
}

Vec3 PhysicsWorld::angularVelocity(BodyId id) const {
  const BodySlot* s = impl_->slot(id);
  return s ? fromBt(s->body->getAngularVelocity()) : Vec3{};
}

namespace {

// The dynamic body behind id with a usable vector, awake, or null.
btRigidBody* dynamicFor(PhysicsWorld::Impl& w, BodyId id, Vec3 v) {
  BodySlot* s = w.slot(id);
  // The vector is checked last, so a bad one is logged just for a body that could have used it.
  if (!s || s->motion != Motion::Dynamic || !usableVector(v, w.log)) return nullptr;
  s->body->activate(true);
  return s->body.get();
}

}  // namespace

void PhysicsWorld::setLinearVelocity(BodyId id, Vec3 velocity) {
  if (auto* b = dynamicFor(*impl_, id, velocity)) b->setLinearVelocity(toBt(velocity));
}

void PhysicsWorld::setAngularVelocity(BodyId id, Vec3 radiansPerSecond) {
  if (auto* b = dynamicFor(*impl_, id, radiansPerSecond))
    b->setAngularVelocity(toBt(radiansPerSecond));
}

// Bullet gathers forces until the end of the next step and applies them in all its sub-steps: 10 N
// on 5 kg over 0.02 s adds 0.04 m/s. To keep pushing, call it before each step.
void PhysicsWorld::applyForce(BodyId id, Vec3 force) {
  if (auto* b = dynamicFor(*impl_, id, force)) b->applyCentralForce(toBt(force));
}

// Changes the velocity at once, whatever the step length: 10 N s on 5 kg adds 2 m/s.
void PhysicsWorld::applyImpulse(BodyId id, Vec3 impulse) {
  if (auto* b = dynamicFor(*impl_, id, impulse)) b->applyCentralImpulse(toBt(impulse));
}

void PhysicsWorld::applyTorque(BodyId id, Vec3 torque) {
  if (auto* b = dynamicFor(*impl_, id, torque)) b->applyTorque(toBt(torque));
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
  Impl& w = *impl_;
  BodySlot* s = w.slot(id);
  if (!s) return;
  Motion target = Motion::Kinematic;
  if (!kinematic) {
    // With its mass kept from before, the body goes back to dynamic, unless a mesh or a mass of 0
    // makes it static.
    target = s->mass > 0 && !s->shapes.hasMesh ? Motion::Dynamic : Motion::Static;
    if (s->mass > 0 && s->shapes.hasMesh)
      w.log.error("physics: a body with a mesh collider cannot become dynamic; made static");
  }
  if (target == s->motion) return;
  s->motion = target;
  w.applyMotion(*s);
  // Bullet's lists and pairs still reflect the old motion until the body is added again.
  w.relink(*s);
}

bool PhysicsWorld::isKinematic(BodyId id) const {
  const BodySlot* s = impl_->slot(id);
  return s && s->motion == Motion::Kinematic;
}

bool PhysicsWorld::isDynamic(BodyId id) const {
  const BodySlot* s = impl_->slot(id);
  return s && s->motion == Motion::Dynamic;
}

void PhysicsWorld::setMass(BodyId id, float mass) {
  Impl& w = *impl_;
  BodySlot* s = w.slot(id);
  if (!s) return;
  if (!std::isfinite(mass) || mass < 0) {
    w.log.error("physics: mass must be a finite value of at least 0");
    return;
  }
  s->mass = mass;
  // Just remembered for now; the mass takes effect when setKinematic(false) is called.
  if (s->motion == Motion::Kinematic) return;
  Motion target = mass > 0 ? Motion::Dynamic : Motion::Static;
  if (target == Motion::Dynamic && s->shapes.hasMesh) {
    w.log.error("physics: a body with a mesh collider cannot become dynamic");
    return;
  }
  bool changed = target != s->motion;
  s->motion = target;
  w.applyMotion(*s);
  // A new mass on a body that stays dynamic needs no relinking, so its contacts are kept.
  if (changed) w.relink(*s);
}

float PhysicsWorld::mass(BodyId id) const {
  const BodySlot* s = impl_->slot(id);
  return s ? s->mass : 0;
}

void PhysicsWorld::setScale(BodyId id, Vec3 scaleBy) {
  Impl& w = *impl_;
  BodySlot* s = w.slot(id);
  if (!s) return;
  if (!finite(scaleBy)) {
    w.log.error("physics: non-finite scale ignored");
    return;
  }
  Vec3 next = absMin(scaleBy, 1e-4f);
  if (next == s->scale) return;
  Pose keep = w.objectPose(*s);
  s->scale = next;
  s->shapes.root->setLocalScaling(toBt(next));
  btTransform t = w.bodyTransform(*s, keep);
  s->body->setWorldTransform(t);
  s->body->setInterpolationWorldTransform(t);
  if (s->motion == Motion::Dynamic) w.applyMotion(*s);
  applyCcd(*s);
  if (s->enabled) {
    ++w.moves;
    w.world->updateSingleAabb(s->body.get());
    // Bullet keeps contact points in body space, blind to a shape that changed size: start its
    // pairs' contacts afresh. Pairs that still overlap carry on without new events.
    w.world->getPairCache()->cleanProxyFromPairs(s->body->getBroadphaseHandle(), &w.dispatcher);
    if (s->motion == Motion::Dynamic) s->body->activate(true);
  }
}

void PhysicsWorld::setCollisionFilter(BodyId id, uint32_t layer, uint32_t mask) {
  Impl& w = *impl_;
  BodySlot* s = w.slot(id);
  if (!s) return;
  if (layer > 31) {
    w.log.error("physics: layer " + std::to_string(layer) + " out of range 0..31");
    return;
  }
  if (s->layer == layer && s->mask == mask) return;
  if (s->enabled) w.leaveLayer(id.index);
  s->layer = layer;
  s->mask = mask;
  if (s->enabled) w.joinLayer(id.index);
  w.relink(*s);
}

void PhysicsWorld::setCcd(BodyId id, bool ccd) {
  if (BodySlot* s = impl_->slot(id)) {
    s->ccd = ccd;
    applyCcd(*s);
  }
}

uint64_t PhysicsWorld::user(BodyId id) const {
  const BodySlot* s = impl_->slot(id);
  return s ? s->user : 0;
}

void PhysicsWorld::setUser(BodyId id, uint64_t user) {
  if (BodySlot* s = impl_->slot(id)) s->user = user;
}

bool PhysicsWorld::isSleeping(BodyId id) const {
  const BodySlot* s = impl_->slot(id);
  // Static bodies carry the same Bullet state, so the motion is checked to leave them out.
  return s && s->motion == Motion::Dynamic && s->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::sleep(BodyId id) {
  BodySlot* s = impl_->slot(id);
  if (!s || s->motion != Motion::Dynamic) return;
  // Without this the old velocity would come back on waking.
  s->body->setLinearVelocity(btVector3(0, 0, 0));
  s->body->setAngularVelocity(btVector3(0, 0, 0));
  s->body->forceActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::wake(BodyId id) {
  BodySlot* s = impl_->slot(id);
  if (s && s->motion == Motion::Dynamic) s->body->activate(true);
}

void PhysicsWorld::step(float dt) {
  Impl& w = *impl_;
  w.contacts.clearEvents();
  if (!std::isfinite(dt) || dt < 0) {
    w.log.error("physics: step of " + std::to_string(dt) + " s ignored");
    return;
  }
  if (dt == 0) return;
  int substeps = static_cast<int>(std::ceil(dt / w.settings.maxSubstep - 1e-4f));
  substeps = std::clamp(substeps, 1, w.settings.maxSubstepsPerStep);
  float h = dt / static_cast<float>(substeps);
  w.contacts.beginStep(substeps);
  // Bullet's fixed-step mode, given half a sub-step of slack so float rounding can never drop
  // one: it then always runs exactly `substeps` sub-steps of h and leaves no time behind that
  // matters (the remainder only feeds motion-state interpolation, which we do not use).
  w.world->stepSimulation(dt + 0.5f * h, substeps, h);
  ++w.moves;  // after: a ray cast from inside the step saw the bodies part-way
  w.finishStep();
}

const std::vector<PhysicsEvent>& PhysicsWorld::events() const {
  return impl_->contacts.events();
}

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                            uint32_t layerMask, bool hitTriggers,
                                            BodyId ignore) const {
  const Impl& w = *impl_;
  Vec3 dir = normalize(direction);
  if (!finite(origin) || !finite(dir) || dir == Vec3{} || !(maxDistance > 0)) return {};
  float reach = std::min(maxDistance, kMaxRayLength);
  btVector3 from = toBt(origin), to = toBt(origin + dir * reach);
  const physics_detail::BodySlot* skip = w.slot(ignore);
  NearestAlongRay along(from, to, layerMask, hitTriggers, skip ? skip->body.get() : nullptr);
  std::size_t few = 0;
  for (uint32_t m = layerMask; m != 0; m &= m - 1)
    few += w.layerBodies[static_cast<std::size_t>(std::countr_zero(m))].size();
  if (few > kFewRayBodies) {
    w.world->getBroadphase()->rayTest(from, to, along);
  } else {
    // A sparse layer (the vehicles): a walk of the broadphase along the ray would pass every
    // collider beside the road it follows; the layer's own grid shows it the cars near it.
    if (!w.rayGrid.builtFor(layerMask, w.moves)) {
      w.rayBodies.clear();
      for (uint32_t m = layerMask; m != 0; m &= m - 1)
        for (uint32_t index : w.layerBodies[static_cast<std::size_t>(std::countr_zero(m))])
          if (const btBroadphaseProxy* proxy = w.slots[index].body->getBroadphaseHandle())
            w.rayBodies.push_back(proxy);
      w.rayGrid.build(layerMask, w.moves, w.rayBodies);
    }
    if (!w.rayGrid.walk(from, to, along))
      for (const btBroadphaseProxy* proxy : w.rayBodies)
        along.process(proxy);
  }
  const btCollisionWorld::ClosestRayResultCallback& ray = along.nearest;
  if (!ray.hasHit()) return {};
  RayHit hit;
  hit.body = w.idOf(ray.m_collisionObject);
  if (!hit.body) return {};
  hit.user = w.slots[hit.body.index].user;
  hit.point = fromBt(ray.m_hitPointWorld);
  hit.normal = normalize(fromBt(ray.m_hitNormalWorld));
  hit.distance = ray.m_closestHitFraction * reach;
  return hit;
}

// Call this before Bullet allocates anything, since memory from one allocator would otherwise be
// handed to the release function of another.
void setPhysicsLibraryAllocator(void* (*alloc)(std::size_t size), void (*release)(void* memory)) {
  btAlignedAllocSetCustom(alloc, release);
}

}  // namespace engine
