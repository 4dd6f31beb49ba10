/*
 * Builds the scenes shown around the menu: a splash with the title over a moving road, the
 * configuration scene and a loading screen with a progress bar. The builders only create objects
 * and set fields; the components they attach do the work afterwards. The configuration scene
 * starts from the persistent configuration object, then adds the first-launch popups to it, so
 * that object has to exist first. The splash and loading screens share the title helper, and each
 * puts its flow component on its own canvas.
 */
#include "game/scenes/launch_scenes.h"

#include "game/engagement/user_agreement.h"
#include "game/menu/loading_page.h"
#include "game/menu/quendral.h"
#include "game/remote_ads/run_actions.h"
#include "game/scenes/configuration_objects.h"
#include "game/scenes/engagement_pages.h"
#include "game/scenes/widgets.h"
#include "game/ui/small_behaviours.h"
#include "platform/core/primitives.h"
#include "platform/render/render_components.h"

namespace scenes {

namespace {

using namespace widgets;
using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Vec3;

engine::Text& gameTitle(Engine& e, GameObject& parent, float y) {
  return withShadow(gameName(e, parent, {kCenter, {0, y}, {1100, 150}}, 120), 0.6f, {5, -6});
}

}  // namespace

void scrollingRoad(Engine& e) {
  e.renderSettings().skybox = "day";
  GameObject& cam = e.createObject("SplashCamera");
  cam.transform().setPosition({0, 2.4f, 0});
  // The view drops 0.12 for each unit forward, so from a height of 2.4 its centre meets the road
  // 20 units ahead, since 2.4 / 0.12 = 20.
  cam.transform().setRotation(engine::Quat::lookRotation({-1, -0.12f, 0}));
  cam.addComponent<engine::Camera>().fieldOfView = 55;

  GameObject& grass = e.createObject("Grass");
  // Slightly below the road's height of 0, so the two flat surfaces don't flicker through each
  // other where they overlap.
  grass.transform().setPosition({-150, -0.02f, 0});
  auto& g = grass.addComponent<engine::MeshRenderer>();
  g.mesh = engine::makePlane(400, 400, {40, 40});
  g.material.texture = "grass";

  GameObject& road = e.createObject("Road");
  road.transform().setPosition({-150, 0, 0});
  auto& r = road.addComponent<engine::MeshRenderer>();
  constexpr float kLength = 400, kWidth = 10;
  // Repeating the texture 400 / 10 = 40 times along the length gives each repeat a 10 by 10
  // square, so the markings aren't stretched.
  r.mesh = engine::makePlane(kLength, kWidth, {kLength / kWidth, 1});
  r.material.texture = "road_strip";
  // Camera and road both stay in place; the sliding texture alone gives the impression of driving.
  road.addComponent<MatOffset>().scrollSpeed = 1.6f;
}

namespace {

// Where the other subsystems add their popups to the configuration scene (one call each).
void addConfigExtras(ConfigScene& s) {
  FirstLaunchPopups popups = buildFirstLaunchPopups(s.engine, s.configs);
  // The configuration object keeps the agreement's game object, which gives the launch flow a
  // handle on the popup.
  s.configs.userAgreement = popups.agreement.gameObject();
}

}  // namespace

void buildSplashScene(Engine& e) {
  scrollingRoad(e);
  GameObject& canvasObj = e.createObject("SplashCanvas");
  canvasObj.addComponent<engine::Canvas>();
  canvasObj.addComponent<AdjustCanvasToResolution>();
  gameTitle(e, canvasObj, 150);
  // On a plate of its own: straight on the road, the lane's dashes ran through the name.
  GameObject& plate =
      image(e, canvasObj, "StudioPlate", {kBottom, {0, 70}, {420, 64}}, "panel").gameObject();
  label(e, plate, "Studio", {kCenter, {0, 0}, {400, 50}}, "TARVEL GAMES", 30, true).color =
      palette::kStudio;
  canvasObj.addComponent<Quendral>();
}

void buildConfigScene(Engine& e, const ConfigurationSettings& settings,
                      const content::EngagementSheet& engagement) {
  GameConfigs& configs = createConfigurationObjects(e, settings, engagement);
  configs.runsLaunch = true;
  // The page is created hidden, so the launch has to switch it on here.
  configs.loadingPage->setActive(true);
  ConfigScene s{e, configs};
  addConfigExtras(s);
}

void buildLoadingScene(Engine& e) {
  GameObject& canvasObj = e.createObject("LoadingCanvas");
  canvasObj.addComponent<engine::Canvas>();
  canvasObj.addComponent<AdjustCanvasToResolution>();
  page(e, canvasObj, "Backdrop", palette::kBackdrop, true);
  gameTitle(e, canvasObj, 150);
  auto& loading = canvasObj.addComponent<LoadingPage>();
  canvasObj.addComponent<RunActions>().myPagetype = PageType::loading;
  GameObject& bar = group(e, canvasObj, "ProgressBar", {kCenter, {0, -90}, {720, 44}});
  image(e, bar, "Track", {kCenter, {0, 0}, {720, 44}}, "panel");
  auto& fill = image(e, bar, "Fill", {kCenter, {0, 0}, {700, 28}}, "white", palette::kOrange);
  fill.fillMethod = engine::Image::FillMethod::Horizontal;
  fill.fillAmount = 0;
  // The bar shows progress through the fill's amount, from an empty 0; the fill is 20 narrower and
  // 16 lower than the track, which leaves a rim around it.
  loading._ProgressBarSlider = fill;
  label(e, canvasObj, "Caption", {kCenter, {0, -160}, {800, 50}}, "Loading the cargo...", 32)
      .color = palette::kMuted;
  engine::Image& spinner = image(e, canvasObj, "Spinner", {kBottomRight, {-80, 80}, {80, 80}},
                                 "spinner", palette::kSpinner);
  spinner.gameObject().addComponent<RotateObj>();
}

}  // namespace scenes
