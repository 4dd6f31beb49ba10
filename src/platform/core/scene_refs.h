// Null-safe steps on scene references. A field the scene left empty (or whose object is gone)
// skips that one step instead of dereferencing nothing.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace refs {

inline void setActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.get()) o->setActive(active);
}

template <class T>
void setEnabled(T* component, bool enabled) {
  if (component) component->setEnabled(enabled);
}

}  // namespace refs
