/*
 * Independent engine hooks that share no state; those that need a component look it up on their
 * own object, and a missing one is logged or skipped.
 */
#include "game/ui/small_behaviours.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

using engine::Canvas;

void RotateObj::update() {
  transform().rotate({0, 0, -30 * engine().time().deltaTime()});
}

void MatOffset::start() {
  rend = getComponent<engine::MeshRenderer>();
  if (!rend) engine().log().error("MatOffset::no mesh renderer on " + gameObject().name());
}

void MatOffset::update() {
  // Computed from total time, not accumulated, so objects with equal scrollSpeed stay in step: at
  // 0.5, 3 s gives u = 1.5.
  if (rend) rend->material.uvOffset = {static_cast<float>(engine().time().time()) * scrollSpeed, 0};
}

void DestroyObj::start() {
  engine().destroy(gameObject(), 0.35f);
}

void DisableIt::onEnabled() {
  if (auto* mesh = getComponent<engine::MeshRenderer>()) mesh->setEnabled(false);
}

void DontDestroy::onCreated() {
  engine().dontDestroyOnLoad(gameObject());
}

void EnableConfetti::onCreated() {
  instance = this;
}

void EnableConfetti::start() {
  // Hides whatever an EnableConfettiParticles call made before this point has shown; empty entries
  // are skipped.
  for (auto& p : particles)
    if (p) p->setActive(false);
}

void EnableConfetti::EnableConfettiParticles() {
  for (auto& p : particles)
    if (p) p->setActive(true);
}

void AdjustCanvasToResolution::start() {
  const Canvas* canvas = getComponent<Canvas>();
  if (!canvas) {
    engine().log().error("AdjustCanvasToResolution::no canvas scaler on " + gameObject().name());
    return;
  }
  switch (canvas->screenMatchMode) {
    case Canvas::ScreenMatchMode::MatchWidthOrHeight:
    case Canvas::ScreenMatchMode::Expand:
    case Canvas::ScreenMatchMode::Shrink:
      scaleFactor = canvas->scaleFactor(engine().screenSize());
      return;
  }
  // Each listed mode returns above, so only a value outside the three gets here, and scaleFactor
  // keeps the value it had.
  engine().log().error("AdjustCanvasToResolution::argument out of range: screen match mode " +
                       std::to_string(static_cast<int>(canvas->screenMatchMode)));
}
