// Position, rotation and scale of a scene object, local to its parent; world values derived.
#pragma once

#include <cstdint>

#include "platform/core/math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalPosition(Vec3 p) { localPosition_ = p, changed(); }
  void setLocalRotation(Quat q) { localRotation_ = q.normalized(), changed(); }
  void setLocalScale(Vec3 s) { localScale_ = s, changed(); }
  void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

  Vec3 position() const { return world().position; }
  Quat rotation() const { return world().rotation; }
  Vec3 lossyScale() const { return world().scale; }
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
  void setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
  }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(Vec3 v) const { return rotation().inverse() * v; }
  Mat4 localToWorld() const;

  void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
  void rotate(Vec3 localEulerDeg) { setLocalRotation(localRotation_ * Quat::euler(localEulerDeg)); }

  // Bumped whenever this transform's own values change (not its parent's).
  uint32_t version() const { return version_; }

 private:
  friend class GameObject;
  friend class Engine;

  // The world values, derived from the parent's and kept until any transform anywhere changes
  // (its own values or its parent): an object deep in a hierarchy (a traffic car under its AI
  // parent), asked for its pose several times a step, walks its chain of parents once.
  struct World {
    uint64_t epoch = 0;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  const World& world() const;
  void changed() {
    ++version_;
    ++epoch_;
  }

  static inline uint64_t epoch_ = 1;  // bumped by every change to any transform
  GameObject* owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_ = Vec3::one();
  uint32_t version_ = 0;
  mutable World world_;
};

}  // namespace engine
