// The flow of one attempt in the driving scene: the mission briefing, the countdown, the pause
// page, the control-mode toggle, and the way to an outcome (pre-complete caption then the
// level-complete page; pre-fail caption then the level-fail page or, after a repeated time-up, the
// revive offer).
//
// The outcome requests are not exclusive: a later request acts even while another outcome is under
// way, so a finish reached just after a time-up shows both pages in turn.
#pragma once

#include <string>
#include <string_view>

#include "game/level/motion_hold.h"
#include "game/progress/static_variables.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

class IngameUIHandler : public engine::Behaviour {
  ENGINE_COMPONENT(IngameUIHandler)
 public:
  static inline engine::Ref<IngameUIHandler> instance;

  engine::Ref<engine::GameObject> playareaUI;
  engine::Ref<engine::GameObject> levelCompleteObj;
  engine::Ref<engine::GameObject> levelFailObj;
  engine::Ref<engine::GameObject> pauseObj;
  engine::Ref<engine::GameObject> missionsObj;
  engine::Ref<engine::GameObject> preLcObj;
  engine::Ref<engine::GameObject> preLfObj;
  engine::Ref<engine::GameObject> kavoCanvas;    // on-screen driving controls
  engine::Ref<engine::GameObject> skipLevelObj;  // revive offer; child 0 scales in
  engine::Ref<engine::GameObject> kavoCamera;    // the camera rig
  engine::Ref<engine::AudioSource> hornSound;
  bool isStartTimer = false;
  float totalTime = 0;
  engine::Ref<engine::Text> levelTimerText;
  // Time-ups since the revive offer was last answered; kept across the attempts of one run.
  static inline int& lfCount = StaticVariables::session.lfCount;
  engine::Ref<engine::GameObject> myCamera;  // the object named "KavoCamera"
  bool isTimeUp = false;
  // Why this attempt failed (fail_reason.h), as the pre-fail caption and the level-fail page
  // name it: the first fail of the attempt sets it; empty until then and again after a revive.
  std::string failReason;
  int num = 0;  // presses of the control-mode toggle in this attempt
  // The tester's shortcut (--dev-keys): Space completes the level while no outcome is under way.
  // Off for players, for whom Space is the handbrake.
  bool devKeys = false;
  ENGINE_REFS(playareaUI, levelCompleteObj, levelFailObj, pauseObj, missionsObj, preLcObj, preLfObj,
              kavoCanvas, skipLevelObj, kavoCamera, hornSound, levelTimerText, myCamera)

  void LoadLevelComplete();
  void LoadLC_Page();
  void ShowPreLcobj();
  void ShowPreLfobj();
  void LoadLevelFail();
  // The fail routes' steps, each naming its reason (kept only when the attempt has none yet):
  // records the reason; shows the pre-fail caption; shows the level-fail page. None of them
  // stops the countdown or hides the truck.
  void NoteFailReason(std::string_view reason);
  void ShowFailCaption(std::string_view reason);
  void ShowFailPage(std::string_view reason);
  // The route of a fail zone, the rock check and the world's edge, run by the behaviour `by`
  // that fails (by.startRoutine(FailRoute(by, ...))): after `wait` the live HUD's caption naming
  // `reason`, `pageAfter` seconds later its level-fail page; the countdown keeps running and the
  // truck stays where it is. Without a HUD it says so in the log and ends.
  static engine::Routine FailRoute(const engine::Behaviour& by, std::string reason, float wait,
                                   float pageAfter);
  void ShowSkipLevelObj();
  void SkipLevelSuccessCallback();
  void SkipLevel_CloseBtnClicked();
  void LoadPausePage();
  void StopTime();
  void EnableMissionObj();
  void LoadMissionObj();
  void OnButtonClick(std::string btnName);
  void ChangeControlsBtnClicked();

  // The countdown's display: whole minutes and the rounded rest, "MM:SS"; never below 00:00.
  static std::string FormatTime(float seconds);
  // Puts `seconds` on the level's clock, as FormatTime shows it.
  void ShowTime(float seconds);
  // The attempt has an outcome on screen or on its way: a caption, an outcome page or the revive
  // offer.
  bool hasOutcome() const;

 protected:
  void onCreated() override;
  void start() override;
  void update() override;

 private:
  engine::GameObject* truck() const;
  void setAmbientSound(bool on) const;
  void setTruckShown(bool shown) const;
  void resumeFromPause();
  void drivingKeys();
  engine::Routine captionThenPage(std::string reason, float pageAfter);
  void endAttempt(const engine::Ref<engine::GameObject>& caption);

  // The truck and its load while the pause page or the finish caption holds them.
  MotionHold hold_;
};
