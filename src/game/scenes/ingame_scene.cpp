/*
 * Assembles the driving scene from assets made beforehand. buildInGameScene works in order of
 * need: layer rules and skies, the controller, the vehicle templates, the level objects that take
 * the traffic templates, then the camera rig and the HUD that is handed it. Which level gets full
 * geometry is read from StaticVariables during the build, so the choice must be made before it
 * starts.
 */
#include "game/scenes/ingame_scene.h"

#include <optional>
#include <vector>

#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/scene_behaviours.h"
#include "game/progress/static_variables.h"
#include "game/scenes/ingame_assets.h"
#include "game/scenes/ingame_parts.h"
#include "game/scenes/ingame_ui.h"
#include "game/scenes/level_objects.h"
#include "game/scenes/vehicle_templates.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "platform/vehicle/driving_camera.h"

namespace scenes {

namespace {

using content::LevelData;
using engine::Engine;
using engine::GameObject;
using engine::Ref;

GameObject& cameraRig(Engine& e) {
  GameObject& rig = e.createObject("KavoCamera");
  rig.addComponent<vehicle::DrivingCamera>();
  rig.addComponent<ChaseTruck>();
  // Must stay the rig's first child: the HUD's confetti is attached to child 0.
  auto& cam = child(e, rig, "DrivingCamera").addComponent<engine::Camera>();
  cam.fieldOfView = 60;
  cam.farClipPlane = 1000;
  GameObject& snow = child(e, rig, "Snow", {0, 6, 14});
  snow.setActive(false);
  auto& p = snow.addComponent<engine::ParticleEmitter>();
  p.kind = engine::ParticleEmitter::Kind::Snow;
  p.rate = 300;
  p.lifetime = 4;
  p.area = {40, 2, 40};
  // Over a lifetime of 4 a flake sinks about 10 units, from 6 above the rig to about 4 below it.
  p.velocity = {0.5f, -2.5f, 0};
  p.velocityJitter = {0.6f, 0.4f, 0.6f};
  p.size = 0.08f;
  return rig;
}

}  // namespace

// Writes the pairs of both sensing layers with all 32 layers. The pair 8 and 9 is written from
// both sides with the same value, true, so the order of the calls does not matter.
void setUpTrafficLayers(engine::PhysicsSystem& physics) {
  for (int layer = 0; layer < 32; ++layer) {
    physics.setLayerCollision(kTrafficSenseLayer, layer, layer == kProximityLayer);
    physics.setLayerCollision(kProximityLayer, layer, layer == kTrafficSenseLayer);
  }
}

void buildInGameScene(Engine& e, const InGameAssets& a, const InGameOptions& options) {
  if (engine::PhysicsSystem* physics = engine::physicsOf(e)) setUpTrafficLayers(*physics);
  // The themes' skies, for the sky material the level's bootstrap names.
  for (const content::ThemeLook& theme : a.content.themes)
    e.renderSettings().skyMaterials.push_back({theme.skybox, theme.skyTop, theme.skyHorizon});

  GameObject& controllerObj = e.createObject("GameController");
  auto& game = controllerObj.addComponent<GameController>();

  // Filled before the levels are built, since each level object is given the whole list.
  std::vector<Ref<GameObject>> trafficTemplates;
  for (std::size_t i = 0; i < a.content.trafficCars.size(); ++i)
    trafficTemplates.emplace_back(&trafficTemplate(e, a, i));
  for (std::size_t i = 0; i < a.content.trucks.size(); ++i)
    game.myVehicles.emplace_back(&truckTemplate(e, a, i));

  // Level n of a theme sits at n - 1; a level that did not load leaves an empty slot. Only the
  // level the game controller loads gets its geometry: the others stay inactive in this build
  // of the scene (another level is another build), there for what looks them up, without
  // meshes nobody draws or drives on.
  const int playedTheme = StaticVariables::currentThemeNumber;
  // Null when the theme has no level number; then no level counts as played and all of them are
  // built as outlines.
  const int* playedNumber = StaticVariables::themeLevel(playedTheme);
  for (std::size_t t = 0; t < a.content.levels.size() && t < game.themeLevels.size(); ++t) {
    game.themeLevels[t].resize(content::kLevelsPerTheme);
    for (const LevelData& data : a.content.levels[t]) {
      const bool played = data.theme == playedTheme && playedNumber && data.number == *playedNumber;
      // Declared inside the loop body because `la` may point into it: for an outlined level that
      // pointer ends with this iteration.
      std::optional<LevelAssets> outline;
      if (!played) outline = a.levelOutline(data.theme, data.number);
      const LevelAssets* la = played    ? a.level(data.theme, data.number)
                              : outline ? &*outline
                                        : nullptr;
      // The range check protects the index below: number 0 would wrap to a huge slot when cast to
      // size_t.
      if (!la || !a.content.theme(data.theme) || data.number < 1 ||
          data.number > content::kLevelsPerTheme)
        continue;
      game.themeLevels[t][static_cast<std::size_t>(data.number - 1)] =
          &levelObject(e, a, data, *la, trafficTemplates);
    }
  }

  GameObject& rig = cameraRig(e);
  // Comes after the rig, which is passed in directly so that the HUD need not search for it by
  // name.
  buildIngameUi(e, &rig).devKeys = options.devKeys;

  if (options.autopilot) {
    auto& run = e.createObject("AutopilotRun").addComponent<AutopilotRun>();
    run.onResult = options.onResult;
    run.keyDriver = options.keyDriver;
  }
}

}  // namespace scenes
