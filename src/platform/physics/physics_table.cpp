// The physics system's table of entries: allocation, parking and release.
#include <algorithm>
#include <cmath>

#include "detail/physics_system.h"

namespace engine {

using physics_detail::chainStamp;

namespace physics_detail {

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

}  // namespace

uint64_t chainStamp(const GameObject& o, const GameObject* stop) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const GameObject* p = &o; p && p != stop; p = p->parent()) {
    h = mix(h, reinterpret_cast<uintptr_t>(p));
    h = mix(h, p->transform().version());
  }
  return h;
}

uint64_t chainOf(const GameObject& o) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const GameObject* p = &o; p; p = p->parent())
    h = mix(h, reinterpret_cast<uintptr_t>(p));
  return h;
}

Vec3 divSafe(Vec3 a, Vec3 b) {
  auto d = [](float x, float y) { return std::abs(y) > 1e-12f ? x / y : x; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

}  // namespace physics_detail

PhysicsSystem::Impl::Impl(Engine& e) : engine(e), world(e.log()), vehicles(world) {
  layerMasks.fill(kAllLayers);
  // Room for a whole wave of traffic going to sleep at once without growing mid-drive.
  for (auto* list : {&dirtyBodies, &scratchBodies})
    list->reserve(64);
  for (auto* list : {&dirtyColliders, &scratchColliders})
    list->reserve(64);
  order.reserve(256);
}

PhysicsSystem::Impl::Entry* PhysicsSystem::Impl::find(uint64_t id) {
  const EntryId e = EntryId::unpack(id);
  if (!e || e.index >= entries.size()) return nullptr;
  Entry& entry = entries[e.index];
  return entry.used && entry.generation == e.generation ? &entry : nullptr;
}

PhysicsSystem::Impl::Entry* PhysicsSystem::Impl::findLive(uint64_t id) {
  Entry* e = find(id);
  return e && !e->parked ? e : nullptr;
}

uint32_t PhysicsSystem::Impl::allocate(EntryKind kind) {
  uint32_t index;
  if (!freeEntries.empty()) {
    index = freeEntries.back();
    freeEntries.pop_back();
  } else {
    index = static_cast<uint32_t>(entries.size());
    entries.emplace_back();
  }
  Entry& e = entries[index];
  e.used = true;
  e.kind = kind;
  return index;
}

void PhysicsSystem::Impl::release(uint64_t id) {
  Entry* e = find(id);
  if (!e) return;
  // Trigger entries carry no triggers of their own, and releasing never moves `entries`.
  for (uint64_t t : e->triggers)
    release(t);
  e->triggers.clear();
  world.removeBody(e->body);
  e->used = false;
  e->parked = false;
  e->parents = 0;
  if (++e->generation == 0) e->generation = 1;
  e->object.reset();
  e->rigidBody.reset();
  e->collider.reset();
  e->parts.clear();  // the vectors keep their capacity for the entry's next use
  e->body = {};
  freeEntries.push_back(indexOf(*e));
}

void PhysicsSystem::Impl::park(uint64_t id) {
  Entry* e = find(id);
  if (!e || e->parked) return;
  e->parked = true;
  world.setEnabled(e->body, false);
  for (uint64_t t : e->triggers)
    park(t);
}

Pose PhysicsSystem::Impl::takeScale(Entry& e, const Transform& t) {
  Vec3 s = t.lossyScale();
  if (!(s == e.scale)) {
    world.setScale(e.body, s);
    e.scale = s;
  }
  return {t.position(), t.rotation()};
}

void PhysicsSystem::Impl::unpark(Entry& e) {
  if (!e.parked) return;
  if (GameObject* o = e.object.get()) {
    Pose pose = takeScale(e, o->transform());
    world.setPose(e.body, pose);
    e.previous = e.current = pose;
    e.stamp = chainStamp(*o);
  }
  if (world.isDynamic(e.body)) {
    world.setLinearVelocity(e.body, {});
    world.setAngularVelocity(e.body, {});
  }
  e.parked = false;
  world.setEnabled(e.body, true);
}

namespace {

// Only what the simulation would notice. A child part's placement is found through world space,
// so it comes back with rounding noise as the body turns: sizes and placements match within a
// tenth of a millimetre.
bool near(float a, float b) {
  return std::abs(a - b) <= 1e-4f * std::max(1.0f, std::abs(a));
}
bool near(Vec3 a, Vec3 b) {
  return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
}
bool sameShape(const ShapeDesc& a, const ShapeDesc& b) {
  const float turn = std::abs(a.rotation.x * b.rotation.x + a.rotation.y * b.rotation.y +
                              a.rotation.z * b.rotation.z + a.rotation.w * b.rotation.w);
  return a.kind == b.kind && a.mesh == b.mesh && near(a.halfExtents, b.halfExtents) &&
         near(a.radius, b.radius) && near(a.height, b.height) && near(a.offset, b.offset) &&
         turn > 1 - 1e-6f;
}

}  // namespace

bool PhysicsSystem::Impl::sameBuild(const BodyDesc& a, const BodyDesc& b) {
  return a.mass == b.mass && a.kinematic == b.kinematic && a.trigger == b.trigger &&
         a.friction == b.friction && a.restitution == b.restitution &&
         a.linearDamping == b.linearDamping && a.angularDamping == b.angularDamping &&
         a.layer == b.layer && a.mask == b.mask && a.centerOfMass == b.centerOfMass &&
         a.ccd == b.ccd && a.enabled == b.enabled &&
         std::equal(a.shapes.begin(), a.shapes.end(), b.shapes.begin(), b.shapes.end(), sameShape);
}

}  // namespace engine
