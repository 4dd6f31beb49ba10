/*
 * Takes the truck once at start, so GameController must have placed it by then, and hides the
 * marker at the first frame nearer than `distance`.
 */
#include "game/level/finish_point.h"

#include "game/level/game_controller.h"

void FinishPoint::start() {
  if (GameController* game = GameController::instance.get()) player = game->playerVehicle;
}

void FinishPoint::update() {
  engine::GameObject* truck = player.get();
  engine::GameObject* marker = cylinder.get();
  if (!truck || !marker || !marker->activeSelf()) return;
  if (engine::distance(transform().position(), truck->transform().position()) < distance)
    marker->setActive(false);
}
