// The physics components into body descriptions and table entries.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "detail/physics_system.h"

namespace engine {

using physics_detail::absVec;
using physics_detail::chainStamp;
using physics_detail::divSafe;
using Impl = PhysicsSystem::Impl;

namespace {

constexpr float kMinMass = 0.001f;

int clampLayer(int layer) {
  return std::clamp(layer, 0, 31);
}

// The collider's shape in the frame of `frame` (its own object or its rigid body's) at that
// object's scale 1; the body's scale is applied by the world.
ShapeDesc shapeFor(const Collider& c, const GameObject& frame) {
  const Transform& t = c.gameObject().transform();
  Vec3 offset = c.center;
  Quat rotation;
  Vec3 rel = Vec3::one();
  if (&c.gameObject() != &frame) {
    const Transform& f = frame.transform();
    offset = f.inverseTransformPoint(t.transformPoint(c.center));
    rotation = f.rotation().inverse() * t.rotation();
    rel = absVec(divSafe(t.lossyScale(), f.lossyScale()));
  }
  if (auto* box = dynamic_cast<const BoxCollider*>(&c))
    return ShapeDesc::box(scale(absVec(box->size) * 0.5f, rel), offset, rotation);
  if (auto* sphere = dynamic_cast<const SphereCollider*>(&c))
    return ShapeDesc::sphere(sphere->radius * std::max({rel.x, rel.y, rel.z}), offset);
  if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c))
    return ShapeDesc::capsule(capsule->radius * std::max(rel.x, rel.z), capsule->height * rel.y,
                              offset, rotation);
  if (auto* mesh = dynamic_cast<const MeshCollider*>(&c))
    return ShapeDesc::triangleMesh(mesh->mesh, offset, rotation);
  return ShapeDesc::box({0.5f, 0.5f, 0.5f}, offset, rotation);
}

// A fresh description in `d`, reusing its shape list's storage.
void resetDesc(BodyDesc& d, const GameObject& o, uint64_t user) {
  std::vector<ShapeDesc> shapes = std::move(d.shapes);
  shapes.clear();
  d = BodyDesc{};
  d.shapes = std::move(shapes);
  d.pose = {o.transform().position(), o.transform().rotation()};
  d.scale = o.transform().lossyScale();
  d.user = user;
}

}  // namespace

float PhysicsSystem::Impl::bodyMass(float m) {
  return std::max(kMinMass, std::isfinite(m) ? m : 1.0f);
}

void PhysicsSystem::Impl::describeMaterial(BodyDesc& d, const Collider& first) const {
  d.friction = first.friction;
  d.restitution = first.bounciness;
  d.layer = static_cast<uint32_t>(clampLayer(first.layer));
  d.mask = maskOf(clampLayer(first.layer));
}

// A collider that makes a body of its own: a static one, or a trigger riding on `rb`.
void PhysicsSystem::Impl::describeCollider(BodyDesc& d, Collider& c, const RigidBody* rb,
                                           uint64_t user) const {
  GameObject& o = c.gameObject();
  resetDesc(d, o, user);
  describeMaterial(d, c);
  d.trigger = rb || c.isTrigger;
  d.kinematic = rb != nullptr;
  d.shapes.push_back(shapeFor(c, o));
}

void PhysicsSystem::Impl::fillEntry(Entry& e, GameObject& o, const BodyDesc& d) {
  e.object = Ref<GameObject>(o);
  e.layer = static_cast<int>(d.layer);
  e.stamp = chainStamp(o);
  e.scale = d.scale;
  e.previous = e.current = d.pose;
  e.built = d;
  e.body = world.addBody(d);
}

void PhysicsSystem::Impl::addStatic(Collider& c) {
  uint32_t index = allocate(EntryKind::Static);
  uint64_t id = idOf(index);
  describeCollider(colliderDesc, c, nullptr, id);
  Entry& e = entries[index];
  e.collider = Ref<Collider>(c);
  fillEntry(e, c.gameObject(), colliderDesc);
  c.handle_ = id;
}

uint64_t PhysicsSystem::Impl::addTrigger(Collider& c, RigidBody& rb) {
  uint32_t index = allocate(EntryKind::Trigger);
  uint64_t id = idOf(index);
  describeCollider(colliderDesc, c, &rb, id);
  Entry& e = entries[index];
  e.collider = Ref<Collider>(c);
  e.rigidBody = Ref<RigidBody>(rb);
  fillEntry(e, c.gameObject(), colliderDesc);
  c.handle_ = id;
  return id;
}

// A collider switched off or destroyed: the body it is part of is rebuilt without it; its own
// entry is parked, or freed with the collider.
void PhysicsSystem::Impl::colliderGone(Collider& c, bool destroyed) {
  Entry* e = find(c.handle_);
  if (!e) return;
  if (e->kind == EntryKind::Body) {
    if (RigidBody* rb = e->rigidBody.get()) markDirty(*rb);
  } else if (destroyed) {
    release(c.handle_);
    c.handle_ = 0;
  } else {
    park(c.handle_);
  }
}

// A parked collider entry comes back as it is when nothing about it changed meanwhile.
bool PhysicsSystem::Impl::tryUnpark(Collider& c, Entry& own, const RigidBody* rb) {
  if (!own.parked || own.rigidBody.get() != rb || own.object.get() != &c.gameObject()) return false;
  describeCollider(colliderDesc, c, rb, own.built.user);
  if (!sameBuild(colliderDesc, own.built)) return false;
  unpark(own);
  return true;
}

// The live colliders that make up `rb`: its object's, then its descendants' that have no
// rigid body of their own.
void PhysicsSystem::Impl::collect(const GameObject& o, std::vector<Collider*>& out) {
  if (!o.activeInHierarchy()) return;
  for (auto& comp : o.components())
    if (auto* c = dynamic_cast<Collider*>(comp.get()))
      if (c->isActiveAndEnabled()) out.push_back(c);
  for (GameObject* ch : o.children())
    if (!ch->getComponent<RigidBody>()) collect(*ch, out);
}

// What `rb` would be made of now, into the scratch lists and `bodyDesc`: its solid colliders
// as parts (its triggers when it has no solid one) and the triggers that ride on it.
void PhysicsSystem::Impl::describeBody(RigidBody& rb, uint64_t user) {
  GameObject& o = rb.gameObject();
  collected.clear();
  solids.clear();
  triggers.clear();
  collect(o, collected);
  for (Collider* c : collected)
    (c->isTrigger ? triggers : solids).push_back(c);
  triggerBody = solids.empty() && !triggers.empty();
  BodyDesc& d = bodyDesc;
  resetDesc(d, o, user);
  const std::vector<Collider*>& parts = bodyParts();
  if (!parts.empty())
    describeMaterial(d, *parts.front());
  else
    d.mask = maskOf(0);
  d.trigger = triggerBody;
  d.kinematic = rb.kinematic_;
  d.mass = bodyMass(rb.mass);
  d.linearDamping = rb.drag;
  d.angularDamping = rb.angularDrag;
  d.centerOfMass = rb.centerOfMass;
  d.ccd = rb.continuousCollision;
  for (Collider* c : parts)
    d.shapes.push_back(shapeFor(*c, o));
}

// Builds `rb` from the description describeBody just made.
void PhysicsSystem::Impl::addBody(RigidBody& rb, Vec3 velocity, Vec3 spin) {
  GameObject& o = rb.gameObject();
  for (Collider* c : collected)
    if (Entry* own = find(c->handle_); own && own->kind != EntryKind::Body) release(c->handle_);
  uint32_t index = allocate(EntryKind::Body);
  uint64_t id = idOf(index);
  bodyDesc.user = id;
  {
    Entry& e = entries[index];
    e.rigidBody = Ref<RigidBody>(rb);
    e.parts.clear();
    const std::vector<Collider*>& parts = bodyParts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      Collider* c = parts[i];
      Part& p = e.parts.emplace_back();
      p.collider = Ref<Collider>(c);
      p.shape = bodyDesc.shapes[i];
      p.onBodyObject = &c->gameObject() == &o;
      if (!p.onBodyObject) p.stamp = chainStamp(c->gameObject(), &o);
      c->handle_ = id;
    }
    e.childParts =
        std::any_of(e.parts.begin(), e.parts.end(), [](const Part& p) { return !p.onBodyObject; });
    fillEntry(e, o, bodyDesc);
    if (!rb.kinematic_) {
      world.setLinearVelocity(e.body, velocity);
      world.setAngularVelocity(e.body, spin);
    }
  }
  rb.handle_ = id;
  if (!triggerBody)
    for (Collider* c : triggers) {
      uint64_t t = addTrigger(*c, rb);
      entries[index].triggers.push_back(t);  // `entries` may have grown: index again
    }
}

// Whether the solid part of `e` is still what describeBody just found for its rigid body.
bool PhysicsSystem::Impl::sameSolids(const Entry& e, const RigidBody& rb) const {
  const std::vector<Collider*>& parts = bodyParts();
  if (e.parts.size() != parts.size() || !sameBuild(bodyDesc, e.built)) return false;
  const GameObject& o = rb.gameObject();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& p = e.parts[i];
    if (p.collider.get() != parts[i]) return false;
    if (!p.onBodyObject && chainStamp(parts[i]->gameObject(), &o) != p.stamp) return false;
  }
  return true;
}

// The triggers riding on entry `index` made to match describeBody's list: unchanged ones stay
// (back from parking), the others go (their colliders find their place anew) and new ones are
// added. A trigger joining or leaving a truck thus leaves its body and vehicle alone.
void PhysicsSystem::Impl::syncTriggers(uint32_t index, RigidBody& rb) {
  const std::span<Collider* const> riding =
      triggerBody ? std::span<Collider* const>() : std::span<Collider* const>(triggers);
  auto wanted = [&](Collider* c) {
    return std::find(riding.begin(), riding.end(), c) != riding.end();
  };
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries[index].triggers.size(); ++i) {
    const uint64_t t = entries[index].triggers[i];
    Entry* te = find(t);
    Collider* c = te ? te->collider.get() : nullptr;
    if (c && wanted(c)) {
      describeCollider(colliderDesc, *c, &rb, t);
      if (sameBuild(colliderDesc, te->built)) {
        unpark(*te);
        entries[index].triggers[kept++] = t;
        continue;
      }
    }
    release(t);
    if (c && !wanted(c) && !find(c->handle_)) markDirty(*c);
  }
  entries[index].triggers.resize(kept);
  for (Collider* c : riding) {
    Entry* own = find(c->handle_);
    if (own && own->kind == EntryKind::Trigger && own->rigidBody.get() == &rb) continue;
    if (own && own->kind != EntryKind::Body) release(c->handle_);
    const uint64_t t = addTrigger(*c, rb);
    entries[index].triggers.push_back(t);  // `entries` may have grown: index again
  }
}

void PhysicsSystem::Impl::rebuild(RigidBody& rb) {
  Entry* old = find(rb.handle_);
  if (!rb.isActiveAndEnabled()) {
    if (old) park(rb.handle_);  // switched off again before the change was seen
    return;
  }
  describeBody(rb, rb.handle_);
  if (old && sameSolids(*old, rb)) {
    unpark(*old);
    syncTriggers(indexOf(*old), rb);
    return;
  }
  before.clear();
  Vec3 velocity, spin;
  if (old) {
    if (!old->parked) {
      velocity = world.linearVelocity(old->body);
      spin = world.angularVelocity(old->body);
    }
    for (const Part& p : old->parts)
      before.push_back(p.collider);
    for (uint64_t t : old->triggers)
      if (Entry* te = find(t)) before.push_back(te->collider);
    release(rb.handle_);
  }
  rb.handle_ = 0;
  addBody(rb, velocity, spin);
  // Colliders that were part of the old body but not of the new one find their place anew.
  for (const Ref<Collider>& r : before)
    if (Collider* c = r.get(); c && !find(c->handle_)) markDirty(*c);
}

void PhysicsSystem::Impl::resolve(Collider& c) {
  Entry* own = find(c.handle_);
  bool solo = own && own->kind != EntryKind::Body;
  if (!c.isActiveAndEnabled()) {
    if (solo) park(c.handle_);
    return;
  }
  if (RigidBody* rb = c.attachedRigidBody()) {
    if (solo && own->rigidBody.get() != rb) release(c.handle_);
    markDirty(*rb);
    return;
  }
  if (own && !solo)
    if (RigidBody* was = own->rigidBody.get()) markDirty(*was);  // it left that body
  if (solo) {
    if (tryUnpark(c, *own, nullptr)) return;
    release(c.handle_);
  }
  addStatic(c);
}

void PhysicsSystem::Impl::markDirty(RigidBody& rb) {
  if (rb.dirty_) return;
  rb.dirty_ = true;
  dirtyBodies.emplace_back(rb);
}
void PhysicsSystem::Impl::markDirty(Collider& c) {
  if (c.dirty_) return;
  c.dirty_ = true;
  dirtyColliders.emplace_back(c);
}

void PhysicsSystem::Impl::flush() {
  if (flushing) return;
  flushing = true;
  // Takes the queued components out of `pending` (handling one may queue others) and handles
  // the ones still alive.
  auto drain = [](auto& pending, auto& scratch, auto&& handle) {
    scratch.clear();
    scratch.swap(pending);
    for (const auto& r : scratch)
      if (auto* p = r.get()) {
        p->dirty_ = false;
        handle(*p);
      }
  };
  for (int round = 0; !dirtyColliders.empty() || !dirtyBodies.empty(); ++round) {
    if (round == 16) {
      engine.log().error("physics: collider changes did not settle; some wait a step");
      break;
    }
    drain(dirtyColliders, scratchColliders, [this](Collider& c) { resolve(c); });
    drain(dirtyBodies, scratchBodies, [this](RigidBody& rb) { rebuild(rb); });
  }
  flushing = false;
}

}  // namespace engine
