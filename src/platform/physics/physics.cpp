// The physics components on the PhysicsWorld.
//
// Every body in the world belongs to one entry of the system's table, and the body's `user`
// value is that entry's id (index + generation), so a report or ray hit about a body whose
// component has gone reads as stale instead of reaching freed memory. An entry is one of:
//   Static   a collider with no rigid body above it
//   Body     a rigid body with the solid colliders of its object and of the descendants that
//            have no rigid body of their own (one compound body)
//   Trigger  a trigger collider of such a rigid body, carried along as a kinematic trigger
// Components hold their entry's id. Changes that can touch several colliders (enabling a
// subtree, adding a collider) only mark the rigid body or collider dirty; the table catches up
// in flush(), which runs before each step and each ray cast.
//
// A deactivated or disabled component parks its entry: the body leaves the simulation but keeps
// its Bullet objects (and a vehicle riding on it). Coming back, an entry whose description is
// unchanged is put back where its object now is, at rest; anything else is rebuilt. Traffic that
// sleeps and wakes all through a drive thus costs no rebuilds and no allocations. Only a
// component's destruction frees its entry. Queries treat a parked entry as absent.
#include "platform/physics/physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "platform/physics/physics_access.h"

namespace engine {

namespace {

enum class EntryKind : uint8_t { Static, Body, Trigger };

constexpr float kMinMass = 0.001f;

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

// Changes whenever the transform of `o` or of an ancestor below `stop` changes, and when the
// chain itself changes (re-parenting bumps the child's own version): moves are found without
// comparing poses.
uint64_t chainStamp(const GameObject& o, const GameObject* stop = nullptr) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const GameObject* p = &o; p && p != stop; p = p->parent()) {
    h = mix(h, reinterpret_cast<uintptr_t>(p));
    h = mix(h, p->transform().version());
  }
  return h;
}

int depthOf(const GameObject& o) {
  int d = 0;
  for (const GameObject* p = o.parent(); p; p = p->parent())
    ++d;
  return d;
}

Vec3 absVec(Vec3 v) {
  return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

Vec3 divSafe(Vec3 a, Vec3 b) {
  auto d = [](float x, float y) { return std::abs(y) > 1e-12f ? x / y : x; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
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

// How far `p` (body frame, scale 1) lies from the surface of `s`: picks which collider of a
// compound body a contact point or ray hit belongs to.
float surfaceDistance(const ShapeDesc& s, Vec3 p) {
  Vec3 q = s.rotation.inverse() * (p - s.offset);
  switch (s.kind) {
    case ShapeKind::Box: {
      Vec3 d = absVec(q) - s.halfExtents;
      Vec3 out{std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
      float inside = std::min(std::max({d.x, d.y, d.z}), 0.0f);
      return std::abs(length(out) + inside);
    }
    case ShapeKind::Sphere:
      return std::abs(length(q) - s.radius);
    case ShapeKind::Capsule: {
      float half = std::max(0.0f, s.height * 0.5f - s.radius);
      Vec3 axis{0, std::clamp(q.y, -half, half), 0};
      return std::abs(length(q - axis) - s.radius);
    }
    case ShapeKind::Mesh:
      return length(q);
  }
  return length(q);
}

}  // namespace

struct PhysicsSystem::Impl {
  struct Part {
    Ref<Collider> collider;
    ShapeDesc shape;
    uint64_t stamp = 0;  // placement of a child collider relative to the body's object
    bool onBodyObject = true;
  };

  struct Entry {
    uint32_t generation = 1;
    bool used = false;
    EntryKind kind = EntryKind::Static;
    int layer = 0;
    Ref<GameObject> object;          // whose transform carries the body
    Ref<RigidBody> rigidBody;        // Body: itself; Trigger: the body it rides on
    Ref<Collider> collider;          // Static, Trigger
    std::vector<Part> parts;         // Body: its colliders (solid, or all triggers when no solids)
    std::vector<uint64_t> triggers;  // Body: its Trigger entries
    bool childParts = false;         // Body: some part sits on a descendant
    BodyId body;
    uint64_t stamp = 0;
    Vec3 scale{1, 1, 1};
    Pose previous, current;  // dynamic bodies: the last two stepped poses
    bool parked = false;     // out of the simulation while its component is inactive
    BodyDesc built;          // what the body was made from (pose, scale and user aside)
  };

  Impl(Engine& e) : engine(e), world(e.log()), vehicles(world) {
    layerMasks.fill(kAllLayers);
    // Room for a whole wave of traffic going to sleep at once without growing mid-drive.
    for (auto* list : {&dirtyBodies, &scratchBodies})
      list->reserve(64);
    for (auto* list : {&dirtyColliders, &scratchColliders})
      list->reserve(64);
    order.reserve(256);
  }

  // --- Table -----------------------------------------------------------------------------

  uint64_t idOf(uint32_t index) const {
    return (uint64_t{entries[index].generation} << 32) | (uint64_t{index} + 1);
  }
  Entry* find(uint64_t id) {
    uint64_t low = id & 0xffffffffu;
    if (low == 0 || low > entries.size()) return nullptr;
    Entry& e = entries[low - 1];
    return e.used && e.generation == (id >> 32) ? &e : nullptr;
  }
  // The entry when it takes part in the simulation.
  Entry* findLive(uint64_t id) {
    Entry* e = find(id);
    return e && !e->parked ? e : nullptr;
  }
  uint32_t indexOf(const Entry& e) const { return static_cast<uint32_t>(&e - entries.data()); }

  uint32_t allocate(EntryKind kind) {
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

  void release(uint64_t id) {
    Entry* e = find(id);
    if (!e) return;
    // Trigger entries carry no triggers of their own, and releasing never moves `entries`.
    for (uint64_t t : e->triggers)
      release(t);
    e->triggers.clear();
    world.removeBody(e->body);
    e->used = false;
    e->parked = false;
    if (++e->generation == 0) e->generation = 1;
    e->object.reset();
    e->rigidBody.reset();
    e->collider.reset();
    e->parts.clear();  // the vectors keep their capacity for the entry's next use
    e->body = {};
    freeEntries.push_back(indexOf(*e));
  }

  void park(uint64_t id) {
    Entry* e = find(id);
    if (!e || e->parked) return;
    e->parked = true;
    world.setEnabled(e->body, false);
    for (uint64_t t : e->triggers)
      park(t);
  }

  // The body takes the transform's scale; returns the transform's pose for it.
  Pose takeScale(Entry& e, const Transform& t) {
    Vec3 s = t.lossyScale();
    if (!(s == e.scale)) {
      world.setScale(e.body, s);
      e.scale = s;
    }
    return {t.position(), t.rotation()};
  }

  // Back into the simulation where the object now is, at rest.
  void unpark(Entry& e) {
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

  // Only what the simulation would notice: pose, scale and user are the entry's own business.
  // A child part's placement is found through world space, so it comes back with rounding
  // noise as the body turns: sizes and placements match within a tenth of a millimetre.
  static bool near(float a, float b) {
    return std::abs(a - b) <= 1e-4f * std::max(1.0f, std::abs(a));
  }
  static bool near(Vec3 a, Vec3 b) { return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z); }
  static bool sameShape(const ShapeDesc& a, const ShapeDesc& b) {
    const float turn = std::abs(a.rotation.x * b.rotation.x + a.rotation.y * b.rotation.y +
                                a.rotation.z * b.rotation.z + a.rotation.w * b.rotation.w);
    return a.kind == b.kind && a.mesh == b.mesh && near(a.halfExtents, b.halfExtents) &&
           near(a.radius, b.radius) && near(a.height, b.height) && near(a.offset, b.offset) &&
           turn > 1 - 1e-6f;
  }
  static bool sameBuild(const BodyDesc& a, const BodyDesc& b) {
    return a.mass == b.mass && a.kinematic == b.kinematic && a.trigger == b.trigger &&
           a.friction == b.friction && a.restitution == b.restitution &&
           a.linearDamping == b.linearDamping && a.angularDamping == b.angularDamping &&
           a.layer == b.layer && a.mask == b.mask && a.centerOfMass == b.centerOfMass &&
           a.ccd == b.ccd && a.enabled == b.enabled &&
           std::equal(a.shapes.begin(), a.shapes.end(), b.shapes.begin(), b.shapes.end(),
                      sameShape);
  }

  // --- Building --------------------------------------------------------------------------

  uint32_t maskOf(int layer) const { return layerMasks[static_cast<std::size_t>(layer)]; }

  static int clampLayer(int layer) { return std::clamp(layer, 0, 31); }
  // The mass a body is given: a bad one counts as 1, and none is lighter than kMinMass.
  static float bodyMass(float m) { return std::max(kMinMass, std::isfinite(m) ? m : 1.0f); }

  // A fresh description in `d`, reusing its shape list's storage.
  static void resetDesc(BodyDesc& d, const GameObject& o, uint64_t user) {
    std::vector<ShapeDesc> shapes = std::move(d.shapes);
    shapes.clear();
    d = BodyDesc{};
    d.shapes = std::move(shapes);
    d.pose = {o.transform().position(), o.transform().rotation()};
    d.scale = o.transform().lossyScale();
    d.user = user;
  }

  void describeMaterial(BodyDesc& d, const Collider& first) const {
    d.friction = first.friction;
    d.restitution = first.bounciness;
    d.layer = static_cast<uint32_t>(clampLayer(first.layer));
    d.mask = maskOf(clampLayer(first.layer));
  }

  // A collider that makes a body of its own: a static one, or a trigger riding on `rb`.
  void describeCollider(BodyDesc& d, Collider& c, const RigidBody* rb, uint64_t user) const {
    GameObject& o = c.gameObject();
    resetDesc(d, o, user);
    describeMaterial(d, c);
    d.trigger = rb || c.isTrigger;
    d.kinematic = rb != nullptr;
    d.shapes.push_back(shapeFor(c, o));
  }

  void fillEntry(Entry& e, GameObject& o, const BodyDesc& d) {
    e.object = Ref<GameObject>(o);
    e.layer = static_cast<int>(d.layer);
    e.stamp = chainStamp(o);
    e.scale = d.scale;
    e.previous = e.current = d.pose;
    e.built = d;
    e.body = world.addBody(d);
  }

  void addStatic(Collider& c) {
    uint32_t index = allocate(EntryKind::Static);
    uint64_t id = idOf(index);
    describeCollider(colliderDesc, c, nullptr, id);
    Entry& e = entries[index];
    e.collider = Ref<Collider>(c);
    fillEntry(e, c.gameObject(), colliderDesc);
    c.handle_ = id;
  }

  uint64_t addTrigger(Collider& c, RigidBody& rb) {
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
  void colliderGone(Collider& c, bool destroyed) {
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
  bool tryUnpark(Collider& c, Entry& own, const RigidBody* rb) {
    if (!own.parked || own.rigidBody.get() != rb || own.object.get() != &c.gameObject())
      return false;
    describeCollider(colliderDesc, c, rb, own.built.user);
    if (!sameBuild(colliderDesc, own.built)) return false;
    unpark(own);
    return true;
  }

  // The live colliders that make up `rb`: its object's, then its descendants' that have no
  // rigid body of their own.
  static void collect(const GameObject& o, std::vector<Collider*>& out) {
    if (!o.activeInHierarchy()) return;
    for (auto& comp : o.components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()))
        if (c->isActiveAndEnabled()) out.push_back(c);
    for (GameObject* ch : o.children())
      if (!ch->getComponent<RigidBody>()) collect(*ch, out);
  }

  // What `rb` would be made of now, into the scratch lists and `bodyDesc`: its solid colliders
  // as parts (its triggers when it has no solid one) and the triggers that ride on it.
  void describeBody(RigidBody& rb, uint64_t user) {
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
  const std::vector<Collider*>& bodyParts() const { return triggerBody ? triggers : solids; }

  // Builds `rb` from the description describeBody just made.
  void addBody(RigidBody& rb, Vec3 velocity, Vec3 spin) {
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
      e.childParts = std::any_of(e.parts.begin(), e.parts.end(),
                                 [](const Part& p) { return !p.onBodyObject; });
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
  bool sameSolids(const Entry& e, const RigidBody& rb) const {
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
  void syncTriggers(uint32_t index, RigidBody& rb) {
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

  void rebuild(RigidBody& rb) {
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

  void resolve(Collider& c) {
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

  void markDirty(RigidBody& rb) {
    if (rb.dirty_) return;
    rb.dirty_ = true;
    dirtyBodies.emplace_back(rb);
  }
  void markDirty(Collider& c) {
    if (c.dirty_) return;
    c.dirty_ = true;
    dirtyColliders.emplace_back(c);
  }

  // Takes the queued components out of `pending` (handling one may queue others) and handles
  // the ones still alive.
  template <class List, class Handle>
  static void drain(List& pending, List& scratch, Handle&& handle) {
    scratch.clear();
    scratch.swap(pending);
    for (const auto& r : scratch)
      if (auto* p = r.get()) {
        p->dirty_ = false;
        handle(*p);
      }
  }

  void flush() {
    if (flushing) return;
    flushing = true;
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

  // --- Stepping --------------------------------------------------------------------------

  // Moves of transforms since the last step reach the world: static bodies are placed, kinematic
  // ones moved (pushing what they touch), dynamic ones teleported.
  void pushMoves() {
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
      switch (e.kind) {
        case EntryKind::Static:
          world.setPose(e.body, pose);
          // Re-parented under a rigid body: it belongs to that body now.
          if (Collider* c = e.collider.get(); c && c->attachedRigidBody()) markDirty(*c);
          break;
        case EntryKind::Trigger:
          world.setPose(e.body, pose);
          if (Collider* c = e.collider.get(); c && c->attachedRigidBody() != e.rigidBody.get())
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
  void writeBack() {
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

  struct Side {
    Ref<GameObject> collider;  // the collider's object: what the other side sees
    Ref<GameObject> body;      // the rigid body's object when it is another one
  };

  bool resolveSide(uint64_t user, const Vec3* point, Side& out) {
    Entry* e = find(user);
    if (!e) return false;
    GameObject* holder = e->object.get();
    if (!holder) return false;
    out.collider = Ref<GameObject>(holder);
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

  // The part of a compound body nearest to a world point (the only part without a point).
  Collider* partAt(const Entry& e, const Vec3* point) {
    if (e.parts.empty()) return nullptr;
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

  void dispatch() {
    const std::vector<PhysicsEvent>& events = world.events();
    for (std::size_t i = 0; i < events.size(); ++i) {
      const PhysicsEvent ev = events[i];
      if (ev.type == PhysicsEventType::ContactEnd) continue;
      bool contact = ev.type == PhysicsEventType::ContactBegin;
      Side a, b;
      if (!resolveSide(ev.userA, contact ? &ev.point : nullptr, a) ||
          !resolveSide(ev.userB, contact ? &ev.point : nullptr, b))
        continue;
      if (contact) {
        sendContact(a, b, {nullptr, ev.point, ev.normal, ev.relativeVelocity});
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

  void sendContact(const Side& self, const Side& other, Contact contact) {
    for (const Ref<GameObject>* target : {&self.collider, &self.body}) {
      GameObject* to = target->get();
      GameObject* from = other.collider.get();
      if (!to || !from) continue;
      contact.other = from;
      engine.dispatchContactBegin(*to, contact);
    }
  }

  void sendTrigger(const Side& self, const Side& other, Engine::TriggerPhase phase) {
    for (const Ref<GameObject>* target : {&self.collider, &self.body}) {
      GameObject* to = target->get();
      GameObject* from = other.collider.get();
      if (to && from) engine.dispatchTrigger(*to, *from, phase);
    }
  }

  Engine& engine;
  PhysicsWorld world;
  VehiclePhysics vehicles;
  std::array<uint32_t, 32> layerMasks{};
  std::vector<Entry> entries;
  std::vector<uint32_t> freeEntries;
  std::vector<Ref<RigidBody>> dirtyBodies, scratchBodies;
  std::vector<Ref<Collider>> dirtyColliders, scratchColliders;
  // Scratch of the building steps, kept so that steady play allocates nothing.
  std::vector<Collider*> collected, solids, triggers;
  bool triggerBody = false;
  BodyDesc bodyDesc, colliderDesc;
  std::vector<Ref<Collider>> before;
  std::vector<std::pair<int, uint32_t>> order;
  bool flushing = false;
};

// --- PhysicsSystem ---------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  for (RigidBody* rb : engine.findObjectsOfType<RigidBody>())
    if (rb->isActiveAndEnabled()) impl_->markDirty(*rb);
  for (Collider* c : engine.findObjectsOfType<Collider>())
    if (c->isActiveAndEnabled()) impl_->markDirty(*c);
}

PhysicsSystem::~PhysicsSystem() = default;

std::optional<RaycastHit> PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask,
                                                 const RigidBody* ignore) const {
  Impl& w = *impl_;
  w.flush();
  Vec3 dir = normalize(direction);
  if (dir == Vec3{} || !(maxDistance > 0)) return std::nullopt;
  float travelled = 0;
  // Looking through an ignored body means casting again from just inside it: a ray that
  // starts inside a body does not hit that body.
  for (int tries = 0; tries < 8 && travelled < maxDistance; ++tries) {
    auto hit = w.world.raycast(origin + dir * travelled, dir, maxDistance - travelled, layerMask);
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
    uint32_t bit = 1u << y;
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

namespace {

using Impl = PhysicsSystem::Impl;

Impl* implOf(const Component& c) {
  PhysicsSystem* s = physicsOf(c.engine());
  return s ? PhysicsAccess::impl(*s) : nullptr;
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
    a.entry->previous = a.entry->current = a.w->world.pose(a.body);
  }
}

void RigidBody::setMass(float m) {
  mass = m;
  if (Access a{*this}) {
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

void RigidBody::addForce(Vec3 force) {
  if (Access a{*this}) a.w->world.applyForce(a.body, force);
}

void RigidBody::addForceAtPosition(Vec3 force, Vec3 worldPoint) {
  if (Access a{*this}) a.w->world.applyForce(a.body, force, worldPoint);
}

void RigidBody::addImpulse(Vec3 impulse) {
  if (Access a{*this}) a.w->world.applyImpulse(a.body, impulse);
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
  double step = t.fixedDeltaTime();
  return step > 0 ? clamp01(static_cast<float>((t.time() - t.fixedTime()) / step)) : 1.0f;
}

}  // namespace

Vec3 RigidBody::interpolatedPosition() const {
  Vec3 now = transform().position();
  Access a{*this};
  if (!a || !a.w->world.isDynamic(a.body) || !(now == a.entry->current.position)) return now;
  return lerp(a.entry->previous.position, a.entry->current.position, stepFraction(engine().time()));
}

Quat RigidBody::interpolatedRotation() const {
  Quat now = transform().rotation();
  Access a{*this};
  if (!a || !a.w->world.isDynamic(a.body)) return now;
  float dq = std::abs(now.x - a.entry->current.rotation.x) +
             std::abs(now.y - a.entry->current.rotation.y) +
             std::abs(now.z - a.entry->current.rotation.z) +
             std::abs(now.w - a.entry->current.rotation.w);
  if (dq > 1e-4f) return now;  // moved by code since the step
  return slerp(a.entry->previous.rotation, a.entry->current.rotation,
               stepFraction(engine().time()));
}

void RigidBody::onEnabled() {
  if (!entered_) kinematic_ = kinematic_ || startKinematic;
  entered_ = true;
  if (Impl* w = implOf(*this)) w->markDirty(*this);
}

void RigidBody::onDisabled() {
  if (Impl* w = implOf(*this)) w->park(handle_);
}

void RigidBody::onDestroyed() {
  // Colliders that stay behind (only this component goes) become static or join a body above.
  Impl* w = implOf(*this);
  if (!w) return;
  w->release(handle_);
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
  return gameObject().getComponentInParent<RigidBody>();
}

void Collider::refresh() {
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
  if (Impl* w = implOf(*this)) w->colliderGone(*this, true);
}

}  // namespace engine
