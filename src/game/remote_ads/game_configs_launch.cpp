// The configuration scene's part of a launch: the loading caption, the session check and the
// hand-over to the menu scene.
#include "game/progress/static_variables.h"
#include "game/remote_ads/game_configs.h"

#include "game/remote_ads/ads_manager.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"

namespace {
constexpr float kCaptionStart = 0.35f;
constexpr float kCaptionStep = 0.5f;
constexpr float kSessionCheckDelay = 2.0f;
constexpr const char* kCaptions[] = {"Loading", "Loading.", "Loading..", "Loading..."};
}  // namespace

void GameConfigs::start() {
  // The category document's address is needed by the reader whether or not this run passes
  // through the launch flow.
  if (runsLaunch) startRoutine(Loading(kCaptionStart));
  GetCommonMenuAdUrlLink();
  if (runsLaunch) invoke(&GameConfigs::ShowUserAgreement, kSessionCheckDelay);
}

void GameConfigs::AgreementAccepted() {
  if (AdsManager* adapter = AdsManager::Instance()) adapter->ConsentGiven();
}

engine::Routine GameConfigs::Loading(float waittime) {
  // One routine looping rather than one started per cycle: the same captions at the same times,
  // without a new routine every two seconds for the rest of the run.
  co_await engine::seconds(waittime);
  for (;;) {
    for (const char* caption : kCaptions) {
      if (engine::Text* text = loadingText.get()) text->text = caption;
      co_await engine::seconds(kCaptionStep);
    }
  }
}

void GameConfigs::ShowUserAgreement() {
  const int sessions = StaticVariables::SessionCount();
  if (sessions != 0) {
    StaticVariables::SessionCount(
        StaticVariables::addSaturated(sessions, 1));  // a count at its top stays there
    startRoutine(LoadNextScene(timeToLoadNextScene));
    return;
  }
  if (engine::GameObject* agreement = userAgreement.get()) {
    agreement->setActive(true);
    refs::setActive(loadingPage, false);
    return;
  }
  engine().log().error("GameConfigs: no user agreement in the scene; the first launch goes on");
  AgreementAccepted();
  StaticVariables::SessionCount(1);
  LoadNextLevelNow();
}

engine::Routine GameConfigs::LoadNextScene(float waittime) {
  co_await engine::seconds(waittime);
  engine().scenes().load(nextSceneToLoad);
}

void GameConfigs::LoadNextLevelNow() {
  startRoutine(LoadNextScene(timeToLoadNextScene));
}
