#include "game/scenes/menu_scene.h"

#include <string>

#include "game/content/geometry/mesh_primitives.h"
#include "game/level/level_stars.h"
#include "game/menu/garage_display.h"
#include "game/menu/level_selection_handler.h"
#include "game/menu/route_cards.h"
#include "game/menu/sound_btn.h"
#include "game/menu/theme_selection.h"
#include "game/menu/upgrade_manager.h"
#include "game/progress/total_coins.h"
#include "game/remote_ads/run_actions.h"
#include "game/scenes/engagement_pages.h"
#include "game/scenes/ingame_assets.h"
#include "game/scenes/launch_scenes.h"
#include "game/scenes/promo_panels.h"
#include "game/scenes/widgets.h"
#include "game/ui/attention_animations.h"
#include "game/ui/small_behaviours.h"
#include "platform/audio/audio_source.h"
#include "platform/core/primitives.h"
#include "platform/render/render_components.h"

namespace scenes {

namespace {

using namespace widgets;
using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using Slot = UiInputHandler::Slot;

// The pages lie over the road of the splash, which shows through.
constexpr Color kBackdrop = palette::kMenuBackdrop;

// A router page: it fills the canvas, reports itself when shown, and holds its parts in a
// "Panel" (child 0) where the page's entrance preset sits.
GameObject& routerPage(Engine& e, MenuScene& s, Slot slot, const char* name, PageType type,
                       Color backdrop) {
  GameObject& p = page(e, s.canvas, name, backdrop);
  p.addComponent<RunActions>().myPagetype = type;
  group(e, p, "Panel", {kCenter, {0, 0}, {1280, 720}});
  s.router.allUIPages[static_cast<std::size_t>(slot)] = p;
  return p;
}

// Takes the page, not the panel, and relies on routerPage creating "Panel" before anything else is
// added. The child is dereferenced at once, so the page must come from routerPage.
GameObject& panelOf(GameObject& page) {
  return *page.child(0);
}

// The coin balance in a corner, kept current by the coin counter.
void coinCounter(Engine& e, GameObject& parent, const char* name) {
  GameObject& box =
      image(e, parent, name, {kTopRight, {-150, -55}, {240, 70}}, "panel").gameObject();
  coinAmount(e, box, {.coinX = 38, .amount = {kCenter, {22, 0}, {170, 60}}, .fontSize = 34})
      .gameObject()
      .addComponent<TotalCoins>();
}

void title(Engine& e, GameObject& parent, const std::string& text) {
  withShadow(heading(e, parent, "Title", {kTop, {0, -70}, {900, 90}}, text, 60), 0.5f, {3, -4});
}

void mainMenuPage(Engine& e, MenuScene& s) {
  GameObject& p = panelOf(
      routerPage(e, s, UiInputHandler::kMenuPage, "MainMenuPage", PageType::menu, kBackdrop));
  // Low enough that a toast slides in above the name, not over it.
  withShadow(gameName(e, p, {kCenter, {0, 100}, {1000, 140}}, 110), 0.55f, {5, -6});
  label(e, p, "Tagline", {kCenter, {0, 18}, {900, 50}}, "Deliver the load. Beat the clock.", 34)
      .color = palette::kMuted;
  // The play button breathes to draw the eye.
  engine::Button& play =
      reportingButton(e, p, s.router, "PlayBtn", {kCenter, {0, -95}, {340, 120}}, "button", "PLAY");
  auto& pulse = play.gameObject().addComponent<PingPongAnim>();
  pulse.AnimSpeed = 0.3f;
  pulse.ScaleVal = 1.08f;
  pulse.delay = 1.2f;  // once the entrance has settled
  reportingButton(e, p, s.router, "SettingsPage", {kBottomLeft, {90, aboveBanner(110)}, {110, 110}},
                  "settings");
  coinCounter(e, p, "CoinsPanel");
  // Each part comes in on a path that crosses no other (nor a toast under way): the name, the
  // tagline and PLAY grow where they stand, the corner keys come from their own edges.
  entrance<Menu_TweenUI>(p, {}, {"Title", "Tagline", "PlayBtn"}, {}, {"SettingsPage"},
                         {"CoinsPanel"});
}

void settingsPage(Engine& e, MenuScene& s) {
  GameObject& p = panelOf(routerPage(e, s, UiInputHandler::kSettingsPage, "SettingsPage",
                                     PageType::settings, kBackdrop));
  title(e, p, "SETTINGS");
  GameObject& box =
      image(e, p, "SettingsPanel", {kCenter, {0, -10}, {620, 360}}, "panel").gameObject();
  engine::Button& toggle = button(e, box, "SoundBtn", {kCenter, {-130, 10}, {170, 170}}, "sound");
  auto& caption = label(e, box, "SoundText", {kCenter, {110, 10}, {260, 120}}, "", 40, true);
  reportingButton(e, p, s.router, "Settings_HomeBtn", {kBottom, {0, aboveBanner(110)}, {110, 110}},
                  "home");

  // The setting itself sits on an object that is always active, so it is applied as the scene
  // starts, not only once the page is first opened.
  GameObject& setting = e.createObject("SoundSetting");
  auto& sound = setting.addComponent<SoundBtn>();
  sound.Btn_Sound = toggle.gameObject().findChild("Icon");
  sound.BtnTex_On = "speaker";
  sound.BtnTex_Off = "speaker_off";
  sound.Text_Sound = caption;
  toggle.onClick.bind(sound, &SoundBtn::SoundBtnAct);
  entrance<Settings_TweenUI>(p, {"Title"}, {"SettingsPanel"}, {"Settings_HomeBtn"}, {}, {});
}

void themeSelectionPage(Engine& e, MenuScene& s, const InGameAssets* assets) {
  GameObject& p = panelOf(routerPage(e, s, UiInputHandler::kThemeSelectionPage,
                                     "ThemeSelectionPage", PageType::modeselection, kBackdrop));
  title(e, p, "CHOOSE A ROUTE");
  auto& themes = p.addComponent<ThemeSelection>();
  for (int t = 1; t <= StaticVariables::kThemes; ++t) {
    const float x = -435 + 290.0f * static_cast<float>(t - 1);
    const content::ThemeLook* look = assets ? assets->content.theme(t) : nullptr;
    engine::Button& b =
        button(e, p, "Theme" + std::to_string(t) + "Btn", {kCenter, {x, -20}, {250, 330}}, "panel");
    GameObject& o = b.gameObject();
    // The route pictured by our art (its sky, land, road and what stands beside it), its name,
    // and how far the player has come on it.
    image(e, o, "Picture", {kTop, {0, -84}, {226, 141}}, "route_" + std::to_string(t));
    label(e, o, "Name", {kTop, {0, -182}, {236, 40}},
          look ? look->name : "Theme " + std::to_string(t), 27, true);
    auto& progress = o.addComponent<RouteProgress>();
    progress.theme = t;
    progress.levelsText = label(e, o, "LevelsDone", {kBottom, {0, 78}, {220, 34}}, "", 24, true);
    progress.levelsText->color = palette::kMuted;
    GameObject& starRow = group(e, o, "StarsWon", {kBottom, {0, 38}, {200, 40}});
    image(e, starRow, "Star", {kCenter, {-46, 0}, {36, 36}}, "star_gold");
    progress.starsText = label(e, starRow, "Count", {kCenter, {22, 0}, {110, 36}}, "", 26, true);
    progress.starsText->color = palette::kTitle;
    b.onClick.bind(themes, &ThemeSelection::SelectTheme, t);
    themes.themes.emplace_back(&o);
  }
  // One route, picked at random, breathes to invite a first choice.
  p.addComponent<PingPongRandomBtns>().randBtns = themes.themes;
  reportingButton(e, p, s.router, "TS_BackBtn", {kBottomLeft, {90, aboveBanner(110)}, {110, 110}},
                  "back");
  coinCounter(e, p, "CoinsPanel");
}

// One icon: its face takes the taps; child 0 the caption, child 1 the stars, child 2 what only
// open levels show.
GameObject& levelIcon(Engine& e, GameObject& parent, LevelSelectionHandler& handler, int level,
                      Vec2 at) {
  engine::Button& b = button(e, parent, "Level" + std::to_string(level), {kCenter, at, {180, 180}},
                             handler.lockedSpr);
  GameObject& icon = b.gameObject();
  b.onClick.bind(handler, &LevelSelectionHandler::LevelIconClicked, level);
  label(e, icon, "Caption", {kCenter, {0, 18}, {180, 90}}, std::to_string(level), 70, true).color =
      palette::kLevelNumber;
  GameObject& stars = group(e, icon, "Stars", {kBottom, {0, 34}, {150, 44}});
  auto& display = stars.addComponent<LevelStars>();
  display.levelNumber = level;
  display.yellowStar = "star_gold";
  display.time = 0.15f;
  engine::Ref<engine::Image>* slots[] = {&display.star1, &display.star2, &display.star3};
  for (int i = 0; i < 3; ++i) {
    auto& star = image(e, stars, "Star" + std::to_string(i + 1),
                       {kCenter, {(i - 1) * 44.0f, 0}, {40, 40}}, "star_slot");
    *slots[i] = star;
  }
  image(e, icon, "Open", {kTopRight, {-22, -22}, {44, 44}}, "play");
  return icon;
}

void levelSelectionPage(Engine& e, MenuScene& s, const InGameAssets* assets) {
  GameObject& root = routerPage(e, s, UiInputHandler::kLevelSelectionPage, "LevelSelectionPage",
                                PageType::levelselection, kBackdrop);
  GameObject& p = panelOf(root);
  title(e, p, "CHOOSE A LEVEL");
  // The title names the route the levels belong to.
  auto& route = p.findChild("Title")->addComponent<RouteTitle>();
  for (int t = 1; t <= StaticVariables::kThemes; ++t) {
    const content::ThemeLook* look = assets ? assets->content.theme(t) : nullptr;
    route.routeNames.push_back(look ? look->name : "Route " + std::to_string(t));
  }
  auto& handler = root.addComponent<LevelSelectionHandler>();
  for (int t = 1; t <= StaticVariables::kThemes; ++t) {
    GameObject& g =
        group(e, p, "Theme" + std::to_string(t) + "Levels", {kCenter, {0, -20}, {1200, 420}});
    handler.allThemeLevelsObj.emplace_back(&g);
    for (int n = 1; n <= StaticVariables::kLevelsPerTheme; ++n) {
      // Three on top, two below.
      const bool top = n <= 3;
      const Vec2 at{top ? -230.0f + 230.0f * static_cast<float>(n - 1)
                        : -115.0f + 230.0f * static_cast<float>(n - 4),
                    top ? 105.0f : -110.0f};
      handler.themeIcons[static_cast<std::size_t>(t - 1)].emplace_back(
          &levelIcon(e, g, handler, n, at));
    }
  }
  reportingButton(e, p, s.router, "LS_BackBtn", {kBottomLeft, {90, aboveBanner(110)}, {110, 110}},
                  "back");
  coinCounter(e, p, "CoinsPanel");
  entrance<LevelSelection_TweenUI>(p, {"Title"}, {}, {}, {"LS_BackBtn"}, {"CoinsPanel"});
}

// A stat bar: a dark track with a filled bar over it.
engine::Image& statBar(Engine& e, GameObject& parent, const char* name, const char* caption,
                       float y, Color fill) {
  label(e, parent, std::string(name) + "Label", {kCenter, {-105, y}, {170, 40}}, caption, 24, true)
      .align = engine::Text::Align::Left;
  image(e, parent, std::string(name) + "Track", {kCenter, {90, y}, {190, 20}}, "",
        palette::kStatTrack);
  auto& bar = image(e, parent, name, {kCenter, {90, y}, {190, 20}}, "", fill);
  bar.fillMethod = engine::Image::FillMethod::Horizontal;
  return bar;
}

// The garage's shed: a concrete floor with its bay marked out, corrugated walls, roof trusses
// with lamps hanging over the turntable and the pool of light they throw, and the things a
// workshop keeps (tyres, drums, a bench, a tool board). Drawn from parts once, as two meshes:
// what the light falls on, and the lamps themselves, which glow.
void garageShed(Engine& e, GameObject& stage) {
  using content::addBox;
  using content::addCylinder;
  engine::MeshData shed, glow;
  const Color concrete = Color::hex(0x6b6f75), wall = Color::hex(0x5f7382),
              rib = Color::hex(0x4e606d), steel = Color::hex(0x3b4248),
              paint = Color::hex(0xf2c230), rubber = Color::hex(0x1e1f22);
  addBox(shed, {0, -0.05f, 6}, {34, 0.1f, 40}, concrete);
  // The bay's painted lines and the pool of light on the floor under the lamps.
  for (float x : {-6.0f, 6.0f})
    addBox(shed, {x, 0.01f, 2}, {0.25f, 0.02f, 16}, paint);
  addCylinder(glow, {0, 0.02f, 0}, 6.2f, 0.02f, Color::hex(0x9a9c9e), 32);
  // Back wall and the two sides, ribbed.
  addBox(shed, {0, 5, 14}, {34, 10, 0.3f}, wall);
  for (float x = -16; x <= 16; x += 1.2f)
    addBox(shed, {x, 5, 13.8f}, {0.3f, 10, 0.2f}, rib);
  for (float side : {-1.0f, 1.0f}) {
    addBox(shed, {side * 16, 5, 2}, {0.3f, 10, 24}, wall);
    for (float z = -9; z <= 14; z += 1.2f)
      addBox(shed, {side * 15.8f, 5, z}, {0.2f, 10, 0.3f}, rib);
  }
  // A roller door shut in the back wall, with its frame.
  addBox(shed, {0, 3.2f, 13.75f}, {10, 6.4f, 0.1f}, Color::hex(0x9aa5ad));
  for (float y = 0.4f; y < 6.4f; y += 0.4f)
    addBox(shed, {0, y, 13.68f}, {10, 0.05f, 0.05f}, Color::hex(0x7d8890));
  addBox(shed, {0, 6.6f, 13.7f}, {10.6f, 0.4f, 0.2f}, paint);
  // Roof trusses and the lamps hanging from them.
  for (float z : {-4.0f, 2.0f, 8.0f}) {
    addBox(shed, {0, 9.6f, z}, {32, 0.35f, 0.35f}, steel);
    for (float x : {-4.0f, 4.0f}) {
      addBox(shed, {x, 8.8f, z}, {0.05f, 1.6f, 0.05f}, rubber);
      addBox(shed, {x, 7.9f, z}, {1.4f, 0.3f, 0.6f}, steel);
      addBox(glow, {x, 7.73f, z}, {1.2f, 0.05f, 0.45f}, Color::hex(0xfff4d0));
    }
  }
  // A workshop's things along the walls: stacked tyres, oil drums, a bench and a tool board.
  for (int i = 0; i < 4; ++i)
    addCylinder(shed, {-12.5f, 0.22f + 0.44f * static_cast<float>(i), 10}, 0.9f, 0.4f, rubber, 16);
  for (int i = 0; i < 3; ++i)
    addCylinder(shed, {11 + 1.3f * static_cast<float>(i % 2), 0.8f, 10.5f - 1.4f * i}, 0.55f, 1.6f,
                i == 1 ? Color::hex(0x2e86c1) : Color::hex(0x3d8b5a), 14);
  addBox(shed, {-9, 1.0f, 13.2f}, {5, 0.15f, 1.2f}, Color::hex(0x7d7468));
  for (float x : {-11.2f, -6.8f})
    addBox(shed, {x, 0.5f, 13.2f}, {0.15f, 1.0f, 1.0f}, steel);
  addBox(shed, {-9, 2.8f, 13.6f}, {4.6f, 2.2f, 0.1f}, Color::hex(0xd6c7a1));
  for (int i = 0; i < 6; ++i)
    addBox(shed, {-10.8f + 0.7f * static_cast<float>(i), 2.8f, 13.5f}, {0.12f, 0.9f, 0.08f}, steel);
  GameObject& shedObj = e.createObject("Shed", &stage);
  shedObj.addComponent<engine::MeshRenderer>().mesh =
      std::make_shared<const engine::MeshData>(std::move(shed));
  GameObject& lamps = e.createObject("Lamps", &stage);
  auto& lampMesh = lamps.addComponent<engine::MeshRenderer>();
  lampMesh.mesh = std::make_shared<const engine::MeshData>(std::move(glow));
  lampMesh.material.unlit = true;
}

// The truck on show turns on a turntable in the shed, in front of a camera of its own. The
// displays are the level's own meshes: the body and a wheel at each mount, nothing that drives.
void garageStage(Engine& e, UpgradeManager& garage, const InGameAssets* assets) {
  // Away from the road, with a camera of its own that draws over the road's while the stage is up.
  GameObject& stage = e.createObject("AllCars");
  stage.transform().setPosition({0, 0, 500});
  stage.setActive(false);
  garage.AllCarsParentObj = stage;
  GameObject& cameraObj = e.createObject("GarageCamera", &stage);
  const Vec3 eye{0, 5.5f, -15}, target{0, 1.2f, 0};
  cameraObj.transform().setLocalPosition(eye);
  cameraObj.transform().setLocalRotation(engine::Quat::lookRotation(target - eye));
  auto& camera = cameraObj.addComponent<engine::Camera>();
  camera.fieldOfView = 40;
  camera.depth = 1;
  garageShed(e, stage);
  // Its z axis points up, so the spinner turns it about the vertical.
  GameObject& turntable = e.createObject("Turntable", &stage);
  turntable.transform().setLocalEulerAngles({-90, 0, 0});
  turntable.addComponent<RotateObj>();
  GameObject& platform = e.createObject("Platform", &turntable);
  platform.transform().setLocalEulerAngles({90, 0, 0});
  engine::MeshData disc;
  content::addCylinder(disc, {0, 0.1f, 0}, 5.2f, 0.2f, Color::hex(0x2c3e50), 40);
  content::addCylinder(disc, {0, 0.21f, 0}, 5.25f, 0.03f, Color::hex(0xf2c230), 40);
  content::addCylinder(disc, {0, 0.225f, 0}, 5.0f, 0.02f, Color::hex(0x34495e), 40);
  platform.addComponent<engine::MeshRenderer>().mesh =
      std::make_shared<const engine::MeshData>(std::move(disc));
  if (!assets) return;
  for (std::size_t i = 0; i < assets->trucks.size(); ++i) {
    const VehicleAssets& v = assets->trucks[i];
    GameObject& display = e.createObject("TruckDisplay" + std::to_string(i), &turntable);
    display.transform().setLocalEulerAngles({90, 0, 0});
    display.addComponent<engine::MeshRenderer>().mesh = v.body;
    for (const content::WheelMount& m : v.model.wheels) {
      GameObject& wheel = e.createObject("Wheel", &display);
      wheel.transform().setLocalPosition(m.center);
      wheel.addComponent<engine::MeshRenderer>().mesh = v.wheel;
    }
    display.transform().setLocalPosition({0, 0, 0.24f});
    display.addComponent<engine::BlobShadow>().radius = 3;
    display.setActive(false);
    garage.carArray.emplace_back(&display);
    const content::TruckSheet& sheet = assets->content.trucks[i];
    garage.carCostAry.push_back(sheet.price);
    garage.speedVal.push_back(sheet.stats.speed);
    garage.accelerationVal.push_back(sheet.stats.acceleration);
    garage.handlingVal.push_back(sheet.stats.handling);
  }
}

void garagePage(Engine& e, MenuScene& s, const InGameAssets* assets) {
  GameObject& root = routerPage(e, s, UiInputHandler::kUpgradePage, "UpgradePage",
                                PageType::upgrade, Color::clear());
  GameObject& p = panelOf(root);
  title(e, p, "GARAGE");
  auto& garage = root.addComponent<UpgradeManager>();
  garage.sceneToLoad = "Loading";
  garageStage(e, garage, assets);

  GameObject& stats =
      image(e, p, "StatsPanel", {kBottom, {-60, 185}, {420, 210}}, "panel").gameObject();
  garage.speedDetailImg = statBar(e, stats, "SpeedBar", "SPEED", 55, palette::kLime);
  garage.accelerationDetailImg = statBar(e, stats, "PowerBar", "POWER", 0, palette::kOrange);
  garage.handlingDetailImg = statBar(e, stats, "HandlingBar", "HANDLING", -55, palette::kBlue);

  engine::Button& prev = button(e, p, "PrevBtn", {kLeft, {90, 30}, {110, 110}}, "browse_left");
  prev.onClick.bind(garage, &UpgradeManager::PrevBtnClicked);
  garage.prevBtn = prev.gameObject();
  engine::Button& next = button(e, p, "NextBtn", {kRight, {-90, 30}, {110, 110}}, "browse_right");
  next.onClick.bind(garage, &UpgradeManager::NextBtnClicked);
  garage.nextBtn = next.gameObject();

  engine::Button& select = button(
      e, p, "SelectBtn", {kBottomRight, {-190, aboveBanner(100)}, {300, 100}}, "button", "SELECT");
  select.onClick.bind(garage, &UpgradeManager::SelectBtnClicked);
  garage.selectBtn = select.gameObject();
  engine::Button& buy =
      button(e, p, "BuyBtn", {kBottomRight, {-190, aboveBanner(100)}, {300, 100}}, "button_video");
  buy.onClick.bind(garage, &UpgradeManager::BuyBtnClick, 0);
  garage.buyBtn = buy.gameObject();
  garage.carCostText = coinAmount(e, buy.gameObject(),
                                  {.coinSize = 56,
                                   .coinX = 50,
                                   .amountName = "CarCostText",
                                   .amount = {kCenter, {30, 0}, {200, 70}},
                                   .fontSize = 40});

  reportingButton(e, p, s.router, "Upgrade_BackBtn",
                  {kBottomLeft, {90, aboveBanner(110)}, {110, 110}}, "back");
  coinCounter(e, p, "CoinsPanel");

  // The truck on show: its name, whether it is in use, owned or locked, and a purchase's badge.
  auto& display = root.addComponent<GarageDisplay>();
  engine::Image& plate = image(e, p, "StatusPanel", {kTopLeft, {165, -235}, {280, 64}}, "button",
                               palette::kOwnedPlate);
  display.statusPlate = plate;
  display.statusText =
      label(e, plate.gameObject(), "StatusText", {kCenter, {0, 0}, {260, 56}}, "", 30, true);
  display.priceText = garage.carCostText;
  GameObject& badge =
      image(e, p, "BoughtBadge", {kCenter, {0, 40}, {360, 110}}, "button", palette::kGreen)
          .gameObject();
  label(e, badge, "Label", {kCenter, {0, 0}, {340, 100}}, "BOUGHT!", 56, true);
  badge.setActive(false);
  display.boughtBadge = badge;
  auto& chime = root.addComponent<engine::AudioSource>();
  chime.clip = "purchase";
  display.chime = chime;
  const engine::Ref<GarageDisplay> shown(&display);
  garage.onTruckShown = [shown] {
    if (GarageDisplay* d = shown.get()) d->Refresh();
  };
  garage.onTruckBought = [shown] {
    if (GarageDisplay* d = shown.get()) d->Purchased();
  };
  entrance<Upgrade_TweenUI>(p, {"Title"}, {"SelectBtn", "BuyBtn"}, {"StatsPanel"},
                            {"Upgrade_BackBtn", "StatusPanel"}, {"CoinsPanel"});
}

// Where the other subsystems add their pages and panels to the menu (one call each).
void addMenuExtras(MenuScene& s, const content::EngagementSheet& engagement) {
  buildDailyBonus(s.engine, s.canvas, engagement);
  buildMoreGamesPanels(s.engine, s.canvas);
  if (GameObject* menu = s.page(UiInputHandler::kMenuPage))
    buildMoreGamesButton(s.engine, panelOf(*menu), kBottomLeft, {290, aboveBanner(70) + 20});
  if (GameObject* settings = s.page(UiInputHandler::kSettingsPage))
    buildCompanyLogos(s.engine, panelOf(*settings), {kBottom, {0, 200}, {600, 60}});
  buildExitPages(s.engine);
}

}  // namespace

void buildMainMenuScene(Engine& e, const InGameAssets* assets,
                        const content::EngagementSheet& engagement) {
  scrollingRoad(e);
  GameObject& routerObj = e.createObject("UiInputHandler");
  auto& music = routerObj.addComponent<engine::AudioSource>();
  music.clip = "menu_music";
  music.loop = true;
  music.playOnAwake = true;
  music.volume = 0.5f;
  auto& router = routerObj.addComponent<UiInputHandler>();
  router.allUIPages.resize(UiInputHandler::kSlotCount);

  GameObject& canvasObj = e.createObject("MenuCanvas");
  canvasObj.addComponent<engine::Canvas>();
  canvasObj.addComponent<AdjustCanvasToResolution>();
  MenuScene s{e, canvasObj, router};

  mainMenuPage(e, s);
  themeSelectionPage(e, s, assets);
  levelSelectionPage(e, s, assets);
  garagePage(e, s, assets);
  settingsPage(e, s);
  if (auto* levels = s.page(UiInputHandler::kLevelSelectionPage))
    levels->getComponent<LevelSelectionHandler>()->upgradePage =
        s.page(UiInputHandler::kUpgradePage);
  addMenuExtras(s, engagement);
  toastBox(e, canvasObj);
}

}  // namespace scenes
