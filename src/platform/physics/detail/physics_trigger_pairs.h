// The overlap test of a trigger pair of a sphere and a box (the proximity sphere against the
// traffic's sensing boxes). Private to the physics module.
#pragma once

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

// Keeps one point, at Bullet's sphere-box distance, while the two are within the manifold's
// contact distance, and none otherwise: all a trigger report reads. Bullet's own sphere-box
// test finds the same point but then files it as a resting contact (matched against the
// points kept, friction combined, every point refreshed), which a trigger never uses.
class TriggerSphereBox final : public btActivatingCollisionAlgorithm {
 public:
  TriggerSphereBox(const btCollisionAlgorithmConstructionInfo& info,
                   const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                   bool sphereSecond);
  ~TriggerSphereBox() override;

  void processCollision(const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                        btManifoldResult* result) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    manifolds.push_back(manifold_);
  }

  struct CreateFunc final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
  };

 private:
  bool sphereSecond_;
  btPersistentManifold* manifold_;
};

}  // namespace engine::physics_detail
