// A small driving scene for the level tests, built the way the game builds "InGame": a
// GameController with four themes of level objects (each with LevelDetails, a spawn point and a
// finish marker), truck templates carrying the cargo and trigger rules, a camera rig named
// "KavoCamera", and the real HUD. The build list also holds empty "MainMenu" and "Loading"
// scenes so page buttons can be followed.
//
// The engine runs fixed 1/60 s frames on a preference store in a temp folder bound to
// StaticVariables; the session selection and the run-wide statics start fresh.
#pragma once

#include <functional>
#include <string>

#include "platform/core/engine.h"
#include "support/bound_prefs.h"
#include "support/scene_input.h"

class GameController;
class IngameUIHandler;
class LevelDetails;

namespace test {

struct LevelSceneOptions {
  int levelsPerTheme = 5;
  int trucks = 5;
  int cargoSets = 7;
  int itemsPerSet = 3;
  bool traffic = false;  // adds a SpawnTraffic with no vehicles: the level "has traffic"
  // Per level object, before the scene starts (theme 1-4, level 1-N).
  std::function<void(LevelDetails&, int theme, int level)> level;
  // Extra world content, built before the HUD.
  std::function<void(engine::Engine&)> world;
};

class LevelScene {
 public:
  explicit LevelScene(LevelSceneOptions options = {});
  LevelScene(const LevelScene&) = delete;
  LevelScene& operator=(const LevelScene&) = delete;

  // Builds and loads "InGame" (the selection in StaticVariables decides the level).
  void start();
  void frames(int n);
  // Whole frames covering `s` seconds of frame time.
  void run(float s);

  GameController& game() const;
  IngameUIHandler& hud() const;
  engine::GameObject* truck() const;
  // Active in the hierarchy, by path or name (false when missing).
  bool active(std::string_view path) const;
  // The text widget's content at `path`, or "<missing>".
  std::string text(std::string_view path) const;
  // Clicks the active button at `path`; fails the test when there is none.
  void click(std::string_view path);
  // Waits until the briefing's panel has come in (it hides itself for a frame before its
  // entrance), then clicks its OK button.
  void acceptBriefing();

  engine::Engine engine;
  engine::PreferenceStore& prefs() const { return *prefs_; }

 private:
  void build(engine::Engine& e);

  LevelSceneOptions options_;
  BoundPrefs prefs_{engine};
};

}  // namespace test
