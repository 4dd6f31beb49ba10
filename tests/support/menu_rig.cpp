#include "support/menu_rig.h"

#include <cmath>

#include "app/standard_systems.h"
#include "game/progress/static_variables.h"
#include "game/scenes/menu_scene.h"
#include "game/scenes/level_start.h"
#include "platform/storage/prefs.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "support/ingame_rig.h"

namespace test {

MenuRig::MenuRig() {
  engine.log().setEcho(false);
  prefs_ = engine::PreferenceStore::open(dir_ / "prefs.sqlite", engine.log());
  engine.setPrefs(prefs_.get());
  StaticVariables::bindStore(prefs_.get());
  StaticVariables::resetSession();
  app::addStandardSystems(engine, app::AudioOutput::Silent);
  engine.scenes().add("MainMenu", [](engine::Engine& e) {
    scenes::buildMainMenuScene(e, shippedInGameAssets().get(),
                               scenes::engagementSheet(e, engine::assetsDir().string()));
  });
  engine.scenes().add("Loading", [](engine::Engine&) {});
  engine.scenes().add("InGame", [](engine::Engine&) {});
}

MenuRig::~MenuRig() {
  StaticVariables::bindStore(nullptr);
  StaticVariables::resetSession();
}

void MenuRig::start() {
  engine.scenes().loadFirst(engine.scenes().indexOf("MainMenu"));
  frames(1);
}

void MenuRig::frames(int n) {
  for (int i = 0; i < n; ++i)
    engine.runFrame(kInGameFrame);
}

void MenuRig::run(float seconds) {
  frames(static_cast<int>(std::ceil(seconds / kInGameFrame - 1e-3f)));
}

bool MenuRig::tap(std::string_view path) {
  engine::GameObject* o = engine.find(path);
  auto* b = o ? o->getComponent<engine::Button>() : nullptr;
  const bool clicked = b && b->click();
  frames(1);
  return clicked;
}

bool MenuRig::active(std::string_view path) const {
  engine::GameObject* o = engine.findIncludingInactive(path);
  return o && o->activeInHierarchy();
}

}  // namespace test
