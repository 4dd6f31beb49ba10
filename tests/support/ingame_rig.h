// The real driving scene "InGame", built from the shipped content (generated once per process)
// on an engine with the real physics world, for scene tests and benchmarks. The engine runs
// fixed 1/60 s frames on a preference store in a temp folder bound to StaticVariables; the
// run-wide statics start fresh.
#pragma once

#include <memory>
#include <string_view>

#include "game/remote_ads/game_configs.h"
#include "game/scenes/ingame_scene.h"
#include "platform/core/engine.h"
#include "support/bound_prefs.h"
#include "support/scene_input.h"

namespace scenes {
struct InGameAssets;
}

namespace test {

// The shipped content and everything generated from it; null (with the reason on stderr) when
// the content is rejected.
std::shared_ptr<const scenes::InGameAssets> shippedInGameAssets();

class InGameRig {
 public:
  explicit InGameRig(std::shared_ptr<const scenes::InGameAssets> assets = shippedInGameAssets(),
                     scenes::InGameOptions options = {});
  InGameRig(const InGameRig&) = delete;
  InGameRig& operator=(const InGameRig&) = delete;

  // Selects the level (as the level page does), creates the configuration objects and loads
  // "InGame"; runs its first frame.
  void start(
      int theme, int level,
      GameConfigs::NetworkReachability network = GameConfigs::NetworkReachability::NotReachable);
  void frames(int n);
  void run(float seconds);  // whole frames covering that much frame time
  // Taps the active button at `path`; false when there is none.
  bool tap(std::string_view path);
  // Taps the briefing's OK (the countdown starts) and runs a frame.
  bool acceptBriefing();

  engine::GameObject* truck() const;
  engine::GameObject* level() const;  // the level object in use

  engine::Engine engine;

 private:
  BoundPrefs prefs_{engine};
};

}  // namespace test
