/*
 * Builds the driving scene in two steps at start: first the level with its environment, then the
 * truck. The order is fixed, because the truck's spawn point comes from the LevelDetails that the
 * first step finds. A step that lacks an object it needs logs an error and goes no further, and
 * the references it would have set stay as they were, so later code has to test them before use.
 */
#include "game/level/game_controller.h"

#include <string>

#include "game/level/ingame_ui_handler.h"
#include "game/progress/static_variables.h"
#include "platform/core/engine.h"
#include "platform/render/render_components.h"

namespace {

using SV = StaticVariables;

// Fog always ends here; the off-road hill levels also cut the camera's range.
constexpr float kFogEnd = 350;
constexpr float kHillFarClip = 200;
constexpr std::size_t kSnowChild = 1;

}  // namespace

void GameController::onCreated() {
  // A second controller destroys its own game object and leaves `instance` on the first one, so
  // references taken through `instance` stay valid.
  if (GameController* live = instance.get(); live && live != this) {
    engine().destroy(gameObject());
    return;
  }
  instance = this;
}

void GameController::start() {
  LoadLevels();
  LoadPlayerVehicle();
}

void GameController::error(const std::string& line) const {
  engine().log().error("GameController: " + line);
}

void GameController::LoadLevels() {
  if (!isTesting) {
    engine().log().info("theme1_currentLevelNumber::" +
                        std::to_string(SV::theme1_currentLevelNumber - 1));
    // Any other theme number keeps the level object as the scene set it.
    const LevelList* levels = levelsOf(SV::currentThemeNumber);
    if (levels) {
      const int levelNumber = *SV::themeLevel(SV::currentThemeNumber);
      const int index = levelNumber - 1;
      // Level numbers start at 1, so level 1 gives index 0. A level number of 0 gives -1, which
      // must be rejected before the cast, since as an unsigned size it would become a huge index.
      // An empty slot in the list counts as a missing level too.
      if (index < 0 || static_cast<std::size_t>(index) >= levels->size() ||
          !(*levels)[static_cast<std::size_t>(index)]) {
        error("theme num::" + std::to_string(SV::currentThemeNumber) +
              " has no level num::" + std::to_string(levelNumber) + " (" +
              std::to_string(levels->size()) + " level objects); no level loaded");
        return;
      }
      currentLevelObj = (*levels)[static_cast<std::size_t>(index)];
    }
  }
  engine::GameObject* level = currentLevelObj.get();
  if (!level) {
    error("no level object to load");
    return;
  }
  level->setActive(true);
  myLevelDetails = level->getComponent<LevelDetails>();
  if (!myLevelDetails) {
    error("level object '" + level->name() + "' has no LevelDetails; no environment built");
    return;
  }
  EnableTheme();
}

void GameController::EnableTheme() {
  LevelDetails* details = myLevelDetails.get();
  if (!details) return;
  if (engine::GameObject* theme = details->levelTheme.get()) {
    // The environment is a copy, so the template stays unchanged. The copy is kept in myTheme
    // because IngameUIHandler switches the ambient sound through the audio source on it.
    engine::GameObject& copy = engine().instantiate(*theme);
    copy.setActive(true);
    myTheme = copy;
  } else {
    error("level '" + details->gameObject().name() + "' has no theme template");
  }

  engine::RenderSettings& render = engine().renderSettings();
  render.fog = true;
  render.fogColor = details->theme_SkyColor;
  render.skybox = details->theme_skybox;
  render.fogStartDistance = 0;
  render.fogEndDistance = kFogEnd;

  IngameUIHandler* hud = IngameUIHandler::instance.get();
  if (details->offroadHillMountain) {
    engine::GameObject* rig = hud ? hud->kavoCamera.get() : nullptr;
    engine::Camera* camera = rig ? rig->getComponentInChildren<engine::Camera>() : nullptr;
    if (camera)
      camera->farClipPlane = kHillFarClip;
    else
      error("no driving camera under the HUD's kavoCamera to shorten");
  }
  if (details->isSnowTheme) {
    // This is myCamera, not the kavoCamera rig used above. IngameUIHandler::start looks it up by
    // name, so unless the scene has already set it, that start must run before this one for the
    // snow to be found.
    engine::GameObject* camera = hud ? hud->myCamera.get() : nullptr;
    engine::GameObject* snow = camera ? camera->child(kSnowChild) : nullptr;
    if (snow)
      snow->setActive(true);
    else
      error("the driving camera has no snow effect (child 1)");
  }
}

void GameController::LoadPlayerVehicle() {
  const int index = SV::drivenTruck();
  if (index < 0 || static_cast<std::size_t>(index) >= myVehicles.size() ||
      !myVehicles[static_cast<std::size_t>(index)]) {
    error("truck index::" + std::to_string(index) + " has no template (" +
          std::to_string(myVehicles.size()) + " trucks); no truck placed");
    return;
  }
  // Null when LoadLevels gave up before finding the details; the spawn check below then ends the
  // method without placing a truck.
  LevelDetails* details = myLevelDetails.get();
  engine::GameObject* spawn = details ? details->playerSpawnPos.get() : nullptr;
  if (!spawn) {
    error("the level has no spawn point; no truck placed");
    return;
  }
  playerVehicle =
      engine().instantiate(*myVehicles[static_cast<std::size_t>(index)],
                           spawn->transform().position(), spawn->transform().rotation());
}
