#include "game/level/ingame_ui_handler.h"

#include <cmath>
#include <cstdio>

#include "game/level/fail_reason.h"
#include "game/level/game_controller.h"
#include "game/level/truck_recovery.h"
#include "game/progress/sound_setting.h"
#include "game/progress/static_variables.h"
#include "game/remote_ads/game_configs.h"
#include "game/ui/popup_entrance.h"
#include "game/ui/small_behaviours.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"
#include "platform/tween/tween.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/on_screen_controls.h"

namespace {

constexpr float kCaptionSeconds = 5;    // pre-complete and time-up captions
constexpr float kStopTimeDelay = 0.5f;  // the pause page's panel settles before time stops
constexpr float kReviveSeconds = 30;

// Nearest integer, halves to the even neighbour (so 2.5 gives 2 and 3.5 gives 4).
int roundHalfEven(float v) {
  const float r = std::round(v);
  if (std::fabs(v - std::trunc(v)) == 0.5f) return static_cast<int>(2 * std::round(v / 2));
  return static_cast<int>(r);
}

// At least two digits.
std::string twoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

std::string IngameUIHandler::FormatTime(float seconds) {
  // Clamp first: a countdown far out of range must not overflow the int conversions, and the
  // last frame of a countdown, a hair below zero, shows 00:00 rather than the minute below it.
  seconds = std::fmax(std::fmin(seconds, 1e8f), 0.0f);
  int minutes = static_cast<int>(std::floor(seconds / 60));
  int rest = roundHalfEven(std::fmod(seconds, 60.0f));
  if (rest == 60) {
    rest = 0;
    ++minutes;
  }
  return twoDigits(minutes) + ":" + twoDigits(rest);
}

void IngameUIHandler::onCreated() {
  instance = this;
}

void IngameUIHandler::start() {
  EnableMissionObj();
  // The builder may have set it already; a scene without the name keeps that value.
  if (engine::GameObject* camera = engine().find("KavoCamera")) myCamera = camera;
  vehicle::drivingControls(engine()).setMode(StaticVariables::GameControls() == 1
                                                 ? vehicle::ControlMode::TouchButtons
                                                 : vehicle::ControlMode::SteeringWheel);
}

void IngameUIHandler::ShowTime(float seconds) {
  if (engine::Text* text = levelTimerText.get()) text->text = FormatTime(seconds);
}

void IngameUIHandler::update() {
  if (isStartTimer) {
    totalTime -= engine().time().deltaTime();
    ShowTime(totalTime);
    if (totalTime <= 0) {
      isTimeUp = true;
      ShowPreLfobj();
    }
  }
  if (devKeys && engine().input().getKeyDown("Space") && !hasOutcome()) LoadLevelComplete();
  drivingKeys();
}

// Escape or P pauses while driving and resumes on the pause page; C changes the chase view.
void IngameUIHandler::drivingKeys() {
  const engine::Input& in = engine().input();
  const bool pauseKey = in.getKeyDown("Escape") || in.getKeyDown("P");
  const bool paused = pauseObj && pauseObj->activeSelf();
  // A fail on its way (the zone's caption leaves the countdown and the HUD running) is no time
  // to open the pause page over it.
  const bool driving = isStartTimer && playareaUI && playareaUI->activeSelf() &&
                       !(preLfObj && preLfObj->activeSelf());
  if (pauseKey && paused)
    OnButtonClick("Pause_CloseBtn");
  else if (pauseKey && driving)
    OnButtonClick("PauseBtn");
  if (driving && !paused && in.getKeyDown("C")) {
    engine::GameObject* rig = kavoCamera.get();
    if (auto* camera = rig ? rig->getComponent<vehicle::DrivingCamera>() : nullptr)
      camera->nextView();
  }
}

bool IngameUIHandler::hasOutcome() const {
  for (const auto* page : {&preLcObj, &preLfObj, &levelCompleteObj, &levelFailObj, &skipLevelObj})
    if (const engine::GameObject* o = page->get(); o && o->activeSelf()) return true;
  return false;
}

// --- The truck and the level's ambient sound -------------------------------------------------

engine::GameObject* IngameUIHandler::truck() const {
  GameController* game = GameController::instance.get();
  return game ? game->playerVehicle.get() : nullptr;
}

void IngameUIHandler::setTruckShown(bool shown) const {
  if (engine::GameObject* t = truck()) t->setActive(shown);
}

void IngameUIHandler::setAmbientSound(bool on) const {
  GameController* game = GameController::instance.get();
  engine::GameObject* theme = game ? game->myTheme.get() : nullptr;
  refs::setEnabled(theme ? theme->getComponent<engine::AudioSource>() : nullptr, on);
}

// --- Level complete --------------------------------------------------------------------------

void IngameUIHandler::LoadLevelComplete() {
  ShowPreLcobj();
  invoke(&IngameUIHandler::LoadLC_Page, kCaptionSeconds);
}

void IngameUIHandler::ShowPreLcobj() {
  // One caption at a time: the latest outcome's stands where the earlier one stood.
  refs::setActive(preLfObj, false);
  refs::setActive(preLcObj, true);
  isStartTimer = false;
  refs::setActive(playareaUI, false);
  hold_.hold(truck());
  if (EnableConfetti* confetti = EnableConfetti::instance.get())
    confetti->EnableConfettiParticles();
}

// The step every outcome page opens with: the clock stops, the caption goes, and the truck and
// the level's ambient sound are switched off.
void IngameUIHandler::endAttempt(const engine::Ref<engine::GameObject>& caption) {
  isStartTimer = false;
  refs::setActive(caption, false);
  setTruckShown(false);
  setAmbientSound(false);
}

void IngameUIHandler::LoadLC_Page() {
  endAttempt(preLcObj);
  refs::setActive(levelCompleteObj, true);
}

// --- Time-up, revive offer, level fail -------------------------------------------------------

void IngameUIHandler::ShowPreLfobj() {
  if (isTimeUp) NoteFailReason(fail_reason::kTimeUp);
  refs::setActive(preLcObj, false);
  refs::setActive(preLfObj, true);
  isStartTimer = false;
  refs::setActive(playareaUI, false);
  if (!isTimeUp) return;
  ++lfCount;
  if (lfCount > 1)
    invoke(&IngameUIHandler::ShowSkipLevelObj, kCaptionSeconds);
  else
    invoke(&IngameUIHandler::LoadLevelFail, kCaptionSeconds);
}

void IngameUIHandler::ShowSkipLevelObj() {
  endAttempt(preLfObj);
  engine::GameObject* offer = skipLevelObj.get();
  if (!offer) {
    engine().log().error("IngameUIHandler: no revive offer in the scene");
    return;
  }
  offer->setActive(true);
  engine::GameObject* panel = offer->child(0);
  if (!panel) {
    engine().log().error("IngameUIHandler: the revive offer has no panel (child 0) to scale in");
    return;
  }
  ui::popupEntrance(*panel);
}

void IngameUIHandler::SkipLevelSuccessCallback() {
  refs::setActive(skipLevelObj, false);
  failReason.clear();  // the attempt goes on: a later fail names its own reason
  totalTime = kReviveSeconds;
  setTruckShown(true);
  // The extra time is for driving on: a truck that stood off the road starts again on it.
  if (engine::GameObject* t = truck())
    if (auto* recovery = t->getComponent<TruckRecovery>(); recovery && recovery->offRoad())
      recovery->resetToRoad();
  setAmbientSound(true);
  refs::setActive(playareaUI, true);
  isStartTimer = true;
  lfCount = 0;
}

void IngameUIHandler::SkipLevel_CloseBtnClicked() {
  refs::setActive(skipLevelObj, false);
  LoadLevelFail();
  lfCount = 0;
}

void IngameUIHandler::LoadLevelFail() {
  endAttempt(preLfObj);
  refs::setActive(levelFailObj, true);
}

void IngameUIHandler::NoteFailReason(std::string_view reason) {
  if (failReason.empty()) failReason = reason;
}

void IngameUIHandler::ShowFailCaption(std::string_view reason) {
  NoteFailReason(reason);
  refs::setActive(preLcObj, false);
  refs::setActive(preLfObj, true);
}

void IngameUIHandler::ShowFailPage(std::string_view reason) {
  NoteFailReason(reason);
  refs::setActive(levelFailObj, true);
}

engine::Routine IngameUIHandler::FailRoute(const engine::Behaviour& by, std::string reason,
                                           float wait, float pageAfter) {
  co_await engine::seconds(wait);
  IngameUIHandler* hud = instance.get();
  if (!hud) {
    // The routine ends with `by`'s object, so `by` is alive while it runs.
    by.engine().log().error(
        {by.gameObject().name(), ": no IngameUIHandler to show the level fail"});
    co_return;
  }
  hud->ShowFailCaption(reason);
  co_await engine::seconds(pageAfter);
  // The scene may have changed meanwhile: only a live HUD shows the page.
  if ((hud = instance.get())) hud->ShowFailPage(reason);
}

// --- Briefing, pause, buttons ----------------------------------------------------------------

void IngameUIHandler::EnableMissionObj() {
  refs::setActive(missionsObj, true);
}

void IngameUIHandler::LoadMissionObj() {
  refs::setActive(missionsObj, true);
}

void IngameUIHandler::LoadPausePage() {
  refs::setActive(playareaUI, false);
  hold_.hold(truck());
  refs::setActive(pauseObj, true);
  engine().setListenerVolume(0);
  setAmbientSound(false);
  invoke(&IngameUIHandler::StopTime, kStopTimeDelay);
}

void IngameUIHandler::StopTime() {
  engine().time().setTimeScale(0);
}

// Every way off the pause page restores normal speed and the volume the sound setting calls
// for (silence stays silence), and a stop that has not fired yet must not freeze the game
// afterwards.
void IngameUIHandler::resumeFromPause() {
  cancelInvoke(&IngameUIHandler::StopTime);
  engine().time().setTimeScale(1);
  engine().setListenerVolume(storedSoundVolume());
}

void IngameUIHandler::OnButtonClick(std::string btnName) {
  if (btnName == "PauseBtn") {
    LoadPausePage();
  } else if (btnName == "PausePage_HomeBtn") {
    engine().scenes().load("MainMenu");
    resumeFromPause();
  } else if (btnName == "Pause_MoregamesBtn") {
    engine().log().error("Show moregames here");
    if (GameConfigs* configs = GameConfigs::instance.get()) configs->ShowMoreGames();
  } else if (btnName == "Pause_RetryBtn") {
    resumeFromPause();
    engine().scenes().load("InGame");
  } else if (btnName == "Pause_CloseBtn") {
    refs::setActive(playareaUI, true);
    hold_.release();
    setAmbientSound(true);
    refs::setActive(pauseObj, false);
    resumeFromPause();
  } else if (btnName == "HornSound") {
    if (engine::AudioSource* horn = hornSound.get(); horn && !horn->isPlaying()) horn->play();
  }
}

void IngameUIHandler::ChangeControlsBtnClicked() {
  ++num;
  const bool touch = num % 2 == 1;
  vehicle::drivingControls(engine()).setMode(touch ? vehicle::ControlMode::TouchButtons
                                                   : vehicle::ControlMode::SteeringWheel);
  StaticVariables::GameControls(touch ? 1 : 0);
}
