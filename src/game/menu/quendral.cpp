/*
 * One delayed call, scheduled at start, leaves this scene.
 */
#include "game/menu/quendral.h"

#include "platform/core/engine.h"

void Quendral::start() {
  invoke(&Quendral::LoadNextScene, kSplashSeconds);
}

void Quendral::LoadNextScene() {
  engine().scenes().load(1);
}
