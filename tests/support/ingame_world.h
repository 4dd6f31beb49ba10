// The real driving scene for scene tests: the rig with GoogleTest checks on the way in.
#pragma once

#include <string_view>

#include "support/ingame_rig.h"

class GameController;
class IngameUIHandler;

namespace test {

class InGameWorld : public InGameRig {
 public:
  using InGameRig::InGameRig;

  // Clicks the active button at `path`; fails the test when there is none.
  void click(std::string_view path);
  void acceptBriefing();

  GameController& game() const;
  IngameUIHandler& hud() const;
};

}  // namespace test
