// The small steps every builder of the driving scene takes: a child object, a mesh drawn, a
// trigger box, an object placed on a box of the content.
#pragma once

#include <string>
#include <utility>

#include "game/content/level_data.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"

namespace scenes {

inline engine::GameObject& child(engine::Engine& e, engine::GameObject& parent, std::string name,
                                 engine::Vec3 localPosition = {}) {
  engine::GameObject& o = e.createObject(std::move(name), &parent);
  o.transform().setLocalPosition(localPosition);
  return o;
}

inline void placeAt(engine::GameObject& o, const content::OrientedBox& box) {
  o.transform().setPositionAndRotation(box.center, box.rotation());
}

inline engine::MeshRenderer& draw(engine::GameObject& o, engine::MeshPtr mesh) {
  auto& r = o.addComponent<engine::MeshRenderer>();
  r.mesh = std::move(mesh);
  return r;
}

// Drawn and never moved: the renderer may batch it with the level's other static meshes.
inline engine::MeshRenderer& drawStatic(engine::GameObject& o, engine::MeshPtr mesh) {
  auto& r = draw(o, std::move(mesh));
  r.isStatic = true;
  return r;
}

inline engine::BoxCollider& trigger(engine::GameObject& o, engine::Vec3 size,
                                    int layer = engine::kDefaultLayer) {
  auto& c = o.addComponent<engine::BoxCollider>();
  c.size = size;
  c.isTrigger = true;
  c.layer = layer;
  return c;
}

}  // namespace scenes
