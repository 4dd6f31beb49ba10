#include "detail/physics_mesh_pairs.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include <new>

namespace engine::physics_detail {

namespace {

// Reports whether any triangle may reach into a box: the triangle, taken into the box's frame,
// has a box of its own that meets it and a plane that passes through it.
struct AnyTriangle final : btTriangleCallback {
  AnyTriangle(const btTransform& toBox, const btVector3& lo, const btVector3& hi)
      : toBox_(toBox), lo_(lo), hi_(hi), centre_((lo + hi) * 0.5f), half_((hi - lo) * 0.5f) {}
  void processTriangle(btVector3* t, int, int) override {
    if (found) return;
    const btVector3 a = toBox_ * t[0], b = toBox_ * t[1], c = toBox_ * t[2];
    btVector3 lo = a, hi = a;
    lo.setMin(b), lo.setMin(c), hi.setMax(b), hi.setMax(c);
    if (!TestAabbAgainstAabb2(lo, hi, lo_, hi_)) return;
    const btVector3 n = (b - a).cross(c - a);
    found = btFabs(n.dot(centre_ - a)) <= half_.dot(n.absolute());
  }
  bool found = false;

 private:
  btTransform toBox_;
  btVector3 lo_, hi_, centre_, half_;
};

bool inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo,
            const btVector3& outerHi) {
  return lo.x() >= outerLo.x() && lo.y() >= outerLo.y() && lo.z() >= outerLo.z() &&
         hi.x() <= outerHi.x() && hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
}

// How far beyond the part a clear box reaches: what the body covers in a few sub-steps at its
// speed, moving and turning, plus a little.
constexpr btScalar kClearSubsteps = 4;
constexpr btScalar kClearSlack = 0.05f;

bool hasContacts(btCollisionAlgorithm* test, btManifoldArray& manifolds) {
  if (!test) return false;
  manifolds.resize(0);
  test->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i)
    if (manifolds[i]->getNumContacts() > 0) return true;
  return false;
}

}  // namespace

bool MeshClearance::clear(const btCollisionObject& mesh, const btTransform& meshAt,
                          const btCollisionObject& body, const btTransform& bodyAt,
                          const btVector3& partLo, const btVector3& partHi, btScalar timeStep) {
  const auto* shape = static_cast<const btBvhTriangleMeshShape*>(mesh.getCollisionShape());
  const btCollisionShape* bodyShape = body.getCollisionShape();
  const bool same = known_ && meshAt_ == meshAt && scaling_ == shape->getLocalScaling() &&
                    bodyShape_ == bodyShape && bodyScaling_ == bodyShape->getLocalScaling();
  if (!same) {
    // Bullet keeps points closer than the body shape's breaking distance, beyond both margins.
    // The distance follows the shape and its scale, so it is worked out when they change.
    near_ = shape->getMargin() + bodyShape->getContactBreakingThreshold(gContactBreakingThreshold) +
            kClearSlack;
    bodyShape_ = bodyShape;
    bodyScaling_ = bodyShape->getLocalScaling();
  }
  const btVector3 margin(near_, near_, near_);
  const btVector3 lo = partLo - margin, hi = partHi + margin;
  if (same) {
    btVector3 nowLo, nowHi;
    btTransformAabb(lo, hi, 0, fromWorld_ * bodyAt, nowLo, nowHi);
    if (inside(nowLo, nowHi, lo_, hi_)) return clear_;
  }
  known_ = true;
  meshAt_ = meshAt;
  scaling_ = shape->getLocalScaling();
  fromWorld_ = bodyAt.inverse();
  btVector3 reach(kClearSlack, kClearSlack, kClearSlack);
  if (const btRigidBody* rigid = btRigidBody::upcast(&body)) {
    const btScalar ahead = kClearSubsteps * timeStep;
    const btVector3 v = fromWorld_.getBasis() * rigid->getLinearVelocity();
    // Turning about the centre of mass moves no point of the part further than its farthest
    // corner's distance times the angle.
    btVector3 far = lo.absolute();
    far.setMax(hi.absolute());
    const btScalar corner = far.length();
    const btScalar turn = rigid->getAngularVelocity().length() * ahead * corner;
    reach += v.absolute() * ahead + btVector3(turn, turn, turn);
  }
  lo_ = lo - reach;
  hi_ = hi + reach;
  // The triangles under the box, found by its bounds in the mesh's frame.
  const btTransform meshToBody = fromWorld_ * meshAt_;
  btVector3 meshLo, meshHi;
  btTransformAabb(lo_, hi_, 0, meshToBody.inverse(), meshLo, meshHi);
  AnyTriangle probe(meshToBody, lo_, hi_);
  shape->processAllTriangles(&probe, meshLo, meshHi);
  clear_ = !probe.found;
  return clear_;
}

CompoundOverMesh::CompoundOverMesh(const btCollisionAlgorithmConstructionInfo& info,
                                   const btCollisionObjectWrapper* body0,
                                   const btCollisionObjectWrapper* body1, bool meshFirst)
    : btActivatingCollisionAlgorithm(info, body0, body1), meshFirst_(meshFirst) {
  const auto* compound =
      static_cast<const btCompoundShape*>((meshFirst ? body1 : body0)->getCollisionShape());
  revision_ = compound->getUpdateRevision();
  parts_.resize(compound->getNumChildShapes());
}

CompoundOverMesh::~CompoundOverMesh() {
  releaseParts();
}

void CompoundOverMesh::releaseParts() {
  for (int i = 0; i < parts_.size(); ++i) {
    Part& p = parts_[i];
    if (!p.test) continue;
    p.test->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(p.test);
    p.test = nullptr;
  }
}

void CompoundOverMesh::processCollision(const btCollisionObjectWrapper* body0,
                                        const btCollisionObjectWrapper* body1,
                                        const btDispatcherInfo& info, btManifoldResult* result) {
  const btCollisionObjectWrapper* compoundWrap = meshFirst_ ? body1 : body0;
  const btCollisionObjectWrapper* meshWrap = meshFirst_ ? body0 : body1;
  const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
  const int count = compound->getNumChildShapes();
  if (compound->getUpdateRevision() != revision_ || parts_.size() != count) {
    releaseParts();
    parts_.clear();
    parts_.resize(count);
    revision_ = compound->getUpdateRevision();
  }
  const btCollisionObject& body = *compoundWrap->getCollisionObject();
  const btCollisionObject& mesh = *meshWrap->getCollisionObject();
  const bool compoundIsBody0 = result->getBody0Internal() == &body;

  for (int index = 0; index < count; ++index) {
    Part& part = parts_[index];
    // Points kept from an earlier sub-step are refreshed, as Bullet's compound test does, and
    // keep the part under test until Bullet lets go of them.
    const bool touching = hasContacts(part.test, manifolds_);
    if (touching) {
      for (int m = 0; m < manifolds_.size(); ++m) {
        if (manifolds_[m]->getNumContacts() == 0) continue;
        result->setPersistentManifold(manifolds_[m]);
        result->refreshContactPoints();
        result->setPersistentManifold(nullptr);
      }
    }
    const btCollisionShape* child = compound->getChildShape(index);
    const btTransform& local = compound->getChildTransform(index);
    if (!touching) {
      btVector3 lo, hi;
      child->getAabb(local, lo, hi);
      if (part.clearance.clear(mesh, meshWrap->getWorldTransform(), body,
                               compoundWrap->getWorldTransform(), lo, hi, info.m_timeStep))
        continue;
    }
    // The wrapper keeps a reference to the part's place, which must outlive it.
    const btTransform childAt = compoundWrap->getWorldTransform() * local;
    const btCollisionObjectWrapper childWrap(compoundWrap, child, &body, childAt, -1, index);
    if (!part.test)
      part.test =
          m_dispatcher->findAlgorithm(&childWrap, meshWrap, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    // Contact points name the part they belong to, as in Bullet's compound test.
    const btCollisionObjectWrapper* saved;
    if (compoundIsBody0) {
      saved = result->getBody0Wrap();
      result->setBody0Wrap(&childWrap);
      result->setShapeIdentifiersA(-1, index);
    } else {
      saved = result->getBody1Wrap();
      result->setBody1Wrap(&childWrap);
      result->setShapeIdentifiersB(-1, index);
    }
    part.test->processCollision(&childWrap, meshWrap, info, result);
    if (compoundIsBody0)
      result->setBody0Wrap(saved);
    else
      result->setBody1Wrap(saved);
  }
}

void CompoundOverMesh::getAllContactManifolds(btManifoldArray& manifolds) {
  for (int i = 0; i < parts_.size(); ++i)
    if (parts_[i].test) parts_[i].test->getAllContactManifolds(manifolds);
}

btCollisionAlgorithm* CompoundOverMesh::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  const btCollisionObjectWrapper* mesh = meshFirst_ ? body0 : body1;
  const auto* compound =
      static_cast<const btCompoundShape*>((meshFirst_ ? body1 : body0)->getCollisionShape());
  // A single part has the whole body's clearance (Dispatcher::clearOfMesh) already.
  if (!mesh->getCollisionObject()->isStaticObject() || compound->getNumChildShapes() < 2)
    return general_->CreateCollisionAlgorithm(info, body0, body1);
  // Made in Bullet's algorithm pool, whose blocks fit its own compound test.
  static_assert(sizeof(CompoundOverMesh) <= sizeof(btCompoundCollisionAlgorithm));
  void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CompoundOverMesh));
  return new (memory) CompoundOverMesh(info, body0, body1, meshFirst_);
}

}  // namespace engine::physics_detail
