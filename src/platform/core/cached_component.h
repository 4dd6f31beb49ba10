// A component of the owner's own object, looked up once and kept, for lookups made every step.
// It looks again once the component it found is gone; a copy of the owner looks up its own.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace engine {

template <class T>
class CachedComponent {
 public:
  CachedComponent() = default;
  CachedComponent(const CachedComponent&) {}
  CachedComponent& operator=(const CachedComponent&) { return *this; }

  T* get(const Component& owner) const {
    if (T* t = ref_.get()) return t;
    T* t = owner.getComponent<T>();
    if (t) ref_ = Ref<T>(t);
    return t;
  }

 private:
  mutable Ref<T> ref_;
};

}  // namespace engine
