// The rigid body and collider components: settings in, queries and forces through the table.
#include <cmath>
#include <vector>

#include "detail/physics_system.h"
#include "platform/physics/physics.h"

namespace engine {

namespace {

using Impl = PhysicsSystem::Impl;

// Null when the component's engine has no physics system. Callers test for it, so without physics
// the setters only store their fields and the getters return defaults.
Impl* implOf(const Component& c) {
  PhysicsSystem* s = physicsOf(c.engine());
  return s ? &s->impl() : nullptr;
}

}  // namespace

// --- RigidBody -------------------------------------------------------------------------------

RigidBody::RigidBody(const RigidBody& o)
    : Component(o),
      mass(o.mass),
      drag(o.drag),
      angularDrag(o.angularDrag),
      useGravity(o.useGravity),
      continuousCollision(o.continuousCollision),
      centerOfMass(o.centerOfMass),
      startKinematic(o.startKinematic),
      kinematic_(o.kinematic_),
      entered_(o.entered_) {}

// The world and body behind a rigid body; the body is built first when it waits to join.
struct RigidBody::Access {
  Impl* w = nullptr;
  BodyId body;
  Impl::Entry* entry = nullptr;
  // The handle is looked up only after the flush, so the lookup sees the table as the flush left
  // it. `w` can be set while `entry` stays null, so callers must test the Access itself, not `w`.
  // Even a plain getter can cause a flush this way.
  explicit Access(const RigidBody& rb) : w(implOf(rb)) {
    if (!w) return;
    if (rb.dirty_) w->flush();
    entry = w->findLive(rb.handle_);
    if (entry) body = entry->body;
  }
  explicit operator bool() const { return entry != nullptr; }
};

void RigidBody::setKinematic(bool kinematic) {
  kinematic_ = kinematic;
  if (Access a{*this}) {
    a.entry->built.kinematic = kinematic;
    a.w->world.setKinematic(a.body, kinematic);
    // Both ends of the interpolation take the present pose, so no span from before the switch is
    // left to blend across.
    a.entry->previous = a.entry->current = a.w->world.pose(a.body);
  }
}

void RigidBody::setMass(float m) {
  mass = m;
  if (Access a{*this}) {
    // `mass` keeps the number as given, while the entry and the world share the one that bodyMass
    // returns.
    a.entry->built.mass = Impl::bodyMass(m);
    a.w->world.setMass(a.body, a.entry->built.mass);
  }
}

Vec3 RigidBody::velocity() const {
  Access a{*this};
  return a ? a.w->world.linearVelocity(a.body) : Vec3{};
}

void RigidBody::setVelocity(Vec3 v) {
  if (Access a{*this}) a.w->world.setLinearVelocity(a.body, v);
}

Vec3 RigidBody::angularVelocity() const {
  Access a{*this};
  return a ? a.w->world.angularVelocity(a.body) : Vec3{};
}

void RigidBody::setAngularVelocity(Vec3 w) {
  if (Access a{*this}) a.w->world.setAngularVelocity(a.body, w);
}

void RigidBody::addTorque(Vec3 torque) {
  if (Access a{*this}) a.w->world.applyTorque(a.body, torque);
}

bool RigidBody::isSleeping() const {
  Access a{*this};
  return a && a.w->world.isSleeping(a.body);
}

void RigidBody::sleep() {
  if (Access a{*this}) a.w->world.sleep(a.body);
}

void RigidBody::wakeUp() {
  if (Access a{*this}) a.w->world.wake(a.body);
}

namespace {

// How far this frame's time lies between the last two physics steps, 0..1.
float stepFraction(const Time& t) {
  // With a step of 0.02, a time of 1.01 and a fixed time of 1.00 the fraction is 0.5. A step of
  // zero gives 1, which selects the current pose and avoids the division.
  double step = t.fixedDeltaTime();
  return step > 0 ? clamp01(static_cast<float>((t.time() - t.fixedTime()) / step)) : 1.0f;
}

}  // namespace

Vec3 RigidBody::interpolatedPosition() const {
  Vec3 now = transform().position();
  Access a{*this};
  // The match with the last step's position is exact: if code has moved the transform since, its
  // own position is returned, so a teleport shows at once instead of being blended.
  if (!a || !a.w->world.isDynamic(a.body) || !(now == a.entry->current.position)) return now;
  return lerp(a.entry->previous.position, a.entry->current.position, stepFraction(engine().time()));
}

Quat RigidBody::interpolatedRotation() const {
  Quat now = transform().rotation();
  Access a{*this};
  if (!a || !a.w->world.isDynamic(a.body)) return now;
  // The four differences are summed, so 0.00002 on each gives 0.00008 and still counts as unmoved.
  float dq = std::abs(now.x - a.entry->current.rotation.x) +
             std::abs(now.y - a.entry->current.rotation.y) +
             std::abs(now.z - a.entry->current.rotation.z) +
             std::abs(now.w - a.entry->current.rotation.w);
  if (dq > 1e-4f) return now;  // moved by code since the step
  return slerp(a.entry->previous.rotation, a.entry->current.rotation,
               stepFraction(engine().time()));
}

void RigidBody::onEnabled() {
  // startKinematic counts only the first time, so a later setKinematic(false) survives disabling
  // and enabling again. The copy constructor carries `entered_` over, so a copy of a body that has
  // entered keeps its present state too.
  if (!entered_) kinematic_ = kinematic_ || startKinematic;
  entered_ = true;
  if (Impl* w = implOf(*this)) w->markDirty(*this);
}

void RigidBody::onDisabled() {
  // The handle is kept here, unlike in onDestroyed.
  if (Impl* w = implOf(*this)) w->park(handle_);
}

void RigidBody::onDestroyed() {
  // Colliders that stay behind (only this component goes) become static or join a body above.
  Impl* w = implOf(*this);
  if (!w) return;
  w->release(handle_);
  // Zero unpacks to generation 0, which names no entry, so later lookups through this handle find
  // nothing.
  handle_ = 0;
  std::vector<Collider*> colliders;
  Impl::collect(gameObject(), colliders);
  for (Collider* c : colliders)
    w->markDirty(*c);
}

// --- Collider --------------------------------------------------------------------------------

Collider::Collider(const Collider& o)
    : Component(o),
      isTrigger(o.isTrigger),
      center(o.center),
      friction(o.friction),
      bounciness(o.bounciness),
      layer(o.layer) {}

RigidBody* Collider::attachedRigidBody() const {
  // Searched on each call and not stored, so the answer follows changes of parent.
  return gameObject().getComponentInParent<RigidBody>();
}

void Collider::refresh() {
  // Settings changed while disabled need no mark here: onEnabled marks the collider when it comes
  // back.
  if (!isActiveAndEnabled()) return;
  if (Impl* w = implOf(*this)) w->markDirty(*this);
}

void Collider::onEnabled() {
  if (Impl* w = implOf(*this)) w->markDirty(*this);
}

void Collider::onDisabled() {
  if (Impl* w = implOf(*this)) w->colliderGone(*this, false);
}

void Collider::onDestroyed() {
  // The flag is what separates destruction from onDisabled, which passes false.
  if (Impl* w = implOf(*this)) w->colliderGone(*this, true);
}

}  // namespace engine
