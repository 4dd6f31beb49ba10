// A full-screen layer that asks for the player's whole attention (a popup's backdrop, the
// ad-loading page, the exit page): while one is shown, the menu ad, which would come on its own,
// waits for it to go, so two such layers never stack.
#pragma once

#include "platform/core/component.h"
#include "platform/core/engine.h"

namespace ui {

class ModalLayer : public engine::Behaviour {
  ENGINE_COMPONENT(ModalLayer)
};

// True while a layer is shown (its object active in the hierarchy).
inline bool modalLayerShown(const engine::Engine& engine) {
  return engine.findObjectOfType<ModalLayer>() != nullptr;
}

}  // namespace ui
