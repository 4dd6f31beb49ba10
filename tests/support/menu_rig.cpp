/*
 * Registers a real "MainMenu" and two empty scenes on an engine with silent audio, then steps it
 * frame by frame for menu tests. The menu is built when start() loads it, so start() comes before
 * any tap or lookup.
 */
#include "support/menu_rig.h"

#include "app/standard_systems.h"
#include "game/progress/static_variables.h"
#include "game/scenes/configuration_objects.h"
#include "game/scenes/menu_scene.h"
#include "platform/storage/storage.h"
#include "support/ingame_rig.h"
#include "support/scene_input.h"
#include "support/vehicle_rig.h"

namespace test {

MenuRig::MenuRig() {
  engine.log().setEcho(false);
  StaticVariables::resetSession();
  app::addStandardSystems(engine, app::AudioOutput::Silent);
  engine.scenes().add("MainMenu", [](engine::Engine& e) {
    scenes::buildMainMenuScene(e, shippedInGameAssets().get(),
                               scenes::engagementSheet(e, engine::assetsDir().string()));
  });
  engine.scenes().add("Loading", [](engine::Engine&) {});
  engine.scenes().add("InGame", [](engine::Engine&) {});
}

// The session lives in statics that outlast the rig, so it is reset here too, and the next test in
// the process does not inherit this one's choices.
MenuRig::~MenuRig() {
  StaticVariables::resetSession();
}

void MenuRig::start() {
  engine.scenes().loadFirst(engine.scenes().indexOf("MainMenu"));
  frames(1);
}

void MenuRig::frames(int n) {
  test_support::runFrames(engine, n, kFrame);
}

void MenuRig::run(float seconds) {
  runFor(engine, seconds);
}

bool MenuRig::tap(std::string_view path) {
  const bool clicked = tapButton(engine, path);
  // The frame runs even when no button was found.
  frames(1);
  return clicked;
}

bool MenuRig::active(std::string_view path) const {
  return shownAt(engine, path);
}

}  // namespace test
