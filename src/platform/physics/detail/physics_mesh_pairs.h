// Bodies over static triangle meshes (cars over the road, cargo over the ground): knowing when a
// body, or one part of it, is certainly clear of the mesh, so Bullet's narrowphase need not be
// asked. Private to the physics module.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

// A box around a part of a moving body, in the body's own frame, that no triangle of one static
// mesh reaches into. While the part's box, grown by the distance Bullet keeps contact points
// within, stays inside it, the part and the mesh have no contact to find. The box is made with
// room for a few sub-steps of the body's motion, so it is looked for again only now and then.
class MeshClearance {
 public:
  // Whether the part with bounds lo..hi in the body's frame (centred on its centre of mass) is
  // certainly clear of the mesh at the objects' current places.
  bool clear(const btCollisionObject& mesh, const btTransform& meshAt,
             const btCollisionObject& body, const btTransform& bodyAt, const btVector3& lo,
             const btVector3& hi, btScalar timeStep);
  // Forget the box (the slot now holds another body or mesh).
  void reset() { known_ = false; }

 private:
  bool known_ = false;
  bool clear_ = false;
  btTransform meshAt_;
  btVector3 scaling_;  // the mesh's
  const btCollisionShape* bodyShape_ = nullptr;
  btVector3 bodyScaling_;
  btScalar near_ = 0;      // the distance Bullet keeps contact points within, and a little
  btTransform fromWorld_;  // into the body's frame when the box was made
  btVector3 lo_, hi_;      // that frame
};

// Bullet's compound test against a mesh asks the mesh tree for every part every sub-step, and
// runs the convex test on each triangle whose box meets the part's world box. A long part
// (a truck's frame) tilted on a slope has a deep world box that meets the road everywhere
// although the part itself rides well clear of it. This one keeps a clearance per part and
// hands only the parts near the mesh, or still holding contact points, to Bullet's convex test,
// which finds the same contacts.
class CompoundOverMesh final : public btActivatingCollisionAlgorithm {
 public:
  CompoundOverMesh(const btCollisionAlgorithmConstructionInfo& info,
                   const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                   bool meshFirst);
  ~CompoundOverMesh() override;

  void processCollision(const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                        btManifoldResult* result) override;
  // Bullet sweeps only convex roots, never a compound.
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override;

  // Picks this test for a compound against a static mesh and `general` (Bullet's compound test)
  // for every other compound pair.
  class CreateFunc final : public btCollisionAlgorithmCreateFunc {
   public:
    CreateFunc(btCollisionAlgorithmCreateFunc* general, bool meshFirst)
        : general_(general), meshFirst_(meshFirst) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;

   private:
    btCollisionAlgorithmCreateFunc* general_;
    bool meshFirst_;
  };

 private:
  struct Part {
    btCollisionAlgorithm* test = nullptr;  // Bullet's convex-against-mesh test, once needed
    MeshClearance clearance;
  };
  void releaseParts();

  bool meshFirst_;
  int revision_;
  btAlignedObjectArray<Part> parts_;  // from Bullet's allocator, as its own compound test's
  btManifoldArray manifolds_;
};

}  // namespace engine::physics_detail
