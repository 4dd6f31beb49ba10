/*
 * Wraps the rig's calls in GoogleTest expectations, so a missing button is reported with its path
 * where a plain rig would return false.
 */
#include "support/ingame_world.h"

#include <gtest/gtest.h>

#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"

namespace test {

void InGameWorld::click(std::string_view path) {
  EXPECT_TRUE(tap(path)) << "no active button " << path;
}

void InGameWorld::acceptBriefing() {
  // The InGameRig:: prefix is needed: without it this function would call itself.
  EXPECT_TRUE(InGameRig::acceptBriefing()) << "no briefing to accept";
}

GameController& InGameWorld::game() const {
  GameController* g = GameController::instance.get();
  EXPECT_NE(g, nullptr);
  return *g;
}

IngameUIHandler& InGameWorld::hud() const {
  IngameUIHandler* h = IngameUIHandler::instance.get();
  EXPECT_NE(h, nullptr);
  return *h;
}

}  // namespace test
