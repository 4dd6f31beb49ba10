#include "game/scenes/ingame_ui.h"

#include <string>
#include <vector>

#include "game/level/driver_hud.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_complete.h"
#include "game/level/level_fail.h"
#include "game/level/level_not_loaded.h"
#include "game/level/mission_popup.h"
#include "game/level/pre_lc_or_lf_random_texts.h"
#include "game/level/recovery_hud.h"
#include "game/remote_ads/rewarded_ads.h"
#include "game/remote_ads/run_actions.h"
#include "game/scenes/promo_panels.h"
#include "game/scenes/prompt_popups.h"
#include "game/scenes/widgets.h"
#include "game/ui/held_look.h"
#include "game/ui/small_behaviours.h"
#include "game/ui/tween_presets.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/render/render_components.h"
#include "platform/ui/button_key.h"
#include "platform/vehicle/on_screen_controls.h"

namespace scenes {

namespace {

using namespace widgets;
using engine::Color;
using engine::Engine;
using engine::GameObject;

// Only pages passed through here get a RunActions; the mission briefing has PageType::none and so
// goes without one.
void reports(GameObject& page, PageType type) {
  page.addComponent<RunActions>().myPagetype = type;
}

// The page's way on for a player at the keyboard: Enter presses it.
void confirmsWithEnter(engine::Button& b) {
  b.gameObject().addComponent<engine::ButtonKey>();
}

// A page's panel, in the middle of the screen.
GameObject& panel(Engine& e, GameObject& page, engine::Vec2 size, const std::string& title) {
  return titledPanel(e, page, "Panel", {kCenter, {0, 0}, size}, title);
}

// A page over the game: dimmed backdrop, its page report (if it has a page type), the HUD's field
// pointing at it, and a titled panel as child 0. Returns the panel.
GameObject& modalPage(Engine& e, GameObject& canvas, const std::string& name, PageType type,
                      engine::Ref<GameObject>& field, engine::Vec2 size, const std::string& title) {
  GameObject& modal = page(e, canvas, name, palette::kDim);
  if (type != PageType::none) reports(modal, type);
  field = modal;
  return panel(e, modal, size, title);
}

// The coin balance: hidden until the page shows it.
engine::Text& coinPanel(Engine& e, GameObject& parent, engine::Vec2 offset) {
  GameObject& coins = group(e, parent, "CoinsPanel", {kCenter, offset, {260, 60}}, false);
  return coinAmount(e, coins, {.amount = {kCenter, {25, 0}, {200, 60}}});
}

// A row of cargo icons centred at `at` in `parent`, one slot for each item the biggest load
// carries.
void cargoRow(Engine& e, GameObject& parent, engine::Vec2 at) {
  GameObject& row = group(e, parent, "CargoRow", {kCenter, at, {230, 40}});
  auto& cargo = row.addComponent<CargoRow>();
  cargo.pitch = 38;
  constexpr int kSlots = 6;
  for (int i = 0; i < kSlots; ++i) {
    engine::Image& slot =
        image(e, row, "Cargo" + std::to_string(i + 1), {kCenter, {0, 0}, {36, 36}}, "crate");
    slot.gameObject().setActive(false);
    // A red cross over the corner of an item that fell.
    image(e, slot.gameObject(), "Lost", {kCenter, {11, -11}, {24, 24}}, "close")
        .gameObject()
        .setActive(false);
    cargo.slots.emplace_back(&slot);
  }
}

// The driver's gauges along the top: speed at the left, the route's progress under the clock,
// the cargo at the right; the way arrow in the middle of the view when it is needed.
DriverHud& gauges(Engine& e, GameObject& area) {
  auto& hud = area.addComponent<DriverHud>();

  GameObject& speed =
      image(e, area, "SpeedPanel", {kTopLeft, {235, -60}, {190, 80}}, "panel").gameObject();
  hud.speedText = label(e, speed, "SpeedText", {kCenter, {-27, 0}, {100, 70}}, "0", 46, true);
  hud.speedText->align = engine::Text::Align::Right;
  label(e, speed, "SpeedUnit", {kCenter, {60, -12}, {70, 36}}, "km/h", 24).align =
      engine::Text::Align::Left;

  GameObject& route =
      image(e, area, "ProgressPanel", {kTop, {0, -120}, {420, 36}}, "panel").gameObject();
  image(e, route, "ProgressTrack", {kCenter, {-50, 0}, {300, 14}}, "", palette::kRecess);
  engine::Image& fill =
      image(e, route, "ProgressFill", {kCenter, {-50, 0}, {300, 14}}, "", palette::kLime);
  fill.fillMethod = engine::Image::FillMethod::Horizontal;
  fill.fillAmount = 0;
  hud.progressFill = fill;
  hud.progressText = label(e, route, "ProgressText", {kRight, {-50, 0}, {90, 40}}, "", 22, true);

  GameObject& cargo =
      image(e, area, "CargoPanel", {kTopRight, {-280, -60}, {250, 80}}, "panel").gameObject();
  cargoRow(e, cargo, {0, 0});

  GameObject& way = group(e, area, "WayWarning", {kTop, {0, -250}, {420, 170}}, false);
  hud.wayWarning = way;
  GameObject& arrowKey =
      image(e, way, "WayArrowKey", {kTop, {0, -55}, {110, 110}}, "circle", palette::kWayKey)
          .gameObject();
  hud.wayArrow =
      image(e, arrowKey, "WayArrow", {kCenter, {0, 0}, {80, 80}}, "arrow_up").gameObject();
  hud.wayText = label(e, way, "WayText", {kBottom, {0, 22}, {420, 44}}, "", 34, true);
  withShadow(*hud.wayText, 0.65f, {2, -3});
  return hud;
}

// The recovery block, one holder "RecoveryHud" that the layout can place as a whole or move its
// two parts: the RESET button ("ResetBtn", shown only while a reset is available) and the play
// area's warning ("OutOfBoundsWarning").
RecoveryHud& recoveryHud(Engine& e, GameObject& area) {
  GameObject& holder = page(e, area, "RecoveryHud", Color::clear(), true);
  auto& hud = holder.addComponent<RecoveryHud>();
  engine::Button& reset =
      button(e, holder, "ResetBtn", {kLeft, {95, 80}, {150, 90}}, "button", "RESET");
  reset.onClick.bind(hud, &RecoveryHud::ResetBtnClicked);
  reset.gameObject().setActive(false);
  hud.resetBtn = reset.gameObject();
  GameObject& warning =
      image(e, holder, "OutOfBoundsWarning", {kTop, {0, -313}, {700, 56}}, "panel").gameObject();
  hud.outOfBoundsText = label(e, warning, "Text", {kCenter, {0, 0}, {680, 56}}, "", 30, true);
  hud.outOfBoundsText->color = palette::kWarning;
  warning.setActive(false);
  hud.outOfBoundsWarning = warning;
  return hud;
}

void playArea(Engine& e, GameObject& canvas, IngameUIHandler& hud) {
  GameObject& area = page(e, canvas, "PlayAreaUI", Color::clear(), true);
  reports(area, PageType::playarea);
  hud.playareaUI = area;
  GameObject& timer =
      image(e, area, "TimerPanel", {kTop, {0, -50}, {240, 80}}, "panel").gameObject();
  hud.levelTimerText =
      label(e, timer, "LevelTimerText", {kCenter, {0, 0}, {240, 80}}, "00:00", 44, true);
  reportingButton(e, area, hud, "PauseBtn", {kTopRight, {-70, -70}, {100, 100}}, "pause");
  // The horn is its own sound: no click.
  auto& horn = holdButton(e, area, "HornSound", {kRight, {-90, 80}, {120, 120}}, "horn");
  horn.onClick.bind(hud, &IngameUIHandler::OnButtonClick, std::string("HornSound"));
  horn.gameObject().addComponent<HeldLook>();
  button(e, area, "ChangeControlsBtn", {kTopLeft, {70, -70}, {100, 100}}, "controls")
      .onClick.bind(hud, &IngameUIHandler::ChangeControlsBtnClicked);
  DriverHud& gaugesHud = gauges(e, area);
  // The out-of-bounds countdown stands where the way arrow's words stand; they give way to it.
  gaugesHud.wordsGiveWayTo = recoveryHud(e, area).outOfBoundsWarning;
}

// The pedals serve both control modes; the steering differs: a wheel turned by dragging, or left
// and right buttons held down.
void drivingControls(Engine& e, GameObject& canvas, IngameUIHandler& hud) {
  GameObject& controls = page(e, canvas, "KavoCanvas", Color::clear(), false);
  auto& onScreen = controls.addComponent<vehicle::OnScreenControls>();
  hud.kavoCanvas = controls;

  GameObject& wheelSet = page(e, controls, "SteeringWheelSet", Color::clear(), true);
  engine::Image& wheel =
      image(e, wheelSet, "SteeringWheel", {kBottomLeft, {190, 190}, {300, 300}}, "wheel");
  wheel.raycastTarget = true;
  wheel.gameObject().addComponent<vehicle::SteeringWheel>();
  GameObject& touchSet = page(e, controls, "TouchButtonSet", Color::clear(), true);
  onScreen.leftButton =
      holdButton(e, touchSet, "LeftBtn", {kBottomLeft, {110, 120}, {160, 160}}, "arrow_left");
  onScreen.rightButton =
      holdButton(e, touchSet, "RightBtn", {kBottomLeft, {300, 120}, {160, 160}}, "arrow_right");
  onScreen.leftButton->gameObject().addComponent<HeldLook>();
  onScreen.rightButton->gameObject().addComponent<HeldLook>();
  onScreen.gasButton =
      holdButton(e, controls, "GasPedal", {kBottomRight, {-110, 140}, {130, 220}}, "pedal_gas");
  onScreen.brakeButton =
      holdButton(e, controls, "BrakePedal", {kBottomRight, {-270, 110}, {130, 160}}, "pedal_brake");
  onScreen.steeringWheelSet = wheelSet;
  onScreen.touchButtonSet = touchSet;
}

void missionBriefing(Engine& e, GameObject& canvas, IngameUIHandler& hud) {
  GameObject& p =
      modalPage(e, canvas, "MissionPopup", PageType::none, hud.missionsObj, {640, 560}, "MISSION");
  auto& popup = p.parent()->addComponent<MissionPopup>();
  label(e, p, "RouteLabel", {kCenter, {-140, 130}, {260, 56}}, "ROUTE", 34);
  popup.routeText = label(e, p, "RouteText", {kCenter, {140, 130}, {260, 56}}, "", 38, true);
  label(e, p, "TimeLabel", {kCenter, {-140, 70}, {260, 56}}, "TIME", 34);
  popup.timerText = label(e, p, "TimerText", {kCenter, {140, 70}, {260, 56}}, "", 38, true);
  label(e, p, "RewardLabel", {kCenter, {-140, 10}, {260, 56}}, "REWARD", 34);
  popup.rewardText = label(e, p, "RewardText", {kCenter, {140, 10}, {260, 56}}, "", 38, true);
  label(e, p, "CargoLabel", {kCenter, {-140, -50}, {260, 56}}, "CARGO", 34);
  cargoRow(e, p, {140, -50});
  engine::Button& ok = button(e, p, "OkBtn", {kBottom, {0, 70}, {220, 80}}, "button", "OK");
  ok.onClick.bind(popup, &MissionPopup::OkayBtnClicked);
  confirmsWithEnter(ok);
  // Grows from nothing: its parts stay inside it.
  entrance<MissionPopup_TweenUI>(p, {}, {"."}, {}, {}, {});
  p.transform().setLocalScale({0, 0, 1});  // no full-size frame before the entrance
}

GameObject& caption(Engine& e, GameObject& canvas, const std::string& name, PageType type,
                    bool isPreLc, std::vector<std::string> texts) {
  GameObject& pre = page(e, canvas, name, Color::clear());
  reports(pre, type);
  engine::Text& text = label(e, pre, "Caption", {kCenter, {0, 60}, {1100, 140}}, "", 76, true);
  text.color = palette::kCaption;
  withShadow(text, 0.65f, {3, -4});
  auto& random = text.gameObject().addComponent<PreLCorLFRandomTexts>();
  random.isPreLc = isPreLc;
  random.txt = text;
  random.RandStr = std::move(texts);
  return pre;
}

void reviveOffer(Engine& e, GameObject& canvas, IngameUIHandler& hud) {
  // The panel is child 0: the part that scales in.
  GameObject& p = modalPage(e, canvas, "SkipLevelObj", PageType::revive, hud.skipLevelObj,
                            {640, 400}, "OUT OF TIME");
  label(e, p, "Message", {kCenter, {0, 30}, {580, 60}}, "Watch a video for 30 more seconds", 30);
  auto& video =
      button(e, p, "ReviveVideoBtn", {kBottom, {0, 80}, {300, 90}}, "button_video", "+30 SEC");
  auto& reward = video.gameObject().addComponent<RewardedAds>();
  reward.rewardtype = RewardedAds::RewardType::revive;
  reward.revive = [] {
    if (IngameUIHandler* h = IngameUIHandler::instance.get()) h->SkipLevelSuccessCallback();
  };
  closeButton(e, p, "Revive_CloseBtn")
      .onClick.bind(hud, &IngameUIHandler::SkipLevel_CloseBtnClicked);
}

// Laid out for its entrance: the title drops in from far above and the buttons rise from far
// below with the spring ease, which overshoots by about a twelfth of the way; the gaps under the
// title and over the buttons are wider than that, and they sit off the panel's edges (anchored at
// its centre) so the way, and with it the overshoot, is short. The scores grow in place.
void levelCompletePage(Engine& e, GameObject& canvas, IngameUIHandler& hud) {
  GameObject& p = modalPage(e, canvas, "LevelComplete", PageType::levelcomplete,
                            hud.levelCompleteObj, {760, 640}, "LEVEL COMPLETE");
  auto& complete = p.parent()->addComponent<LevelComplete>();
  GameObject& title = *p.findChild("Title");
  title.getComponent<engine::RectTransform>()->anchorMin = kCenter;
  title.getComponent<engine::RectTransform>()->anchorMax = kCenter;
  title.transform().setLocalPosition({0, 268, 0});

  GameObject& row = group(e, p, "Stars", {kCenter, {0, 110}, {420, 100}});
  for (int i = 0; i < 3; ++i) {
    const engine::Vec2 at{(i - 1) * 130.0f, 0};
    image(e, row, "StarSlot" + std::to_string(i + 1), {kCenter, at, {100, 100}}, "star_empty");
    GameObject& star =
        image(e, row, "Star" + std::to_string(i + 1), {kCenter, at, {100, 100}}, "star_full")
            .gameObject();
    star.setActive(false);
    complete.stars.emplace_back(&star);
  }

  struct Cell {
    const char* label;
    const char* text;
    engine::Ref<engine::Text> LevelComplete::*field;
    engine::Vec2 at;
  };
  const Cell cells[] = {
      {"Level Reward", "ScoreText", &LevelComplete::scoreText, {-180, 25}},
      {"Level Bonus", "BonusText", &LevelComplete::bonusText, {180, 25}},
      {"Time Bonus", "TimeBonusText", &LevelComplete::timeBonusText, {-180, -25}},
      {"Total", "TotalScoreText", &LevelComplete::totalLevelScoreText, {180, -25}}};
  GameObject& scores = group(e, p, "Scores", {kCenter, {0, 5}, {720, 100}});
  for (const Cell& c : cells) {
    label(e, scores, std::string(c.text) + "Label", {kCenter, {c.at.x - 50, c.at.y}, {220, 44}},
          c.label, 28)
        .align = engine::Text::Align::Left;
    complete.*c.field =
        label(e, scores, c.text, {kCenter, {c.at.x + 115, c.at.y}, {110, 44}}, "0", 30, true);
  }
  complete.totalCoinsText = coinPanel(e, p, {-190, -95});
  auto& twice = button(e, p, "DoubleScoreBtn", {kCenter, {170, -95}, {260, 64}}, "button_video");
  image(e, twice.gameObject(), "VideoIcon", {{0, 0.5f}, {44, 0}, {46, 46}}, "video");
  complete.doubleScoreText =
      label(e, twice.gameObject(), "DoubleScoreText", {kCenter, {22, 0}, {190, 60}}, "0", 30, true);
  auto& reward = twice.gameObject().addComponent<RewardedAds>();
  reward.rewardtype = RewardedAds::RewardType::lcDoubleScore;
  reward.doubleLevelScore = [] {
    LevelComplete* c = LevelComplete::instance.get();
    if (!c) return 0;
    c->GetDoubleScoreCallback();
    return c->totalScore;
  };

  reportingButton(e, p, complete, "HomeBtn", {kCenter, {-200, -250}, {100, 100}}, "home");
  reportingButton(e, p, complete, "RetryBtn", {kCenter, {0, -250}, {100, 100}}, "retry");
  confirmsWithEnter(
      reportingButton(e, p, complete, "NextBtn", {kCenter, {200, -250}, {100, 100}}, "next"));
  entrance<LC_TweenUI>(p, {"Title"}, {"Scores", "CoinsPanel", "DoubleScoreBtn"},
                       {"HomeBtn", "RetryBtn", "NextBtn"}, {}, {});
}

void levelFailPage(Engine& e, GameObject& canvas, IngameUIHandler& hud) {
  GameObject& p = modalPage(e, canvas, "LevelFail", PageType::levelfail, hud.levelFailObj,
                            {640, 460}, "LEVEL FAILED");
  auto& fail = p.parent()->addComponent<LevelFail>();
  fail.reasonText = label(e, p, "FailReason", {kCenter, {0, 95}, {600, 56}}, "", 40, true);
  fail.reasonText->color = palette::kBad;
  fail.totalCoinsText = coinPanel(e, p, {0, 5});
  reportingButton(e, p, fail, "HomeBtn", {kBottom, {-120, 80}, {120, 120}}, "home");
  confirmsWithEnter(
      reportingButton(e, p, fail, "RetryBtn", {kBottom, {120, 80}, {120, 120}}, "retry"));
  entrance<LF_TweenUI>(p, {"Title"}, {"FailReason", "CoinsPanel"}, {"HomeBtn", "RetryBtn"}, {}, {});
}

void pausePage(Engine& e, GameObject& canvas, IngameUIHandler& hud) {
  GameObject& p =
      modalPage(e, canvas, "PausePage", PageType::pause, hud.pauseObj, {560, 540}, "PAUSED");
  const char* names[][2] = {{"Pause_CloseBtn", "RESUME"},
                            {"Pause_RetryBtn", "RESTART"},
                            {"PausePage_HomeBtn", "HOME"},
                            {"Pause_MoregamesBtn", "MORE GAMES"}};
  float y = 100;
  for (auto& [name, text] : names) {
    engine::Button& b =
        reportingButton(e, p, hud, name, {kCenter, {0, y}, {360, 80}}, "button", text);
    if (name == std::string("Pause_CloseBtn")) confirmsWithEnter(b);
    y -= 100;
  }
  // The buttons grow together and the title drops in, all before the game stops 0.5 s after
  // the pause (the entrance would freeze half-way otherwise).
  entrance<Pause_TweenUI>(
      p, {"Title"}, {"Pause_CloseBtn", "Pause_RetryBtn", "PausePage_HomeBtn", "Pause_MoregamesBtn"},
      {}, {}, {});
}

void confetti(Engine& e, GameObject* rig) {
  // In front of the driving camera, so it rains into view.
  GameObject* camera = rig ? rig->child(0) : nullptr;
  // With no rig the parent is null, so the confetti is still built but is not attached to a
  // camera.
  GameObject& holder = e.createObject("Confetti", camera);
  holder.transform().setLocalPosition({0, 1, 8});
  auto& effect = holder.addComponent<EnableConfetti>();
  // Two bursts, left and right of the view's middle. Each starts 4 above the camera's own height
  // in its local space (1 from the holder, 3 from the burst) and falls from there.
  for (float x : {-3.0f, 3.0f}) {
    GameObject& burst = e.createObject("ConfettiBurst", &holder);
    burst.transform().setLocalPosition({x, 3, 0});
    auto& p = burst.addComponent<engine::ParticleEmitter>();
    p.kind = engine::ParticleEmitter::Kind::Confetti;
    p.area = {4, 0.5f, 2};
    p.velocity = {0, -1.5f, 0};
    p.gravity = 2;
    p.size = 0.12f;
    effect.particles.emplace_back(&burst);
  }
}

}  // namespace

IngameUIHandler& buildIngameUi(Engine& e, GameObject* kavoCamera) {
  // A missing rig is logged but doesn't stop the build: the camera fields stay empty and
  // confetti() accepts null.
  if (!kavoCamera) kavoCamera = e.find("KavoCamera");
  if (!kavoCamera) e.log().error("ingame UI: no camera rig \"KavoCamera\"; no snow, no far clip");

  GameObject& canvas = e.createObject("IngameCanvas");
  // Lower than the 10 of the GameConfigs canvas, so the loading and ad-loading pages there cover
  // the HUD.
  canvas.addComponent<engine::Canvas>().sortingOrder = 1;
  auto& hud = canvas.addComponent<IngameUIHandler>();
  hud.kavoCamera = kavoCamera;
  // Also set here: the bootstrap's snow step may run before the HUD finds it by name.
  hud.myCamera = kavoCamera;

  GameObject& horn = e.createObject("Horn", &canvas);
  auto& hornSound = horn.addComponent<engine::AudioSource>();
  hornSound.clip = "horn";
  hud.hornSound = hornSound;

  // Drawing order: later pages cover earlier ones.
  playArea(e, canvas, hud);
  drivingControls(e, canvas, hud);
  hud.preLcObj = caption(e, canvas, "PreLevelComplete", PageType::prelc, true,
                         {"Well Done!", "Delivered!", "Great Driving!", "Excellent!"});
  hud.preLfObj = caption(e, canvas, "PreLevelFail", PageType::prelf, false,
                         {"Mission Failed!", "Cargo Lost!", "Try Again!"});
  missionBriefing(e, canvas, hud);
  reviveOffer(e, canvas, hud);
  // Has to run before buildMoreGamesPanels below, which is handed the levelCompleteObj that this
  // call fills in.
  levelCompletePage(e, canvas, hud);
  levelFailPage(e, canvas, hud);
  pausePage(e, canvas, hud);
  // The cross-promotion of the driving scene: the level-complete ad beside its page.
  buildMoreGamesPanels(e, canvas, hud.levelCompleteObj.get());
  buildPromptPopups(e, canvas);
  // Added after the pages, so that a toast is drawn over whichever of them is open.
  toastBox(e, canvas);
  confetti(e, kavoCamera);
  return hud;
}

void buildLevelNotLoadedUi(Engine& e) {
  GameObject& canvas = e.createObject("IngameCanvas");
  canvas.addComponent<engine::Canvas>().sortingOrder = 1;
  GameObject& modal = page(e, canvas, "LevelNotLoaded", palette::kDim, true);
  auto& handler = modal.addComponent<LevelNotLoaded>();
  GameObject& p = panel(e, modal, {760, 420}, "LEVEL NOT LOADED");
  label(e, p, "Message", {kCenter, {0, 50}, {680, 50}}, "This level could not be loaded.", 32);
  label(e, p, "Hint", {kCenter, {0, 0}, {680, 50}}, "Pick another one from the menu.", 32);
  reportingButton(e, p, handler, "HomeBtn", {kBottom, {0, 80}, {120, 120}}, "home");
}

}  // namespace scenes
