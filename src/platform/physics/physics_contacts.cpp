/*
 * Cuts down the pairs that Bullet tests and turns the remaining contact points into begin and end
 * events, plus stay events for triggers. PairFilter decides which pairs are kept at all; the
 * Dispatcher's near callback then passes over triggers before the last sub-step and bodies clear
 * of a static mesh. ContactTracker needs beginStep, then beginSubstep before and collect after the
 * collision pass of each sub-step, then finishStep, which compares this step's pairs with the last
 * one's. The `triggersDue` flag ties the near callback and collect together, and body slot indices
 * identify pairs throughout.
 */
#include "detail/physics_contacts.h"

#include <algorithm>
#include <utility>

namespace engine::physics_detail {

namespace {

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
  auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  bool trigger = !a->hasContactResponse() || !b->hasContactResponse();
  // The cast holds because the Dispatcher constructor installs this callback on itself.
  auto& ours = static_cast<Dispatcher&>(dispatcher);
  // The pair's old points stay in its manifold when it is skipped; collect tests the same flag and
  // ignores them.
  if (trigger && !ours.triggersDue) return;
  if (ours.clearOfMesh(pair, info)) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The lower index goes in the high half, so (7, 3) and (3, 7) give the same key, and sorting by
// key orders pairs by lower index, then by higher.
uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t{a} << 32) | b;
}
uint32_t keyLow(uint64_t key) {
  return static_cast<uint32_t>(key >> 32);
}
uint32_t keyHigh(uint64_t key) {
  return static_cast<uint32_t>(key & 0xffffffffu);
}

}  // namespace

SphereBoxCreate::SphereBoxCreate(btCollisionAlgorithmCreateFunc* general, bool sphereSecond)
    : general_(general) {
  // Tells Bullet's algorithm that the box comes first and the sphere second.
  sphereBox_.m_swapped = sphereSecond;
}

btCollisionAlgorithm* SphereBoxCreate::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  // Decided when the pair's algorithm is made; a body that changes its contact response later
  // keeps the old choice for as long as that algorithm lives.
  bool trigger = !body0->getCollisionObject()->hasContactResponse() ||
                 !body1->getCollisionObject()->hasContactResponse();
  return (trigger ? &sphereBox_ : general_)->CreateCollisionAlgorithm(info, body0, body1);
}

Dispatcher::Dispatcher(btCollisionConfiguration* config, const BodyTable& bodies)
    : btCollisionDispatcher(config),
      bodies_(bodies),
      sphereBox_(
          config->getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE),
          false),
      boxSphere_(
          config->getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE),
          true),
      compoundMesh_(config->getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE,
                                                            TRIANGLE_MESH_SHAPE_PROXYTYPE),
                    false),
      meshCompound_(config->getCollisionAlgorithmCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE,
                                                            COMPOUND_SHAPE_PROXYTYPE),
                    true) {
  setNearCallback(nearCallback);
  // Bullet looks algorithms up by ordered shape types, so each order needs its own entry. The
  // general functions come from the configuration, which these calls leave alone, so a fallback
  // never leads back to its own wrapper. The table holds the addresses of these members.
  registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox_);
  registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere_);
  registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE,
                              &compoundMesh_);
  registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
                              &meshCompound_);
}

// True means the narrow phase can be skipped for this pair; each doubtful case returns false and
// leaves the test to Bullet.
bool Dispatcher::clearOfMesh(const btBroadphasePair& pair, const btDispatcherInfo& info) {
  auto* mesh = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* other = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (mesh->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
    std::swap(mesh, other);
  if (mesh->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE ||
      !mesh->isStaticObject() || other->isStaticOrKinematicObject())
    return false;
  // Pairs Bullet would pass over anyway (both asleep) are left to it.
  if (!needsCollision(mesh, other)) return false;
  const int meshIndex = mesh->getUserIndex(), otherIndex = other->getUserIndex();
  if (meshIndex < 0 || otherIndex < 0) return false;
  const uint32_t meshGeneration = bodies_.slots[static_cast<std::size_t>(meshIndex)].generation;
  const uint32_t otherGeneration = bodies_.slots[static_cast<std::size_t>(otherIndex)].generation;
  // Points kept from when it last touched are Bullet's to let go of. Asked first: a body that
  // rides on the mesh (a traffic car's body box skimming the road) keeps some nearly always,
  // and its clear box need not be looked for then.
  if (pair.m_algorithm) {
    // getAllContactManifolds appends, so the shared scratch array must be emptied first.
    manifolds_.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds_);
    for (int i = 0; i < manifolds_.size(); ++i)
      if (manifolds_[i]->getNumContacts() > 0) return false;
  }

  Clearance& c =
      clearances_[pairKey(static_cast<uint32_t>(meshIndex), static_cast<uint32_t>(otherIndex))];
  // Keys hold slot indices only. When slot 7 is freed and reused its key stays the same but its
  // generation rises, and the box remembered for the former body must be dropped.
  if (c.meshGeneration != meshGeneration || c.otherGeneration != otherGeneration) {
    c.meshGeneration = meshGeneration;
    c.otherGeneration = otherGeneration;
    c.box.reset();
  }
  // The whole body's shapes, in its own frame.
  btVector3 lo, hi;
  other->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  // Bare bounds are passed because clear adds margins and expected motion itself. It answers from
  // its remembered box while the body stays inside, and searches the triangles again once the body
  // leaves it or the mesh's place, a scale or the shape changes.
  if (!c.box.clear(*mesh, mesh->getWorldTransform(), *other, other->getWorldTransform(), lo, hi,
                   info.m_timeStep))
    return false;
  return true;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // Both sides must accept each other; one mask that leaves out the other's group is enough to
  // drop the pair.
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (!a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject()) return true;
  // Neither side moves by itself: only a trigger swept by a kinematic body can change. Keeping
  // every other such pair out of the pair cache keeps statics along the road free.
  bool anyTrigger = !a->hasContactResponse() || !b->hasContactResponse();
  return anyTrigger && (a->isKinematicObject() || b->isKinematicObject());
}

ContactTracker::ContactTracker() {
  // Sized for a busy scene up front: a crowd meeting for the first time mid-drive does not grow
  // the lists.
  records_.reserve(1024);
  previous_.reserve(512);
  current_.reserve(512);
  chosen_.reserve(512);
  events_.reserve(256);
}

// `previous_` is left alone, since finishStep compares the new step against it.
void ContactTracker::beginStep(int substeps) {
  records_.clear();
  substep_ = 0;
  substeps_ = substeps;
}

void ContactTracker::beginSubstep(Dispatcher& dispatcher) {
  // With 3 sub-steps the flag is false, false, then true; with 1 it is true at once. The near
  // callback reads it, so it must be set before the sub-step's collision pass.
  dispatcher.triggersDue = ++substep_ >= substeps_;
}

// Pairs removed here get no end event, and if they still touch they begin anew. Erasing keeps the
// order, which the binary search and merge in finishStep rely on.
void ContactTracker::dropPairsOf(uint32_t index) {
  std::erase_if(previous_, [index](const Pair& p) {
    return keyLow(p.key) == index || keyHigh(p.key) == index;
  });
}

void ContactTracker::collect(Dispatcher& dispatcher, const BodyTable& bodies) {
  const std::vector<BodySlot>& slots = bodies.slots;
  int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    int i0 = m->getBody0()->getUserIndex(), i1 = m->getBody1()->getUserIndex();
    if (i0 < 0 || i1 < 0 || i0 == i1) continue;
    const BodySlot& s0 = slots[i0];
    const BodySlot& s1 = slots[i1];
    bool trigger = s0.trigger || s1.trigger;
    if (trigger && !dispatcher.triggersDue) continue;  // last looked at in an earlier step
    // Two bodies that are moved by hand do not report contacts to each other.
    if (!trigger && s0.motion != Motion::Dynamic && s1.motion != Motion::Dynamic) continue;

    // Distance is negative in penetration, so the smallest marks the deepest point: -0.02 beats
    // 0.01. Equal distances keep the earlier point.
    int best = 0;
    for (int k = 1; k < points; ++k)
      if (m->getContactPoint(k).getDistance() < m->getContactPoint(best).getDistance()) best = k;
    const btManifoldPoint& pt = m->getContactPoint(best);

    Record r{};
    r.key = pairKey(static_cast<uint32_t>(i0), static_cast<uint32_t>(i1));
    // Counts on through all sub-steps, so finishStep can restore the order of arrival within a
    // pair, which std::sort alone does not preserve.
    r.seq = static_cast<uint32_t>(records_.size());
    r.distance = pt.getDistance();
    if (!trigger) {
      btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      const btRigidBody* b0 = btRigidBody::upcast(m->getBody0());
      const btRigidBody* b1 = btRigidBody::upcast(m->getBody1());
      // Bullet expects the offset from the centre of mass, and adds the part of the velocity that
      // comes from spin.
      btVector3 v0 = b0->getVelocityInLocalPoint(point - b0->getCenterOfMassPosition());
      btVector3 v1 = b1->getVelocityInLocalPoint(point - b1->getCenterOfMassPosition());
      // Bullet's normal points from body1 to body0; events name the lower slot `a`.
      bool flip = i0 > i1;
      r.point = fromBt(point);
      // With slots 5 and 2 as body0 and body1, `a` is slot 2, so both values flip: the normal
      // still points from `b` to `a`, and the velocity is still that of `a` minus that of `b`.
      r.normal = fromBt(flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
      r.relativeVelocity = fromBt(flip ? v1 - v0 : v0 - v1);
    }
    records_.push_back(r);
  }
}

void ContactTracker::finishStep(const BodyTable& bodies, float contactDistance) {
  const std::vector<BodySlot>& slots = bodies.slots;
  std::sort(records_.begin(), records_.end(), [](const Record& a, const Record& b) {
    return a.key != b.key ? a.key < b.key : a.seq < b.seq;
  });
  current_.clear();
  chosen_.clear();
  const float close = contactDistance;
  for (std::size_t i = 0; i < records_.size();) {
    uint64_t key = records_[i].key;
    // The list's size stands for "none close enough".
    std::size_t first = records_.size();
    std::size_t j = i;
    for (; j < records_.size() && records_[j].key == key; ++j)
      if (first == records_.size() && records_[j].distance <= close) first = j;
    // A pair begins when it comes close and lasts while Bullet keeps any point for it, so
    // resting contacts do not flicker at the threshold.
    bool was = std::binary_search(previous_.begin(), previous_.end(), Pair{key, false});
    // With a contact distance of 0.02, records at 0.03 and 0.01 begin a pair using the second. If
    // both were at 0.03, only a pair from the last step would go on, with its first record.
    if (first != records_.size() || was) {
      bool trigger = slots[keyLow(key)].trigger || slots[keyHigh(key)].trigger;
      current_.push_back({key, trigger});
      chosen_.push_back(static_cast<uint32_t>(first != records_.size() ? first : i));
    }
    i = j;
  }

  auto emit = [&](const Pair& p, PhysicsEventType contactType, PhysicsEventType triggerType,
                  const Record* r) {
    uint32_t lo = keyLow(p.key), hi = keyHigh(p.key);
    PhysicsEvent e{};
    e.type = p.trigger ? triggerType : contactType;
    // If slot 3 is solid and slot 7 the trigger, `a` becomes 7. With two triggers the lower slot
    // stays first and `bIsTrigger` is set.
    if (p.trigger && !slots[lo].trigger) std::swap(lo, hi);  // the trigger goes first
    e.a = bodies.idOf(lo);
    e.b = bodies.idOf(hi);
    e.userA = slots[lo].user;
    e.userB = slots[hi].user;
    e.bIsTrigger = p.trigger && slots[hi].trigger;
    // End events come with no record, so their point, normal and velocity stay zero.
    if (r && !p.trigger) {
      e.point = r->point;
      e.normal = r->normal;
      e.relativeVelocity = r->relativeVelocity;
    }
    events_.push_back(e);
  };
  // Both lists are sorted with one entry per key, so a single merge finds the changes. Previous
  // keys 3 and 5 against current 5 and 8 give an end for 3, a stay for 5 if it is a trigger, and a
  // begin for 8.
  std::size_t p = 0, c = 0;
  while (p < previous_.size() || c < current_.size()) {
    if (c == current_.size() || (p < previous_.size() && previous_[p].key < current_[c].key)) {
      emit(previous_[p++], PhysicsEventType::ContactEnd, PhysicsEventType::TriggerExit, nullptr);
    } else if (p == previous_.size() || current_[c].key < previous_[p].key) {
      emit(current_[c], PhysicsEventType::ContactBegin, PhysicsEventType::TriggerEnter,
           &records_[chosen_[c]]);
      ++c;
    } else {
      if (current_[c].trigger)
        emit(current_[c], PhysicsEventType::TriggerStay, PhysicsEventType::TriggerStay, nullptr);
      ++p;
      ++c;
    }
  }
  // Swapping keeps both buffers' capacity; the old list is cleared by the next finishStep.
  previous_.swap(current_);
}

}  // namespace engine::physics_detail
