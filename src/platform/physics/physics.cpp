// The physics system: components in the world, the fixed step, ray casts for the scene.
#include "platform/physics/physics.h"

#include <algorithm>
#include <string>

#include "detail/physics_system.h"
#include "platform/physics/physics_access.h"

namespace engine {

using physics_detail::chainOf;
using physics_detail::chainStamp;
using EntryKind = physics_detail::EntryKind;

namespace {

int depthOf(const GameObject& o) {
  int d = 0;
  for (const GameObject* p = o.parent(); p; p = p->parent())
    ++d;
  return d;
}

}  // namespace

// Moves of transforms since the last step reach the world: static bodies are placed, kinematic
// ones moved (pushing what they touch), dynamic ones teleported.
void PhysicsSystem::Impl::pushMoves() {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    if (!e.used || e.parked) continue;
    GameObject* o = e.object.get();
    if (!o) continue;
    if (e.kind == EntryKind::Body)
      if (RigidBody* rb = e.rigidBody.get(); rb && !rb->useGravity && world.isDynamic(e.body))
        world.applyForce(e.body, world.settings().gravity * -world.mass(e.body));
    if (e.childParts) {
      for (const Part& p : e.parts) {
        if (p.onBodyObject) continue;
        Collider* c = p.collider.get();
        if (!c || chainStamp(c->gameObject(), o) != p.stamp) {
          if (RigidBody* rb = e.rigidBody.get()) markDirty(*rb);
          break;
        }
      }
    }
    uint64_t stamp = chainStamp(*o);
    if (stamp == e.stamp) continue;
    e.stamp = stamp;
    Pose pose = takeScale(e, o->transform());
    // Whether a collider now belongs to another rigid body is looked up (a walk of components
    // up the chain) only when the chain itself changed, not on every move of a car's trigger.
    auto reparented = [&] {
      uint64_t parents = chainOf(*o);
      if (parents == e.parents) return false;
      e.parents = parents;
      return true;
    };
    switch (e.kind) {
      case EntryKind::Static:
        world.setPose(e.body, pose);
        // Re-parented under a rigid body: it belongs to that body now.
        if (Collider* c = e.collider.get(); c && reparented() && c->attachedRigidBody())
          markDirty(*c);
        break;
      case EntryKind::Trigger:
        world.setPose(e.body, pose);
        if (Collider* c = e.collider.get();
            c && reparented() && c->attachedRigidBody() != e.rigidBody.get())
          markDirty(*c);
        break;
      case EntryKind::Body:
        if (world.isKinematic(e.body)) {
          world.moveKinematic(e.body, pose);
        } else {
          world.setPose(e.body, pose);
          e.previous = e.current = pose;
        }
        break;
    }
  }
}

// Dynamic bodies write their poses back, parents before children, so a body below another
// keeps the world pose that physics gave it.
void PhysicsSystem::Impl::writeBack() {
  order.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    if (!e.used || e.parked || e.kind != EntryKind::Body || !world.isDynamic(e.body)) continue;
    if (GameObject* o = e.object.get()) order.push_back({depthOf(*o), static_cast<uint32_t>(i)});
  }
  std::sort(order.begin(), order.end());
  for (auto [depth, index] : order) {
    Entry& e = entries[index];
    GameObject* o = e.object.get();
    // A sleeping body still writes when a parent above it just moved.
    if (world.isSleeping(e.body) && chainStamp(*o) == e.stamp) {
      e.previous = e.current;
      continue;
    }
    Pose pose = world.pose(e.body);
    e.previous = e.current;
    e.current = pose;
    Transform& t = o->transform();
    t.setPosition(pose.position);
    t.setRotation(pose.rotation);
  }
  for (auto [depth, index] : order) {
    Entry& e = entries[index];
    if (GameObject* o = e.object.get()) e.stamp = chainStamp(*o);
  }
}

// --- PhysicsSystem ---------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  for (RigidBody* rb : engine.findObjectsOfType<RigidBody>())
    if (rb->isActiveAndEnabled()) impl_->markDirty(*rb);
  for (Collider* c : engine.findObjectsOfType<Collider>())
    if (c->isActiveAndEnabled()) impl_->markDirty(*c);
}

PhysicsSystem::~PhysicsSystem() = default;

Vec3 PhysicsSystem::velocityOf(const GameObject& object) const {
  const RigidBody* body = object.getComponentInParent<RigidBody>();
  return body && body->isActiveAndEnabled() ? body->velocity() : Vec3{};
}

std::optional<RaycastHit> PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask,
                                                 const RigidBody* ignore) const {
  Impl& w = *impl_;
  w.flush();
  Vec3 dir = normalize(direction);
  if (dir == Vec3{} || !(maxDistance > 0)) return std::nullopt;
  // The ignored body's colliders make one body in the world, which the world's ray looks past.
  BodyId skip;
  if (ignore)
    if (Impl::Entry* own = w.findLive(ignore->handle_)) skip = own->body;
  float travelled = 0;
  // Looking through a body no entry owns any more means casting again from just inside it: a
  // ray that starts inside a body does not hit that body.
  for (int tries = 0; tries < 8 && travelled < maxDistance; ++tries) {
    auto hit = w.world.raycast(origin + dir * travelled, dir, maxDistance - travelled, layerMask,
                               false, skip);
    if (!hit) return std::nullopt;
    Impl::Entry* e = w.find(hit->user);
    if (!e || (ignore && e->rigidBody.get() == ignore)) {
      travelled += hit->distance + 0.01f;
      continue;
    }
    RaycastHit out;
    out.point = hit->point;
    out.normal = hit->normal;
    out.distance = travelled + hit->distance;
    out.collider = e->kind == EntryKind::Body ? w.partAt(*e, &hit->point) : e->collider.get();
    out.rigidBody = e->rigidBody.get();
    out.object = out.collider ? &out.collider->gameObject() : e->object.get();
    if (!out.object) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

void PhysicsSystem::setLayerCollision(int a, int b, bool collide) {
  Impl& w = *impl_;
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    w.engine.log().error("physics: layer pair " + std::to_string(a) + "/" + std::to_string(b) +
                         " out of range 0..31");
    return;
  }
  auto set = [&](int x, int y) {
    uint32_t bit = layerBit(y);
    auto& m = w.layerMasks[static_cast<std::size_t>(x)];
    m = collide ? (m | bit) : (m & ~bit);
  };
  set(a, b);
  set(b, a);
  for (Impl::Entry& e : w.entries)
    if (e.used) {
      e.built.mask = w.maskOf(e.layer);
      w.world.setCollisionFilter(e.body, static_cast<uint32_t>(e.layer), e.built.mask);
    }
}

bool PhysicsSystem::layerCollides(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->layerMasks[static_cast<std::size_t>(a)] >> b) & 1u;
}

void PhysicsSystem::onFixedStep(Engine&, float dt) {
  Impl& w = *impl_;
  w.flush();
  w.pushMoves();
  w.flush();  // colliders that changed hands while moving
  w.world.step(dt);
  w.writeBack();
  w.dispatch();
}

void PhysicsSystem::onSceneUnloading(Engine&) {
  // The objects go next and take their bodies with them; nothing queued survives them.
  impl_->flush();
}

PhysicsWorld& PhysicsAccess::world(PhysicsSystem& system) {
  return system.impl_->world;
}

VehiclePhysics& PhysicsAccess::vehicles(PhysicsSystem& system) {
  return system.impl_->vehicles;
}

BodyId PhysicsAccess::body(PhysicsSystem& system, const RigidBody& rb) {
  PhysicsSystem::Impl& w = *system.impl_;
  if (rb.dirty_) w.flush();
  PhysicsSystem::Impl::Entry* e = w.findLive(rb.handle_);
  return e ? e->body : BodyId{};
}

GameObject* PhysicsAccess::objectOf(PhysicsSystem& system, uint64_t user) {
  PhysicsSystem::Impl& w = *system.impl_;
  PhysicsSystem::Impl::Entry* e = w.find(user);
  if (!e) return nullptr;
  if (e->kind == EntryKind::Body)
    if (Collider* c = w.partAt(*e, nullptr)) return &c->gameObject();
  return e->object.get();
}

}  // namespace engine
