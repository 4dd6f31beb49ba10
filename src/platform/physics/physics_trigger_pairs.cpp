/*
 * Collides one sphere with one box and keeps at most a single contact point for the pair. The
 * manifold is taken from the dispatcher on construction and given back on destruction; in between,
 * each processCollision either clears it or refreshes its point. Whichever order the bodies arrive
 * in, the sphere is the manifold's first body, and the point's positions and normal follow that
 * order.
 */
#include "detail/physics_trigger_pairs.h"

#include <new>

namespace engine::physics_detail {

TriggerSphereBox::TriggerSphereBox(const btCollisionAlgorithmConstructionInfo& info,
                                   const btCollisionObjectWrapper* body0,
                                   const btCollisionObjectWrapper* body1, bool sphereSecond)
    : btActivatingCollisionAlgorithm(info, body0, body1),
      sphereSecond_(sphereSecond),
      manifold_(
          m_dispatcher->getNewManifold((sphereSecond ? body1 : body0)->getCollisionObject(),
                                       (sphereSecond ? body0 : body1)->getCollisionObject())) {}

TriggerSphereBox::~TriggerSphereBox() {
  m_dispatcher->releaseManifold(manifold_);
}

void TriggerSphereBox::processCollision(const btCollisionObjectWrapper* body0,
                                        const btCollisionObjectWrapper* body1,
                                        const btDispatcherInfo&, btManifoldResult* result) {
  const btCollisionObjectWrapper* sphereSide = sphereSecond_ ? body1 : body0;
  const btCollisionObjectWrapper* boxSide = sphereSecond_ ? body0 : body1;
  const auto* sphere = static_cast<const btSphereShape*>(sphereSide->getCollisionShape());
  const auto* box = static_cast<const btBoxShape*>(boxSide->getCollisionShape());
  result->setPersistentManifold(manifold_);

  // The sphere's centre in the box's frame and the nearest point of the box's core to it; the
  // box's margin and the sphere's radius lie around those, as in Bullet's own test.
  const btTransform& boxAt = boxSide->getWorldTransform();
  const btVector3 sphereAt = sphereSide->getWorldTransform().getOrigin();
  const btVector3 centre = boxAt.invXform(sphereAt);
  const btVector3& half = box->getHalfExtentsWithoutMargin();
  btVector3 nearest = centre;
  nearest.setMax(-half);
  nearest.setMin(half);
  const btScalar touching = sphere->getRadius() + box->getMargin();
  // The threshold keeps a point for pairs slightly apart, so a contact in the manifold can have a
  // positive depth and does not by itself prove an overlap.
  const btScalar within = touching + manifold_->getContactBreakingThreshold();
  btVector3 normal = centre - nearest;  // out of the box, toward the centre
  const btScalar d2 = normal.length2();
  if (d2 > within * within) {
    manifold_->clearManifold();
    return;
  }
  btScalar distance;
  // With the centre in or on the core there is no direction to normalise. For half extents (1, 2,
  // 3) and a centre at (0.8, 0, 0) the x face is nearest, giving normal +x and distance -0.2.
  if (d2 <= SIMD_EPSILON) {
    // The centre inside the core: out through the nearest face.
    int axis = 0;
    btScalar least = half[0] - btFabs(centre[0]);
    for (int i = 1; i < 3; ++i)
      if (half[i] - btFabs(centre[i]) < least) least = half[i] - btFabs(centre[i]), axis = i;
    normal.setValue(0, 0, 0);
    normal[axis] = centre[axis] < 0 ? -1 : 1;
    nearest[axis] = normal[axis] * half[axis];
    distance = -least;
  } else {
    distance = btSqrt(d2);
    normal /= distance;
  }
  // The manifold's first body is the sphere: its normal points from the box to it.
  const btVector3 onBox = boxAt * (nearest + normal * box->getMargin());
  const btVector3 normalWorld = boxAt.getBasis() * normal;
  // Negative when overlapping: radius 0.5, margin 0.04 and distance 0.5 give -0.04.
  const btScalar depth = distance - touching;
  const btVector3 onSphere = onBox + normalWorld * depth;
  // The first point is in the sphere's frame and the second in the box's, matching the manifold's
  // body order.
  btManifoldPoint point(sphereSide->getWorldTransform().invXform(onSphere), boxAt.invXform(onBox),
                        normalWorld, depth);
  point.m_positionWorldOnA = onSphere;
  point.m_positionWorldOnB = onBox;
  // Overwriting point 0 stops points from piling up as the sphere moves.
  if (manifold_->getNumContacts() == 0)
    manifold_->addManifoldPoint(point);
  else
    manifold_->replaceContactPoint(point, 0);
}

btCollisionAlgorithm* TriggerSphereBox::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  // The memory comes from the dispatcher, which also takes it back, so the object is constructed
  // in place and must not be deleted in the ordinary way.
  void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerSphereBox));
  return new (memory) TriggerSphereBox(info, body0, body1, m_swapped);
}

}  // namespace engine::physics_detail
