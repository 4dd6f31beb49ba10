// The step's world events out to the behaviours: contacts and trigger phases on both sides.
#include <algorithm>
#include <cmath>

#include "detail/physics_system.h"

namespace engine {

using physics_detail::absVec;
using physics_detail::divSafe;

namespace {

// How far `p` (body frame, scale 1) lies from the surface of `s`: picks which collider of a
// compound body a contact point or ray hit belongs to.
float surfaceDistance(const ShapeDesc& s, Vec3 p) {
  // Undoes the shape's own offset and rotation, so the cases below measure against a shape centred
  // on the origin with straight axes.
  Vec3 q = s.rotation.inverse() * (p - s.offset);
  switch (s.kind) {
    case ShapeKind::Box: {
      Vec3 d = absVec(q) - s.halfExtents;
      Vec3 out{std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
      // Negative for a point inside: with half extents of 1, q = (0.9, 0, 0) gives d = (-0.1, -1,
      // -1), so `out` is zero, `inside` is -0.1 and the result is 0.1. Outside it is 0 and `out`
      // carries the distance.
      float inside = std::min(std::max({d.x, d.y, d.z}), 0.0f);
      return std::abs(length(out) + inside);
    }
    case ShapeKind::Sphere:
      return std::abs(length(q) - s.radius);
    case ShapeKind::Capsule: {
      // Half of the straight part, since the height includes both caps: height 2 and radius 0.5
      // leave 0.5. A height below the diameter leaves 0 and measures as a sphere.
      float half = std::max(0.0f, s.height * 0.5f - s.radius);
      Vec3 axis{0, std::clamp(q.y, -half, half), 0};
      return std::abs(length(q - axis) - s.radius);
    }
    case ShapeKind::Mesh:
      // The triangles are not looked at; a mesh is ranked by the distance to its own origin.
      return length(q);
  }
  return length(q);
}

}  // namespace

// Returns false when the entry or its object is gone, for instance released by a handler of an
// earlier event; dispatch() then drops the event for both sides.
bool PhysicsSystem::Impl::resolveSide(uint64_t user, const Vec3* point, Side& out) {
  Entry* e = find(user);
  if (!e) return false;
  GameObject* holder = e->object.get();
  if (!holder) return false;
  out.collider = Ref<GameObject>(holder);
  // Stays empty when collider and body share one object, so that object is not told twice.
  out.body = {};
  switch (e->kind) {
    case EntryKind::Static:
      break;
    case EntryKind::Trigger:
      if (RigidBody* rb = e->rigidBody.get(); rb && &rb->gameObject() != holder)
        out.body = Ref<GameObject>(rb->gameObject());
      break;
    case EntryKind::Body:
      if (Collider* c = partAt(*e, point)) {
        if (&c->gameObject() != holder) {
          out.collider = Ref<GameObject>(c->gameObject());
          out.body = Ref<GameObject>(holder);
        }
      }
      break;
  }
  return true;
}

Collider* PhysicsSystem::Impl::partAt(const Entry& e, const Vec3* point) {
  if (e.parts.empty()) return nullptr;
  // Trigger events bring no point, so the first part answers for the whole body.
  if (e.parts.size() == 1 || !point) return e.parts.front().collider.get();
  Pose pose = world.pose(e.body);
  Vec3 local = divSafe(pose.rotation.inverse() * (*point - pose.position), e.scale);
  const Part* best = &e.parts.front();
  float bestDistance = surfaceDistance(best->shape, local);
  for (const Part& p : e.parts) {
    float d = surfaceDistance(p.shape, local);
    if (d < bestDistance) best = &p, bestDistance = d;
  }
  return best->collider.get();
}

void PhysicsSystem::Impl::dispatch() {
  const std::vector<PhysicsEvent>& events = world.events();
  for (std::size_t i = 0; i < events.size(); ++i) {
    // A copy, since the handlers called below run while the world still owns the list.
    const PhysicsEvent ev = events[i];
    if (ev.type == PhysicsEventType::ContactEnd) continue;
    bool contact = ev.type == PhysicsEventType::ContactBegin;
    Side a, b;
    if (!resolveSide(ev.userA, contact ? &ev.point : nullptr, a) ||
        !resolveSide(ev.userB, contact ? &ev.point : nullptr, b))
      continue;
    if (contact) {
      sendContact(a, b, {nullptr, ev.point, ev.normal, ev.relativeVelocity});
      // Each side gets the normal pointing towards itself and its own velocity minus the other's:
      // if a moves at 10 along x into a resting b, a sees 10 and b sees -10.
      sendContact(b, a, {nullptr, ev.point, -ev.normal, -ev.relativeVelocity});
    } else {
      Engine::TriggerPhase phase =
          ev.type == PhysicsEventType::TriggerEnter  ? Engine::TriggerPhase::Enter
          : ev.type == PhysicsEventType::TriggerStay ? Engine::TriggerPhase::Stay
                                                     : Engine::TriggerPhase::Exit;
      sendTrigger(a, b, phase);
      sendTrigger(b, a, phase);
    }
  }
}

void PhysicsSystem::Impl::sendContact(const Side& self, const Side& other, Contact contact) {
  for (const Ref<GameObject>* target : {&self.collider, &self.body}) {
    GameObject* to = target->get();
    // Read again for the second target, because the first dispatch has already run behaviour code.
    GameObject* from = other.collider.get();
    if (!to || !from) continue;
    contact.other = from;
    engine.dispatchContactBegin(*to, contact);
  }
}

void PhysicsSystem::Impl::sendTrigger(const Side& self, const Side& other,
                                      Engine::TriggerPhase phase) {
  for (const Ref<GameObject>* target : {&self.collider, &self.body}) {
    GameObject* to = target->get();
    GameObject* from = other.collider.get();
    if (to && from) engine.dispatchTrigger(*to, *from, phase);
  }
}

}  // namespace engine
