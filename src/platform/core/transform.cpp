/*
 * Turns local poses into world ones and back by walking up the chain of parents. Reads go through
 * world(), which caches its result against an epoch shared by all transforms, while the setters
 * convert a world value into the parent's space and pass it to the local setters, which advance
 * that epoch.
 */
#include "platform/core/transform.h"

#include "platform/core/game_object.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

const Transform::World& Transform::world() const {
  if (world_.epoch == epoch_) return world_;
  if (const Transform* p = parent()) {
    const World& up = p->world();
    world_.position = up.position + up.rotation * scale(up.scale, localPosition_);
    world_.rotation = up.rotation * localRotation_;
    world_.scale = scale(up.scale, localScale_);
  } else {
    world_.position = localPosition_;
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  world_.epoch = epoch_;
  return world_;
}

void Transform::setPosition(Vec3 p) {
  const Transform* par = parent();
  setLocalPosition(par ? par->inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
  const Transform* par = parent();
  setLocalRotation(par ? par->rotation().inverse() * q : q);
}

Vec3 Transform::transformPoint(Vec3 local) const {
  const World& w = world();
  return w.position + w.rotation * scale(w.scale, local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 v = rotation().inverse() * (world - position());
  Vec3 s = lossyScale();
  // An axis scaled to nearly nothing cannot be undone, so its coordinate becomes 0 instead of
  // infinity or NaN.
  auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
  return {safeDiv(v.x, s.x), safeDiv(v.y, s.y), safeDiv(v.z, s.z)};
}

Mat4 Transform::localToWorld() const {
  // Multiplying matrices keeps the shear of a rotated child under an unevenly scaled parent, which
  // world() cannot hold.
  Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
  const Transform* p = parent();
  return p ? p->localToWorld() * local : local;
}

}  // namespace engine
