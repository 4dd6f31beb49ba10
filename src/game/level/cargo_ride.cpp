#include "game/level/cargo_ride.h"

#include <algorithm>
#include <cmath>

#include "game/level/enable_goods_in_truck.h"

namespace {

using engine::Vec3;

constexpr float kGravity = 9.81f;
// Still relative to the bed: slower than this (m/s, rad/s) ...
constexpr float kStillSpeed = 0.05f;
constexpr float kStillSpin = 0.1f;
// ... for this long, every item at once (s).
constexpr float kQuietTime = 0.5f;
// A calm bed: the push along the floor is at most this share of the push into it. The load
// slides past about 0.5 (box on box 0.49, item on bed 0.56) and the tallest item tips past
// 0.67, so a load that rides is never one the physics would have moved.
constexpr float kCalmGrip = 0.3f;
// ... and the floor carries at least this share of the load's weight (a crest or a bump that
// lightens the load lets it go at once).
constexpr float kLeastLoad = 0.6f;

bool onBed(const engine::GameObject* o) {
  if (!o || !o->activeInHierarchy() || !o->parent()) return false;
  const Goods* goods = o->getComponent<Goods>();
  return !goods || !goods->isFellDown;
}

void setInPhysics(engine::GameObject& o, bool in) {
  std::vector<engine::Collider*> colliders;
  o.getComponents(colliders);
  auto* rb = o.getComponent<engine::RigidBody>();
  if (in && rb) rb->setEnabled(true);
  for (engine::Collider* c : colliders)
    c->setEnabled(in);
  if (!in && rb) rb->setEnabled(false);
}

}  // namespace

CargoRide::Bed CargoRide::bedOf(engine::RigidBody& truck) {
  const engine::Transform& t = truck.transform();
  return {truck.velocity(), truck.angularVelocity(),
          t.transformPoint(truck.centerOfMass.value_or(Vec3{})), t.up()};
}

void CargoRide::track(const std::vector<engine::Ref<engine::GameObject>>& items) {
  std::size_t n = 0;
  for (const engine::Ref<engine::GameObject>& ref : items) {
    engine::GameObject* o = ref.get();
    if (!onBed(o)) continue;
    if (n == items_.size() || items_[n].object.get() != o) {
      items_.resize(n);
      items_.push_back({*o, {}, {}, {}, false});
    }
    ++n;
  }
  items_.resize(n);
}

void CargoRide::fixedStep(engine::RigidBody& truck,
                          const std::vector<engine::Ref<engine::GameObject>>& items, float dt) {
  if (!riding_) track(items);
  // Held still (a pause, a fail) or out of the world: nothing to judge by.
  if (items_.empty() || !(dt > 0) || truck.isKinematic() || !truck.isActiveAndEnabled()) {
    quiet_ = 0;
    for (Item& item : items_)
      item.tracked = false;
    return;
  }
  const Bed bed = bedOf(truck);
  bool calm = true, still = true;
  for (Item& item : items_) {
    engine::GameObject* o = item.object.get();
    if (!o) {
      calm = still = false;
      continue;
    }
    const Vec3 p = o->transform().position();
    const Vec3 v = bed.at(p);
    if (item.tracked) {
      // What the item feels from the bed: the bed's acceleration at its place against gravity.
      const Vec3 push = (v - item.bedVelocity) * (1 / dt) + Vec3{0, kGravity, 0};
      const float into = engine::dot(push, bed.up);
      const float along = engine::length(push - bed.up * into);
      if (into < kLeastLoad * kGravity || along > kCalmGrip * into) calm = false;
    } else {
      calm = false;
    }
    item.bedVelocity = v;
    item.tracked = true;
    const engine::Transform& t = o->transform();
    if (riding_) {
      if (!(t.localPosition() == item.place)) calm = false;
    } else {
      // Still on the bed: its place and turn on the truck hardly change from step to step.
      const float moved = engine::length(t.localPosition() - item.place);
      const engine::Quat d = item.turn.inverse() * t.localRotation();
      const float turned = 2 * engine::length(Vec3{d.x, d.y, d.z});
      if (moved > kStillSpeed * dt || turned > kStillSpin * dt) still = false;
      item.place = t.localPosition();
      item.turn = t.localRotation();
    }
  }
  if (riding_) {
    if (!calm) wake(truck);
    return;
  }
  quiet_ = calm && still ? quiet_ + dt : 0;
  if (quiet_ >= kQuietTime) ride(truck);
}

void CargoRide::ride(engine::RigidBody& truck) {
  ownMass_ = truck.mass;
  float load = 0;
  for (Item& item : items_)
    if (engine::GameObject* o = item.object.get()) {
      if (const auto* rb = o->getComponent<engine::RigidBody>()) load += rb->mass;
      setInPhysics(*o, false);
    }
  truck.setMass(ownMass_ + load);
  riding_ = true;
}

void CargoRide::wake(engine::RigidBody& truck) {
  if (!riding_) return;
  riding_ = false;
  quiet_ = 0;
  truck.setMass(ownMass_);
  const Bed bed = bedOf(truck);
  for (Item& item : items_) {
    engine::GameObject* o = item.object.get();
    if (!o) continue;
    setInPhysics(*o, true);
    if (auto* rb = o->getComponent<engine::RigidBody>()) {
      rb->setVelocity(bed.at(o->transform().position()));
      rb->setAngularVelocity(bed.spin);
    }
  }
}
