/*
 * Drives the in-level HUD through whole attempts: the briefing, the countdown, the time-up
 * caption, and then the fail page or the revive offer. Other tests cover pausing, the controls
 * toggle, the Space shortcut and the horn. An attempt needs start(), a frame and acceptBriefing()
 * in that order, because the countdown stands still until the briefing is accepted.
 * IngameUIHandler::lfCount is static and outlives a scene reload, which is how one attempt's
 * failure affects the next. Most waits are checked just before and just after they are due, so a
 * changed delay in the HUD breaks these tests.
 */
#include "game/level/ingame_ui_handler.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "game/level/game_controller.h"
#include "game/level/mission_popup.h"
#include "game/progress/static_variables.h"
#include "game/remote_ads/rewarded_ads.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/on_screen_controls.h"
#include "support/level_scene.h"

namespace {

using engine::GameObject;

TEST(IngameUIHandlerTest, CountdownDisplay) {
  struct Case {
    float seconds;
    const char* shown;
  };
  // Seconds are rounded to a whole number before the split into minutes, so 59.6 becomes 60 and
  // shows 01:00, not 00:60. Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and
  // 0.5 gives 0. Negative times show 00:00.
  for (const Case c :
       {Case{65.2f, "01:05"}, Case{59.6f, "01:00"}, Case{9.4f, "00:09"}, Case{119.6f, "02:00"},
        Case{30, "00:30"}, Case{0.5f, "00:00"}, Case{2.5f, "00:02"}, Case{3.5f, "00:04"},
        Case{600, "10:00"}, Case{-0.01f, "00:00"}, Case{-75, "00:00"}})
    EXPECT_EQ(IngameUIHandler::FormatTime(c.seconds), c.shown) << c.seconds;
}

TEST(IngameUIHandlerTest, BriefingShowsTheLevelAndTheCountdownWaitsForOk) {
  struct Case {
    float levelTime;
    const char* shown;
  };
  // The briefing prints the time without padding: 90 has no decimals and 45.25 keeps both of its
  // own.
  for (const Case c : {Case{90, "90 SEC"}, Case{90.5f, "90.5 SEC"}, Case{45.25f, "45.25 SEC"}}) {
    test::LevelSceneOptions o;
    o.level = [&](LevelDetails& d, int, int) {
      d.levelTime = c.levelTime;
      d.levelReward = 350;
    };
    test::LevelScene scene(o);
    scene.start();
    scene.frames(1);
    EXPECT_TRUE(scene.active("IngameCanvas/MissionPopup"));
    EXPECT_EQ(scene.text("IngameCanvas/MissionPopup/Panel/TimerText"), c.shown);
    EXPECT_EQ(scene.text("IngameCanvas/MissionPopup/Panel/RewardText"), "350");
    EXPECT_FALSE(scene.active("IngameCanvas/KavoCanvas"));
    // Three seconds without an answer: totalTime stays 0 because the level's time is only taken
    // over when the briefing is accepted.
    scene.run(3);
    EXPECT_FALSE(scene.hud().isStartTimer);
    EXPECT_EQ(scene.hud().totalTime, 0);

    scene.acceptBriefing();
    EXPECT_FALSE(scene.active("IngameCanvas/MissionPopup"));
    EXPECT_TRUE(scene.active("IngameCanvas/KavoCanvas"));
    EXPECT_EQ(scene.hud().totalTime, c.levelTime);
    scene.run(1);
    EXPECT_NEAR(scene.hud().totalTime, c.levelTime - 1, 1e-3f);
    // The label is compared with the current totalTime, so it has to be refreshed in the same
    // frame as the countdown.
    EXPECT_EQ(scene.hud().levelTimerText->text, IngameUIHandler::FormatTime(scene.hud().totalTime));
  }
}

struct TimeUp : ::testing::Test {
  test::LevelScene scene{options()};
  // Static because the scene member's initializer calls it while the fixture is still being
  // constructed.
  static test::LevelSceneOptions options() {
    test::LevelSceneOptions o;
    o.level = [](LevelDetails& d, int, int) { d.levelTime = 2; };
    return o;
  }
  bool shown(const char* page) { return scene.active(std::string("IngameCanvas/") + page); }
  // A new attempt: the scene loads again, the briefing is accepted, the clock runs out.
  void attemptUntilTimeUp(bool reload) {
    if (reload) {
      scene.engine.scenes().load("InGame");
      scene.frames(1);
    } else {
      scene.start();
    }
    scene.frames(1);
    scene.acceptBriefing();
    // The level lasts two seconds, so this stops about 0.05 seconds after the time ran out. The
    // waits measured by the callers start from there.
    scene.run(2.05f);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(scene.hud().isTimeUp);
    ASSERT_TRUE(shown("PreLevelFail"));
  }
  std::string caption() { return scene.text("IngameCanvas/PreLevelFail/Caption"); }
};

// lfCount decides what follows the caption: at 1 the fail page comes, at 2 the revive offer.
// Taking the revive sets it back to 0, so the next time-up counts as a first one again.
TEST_F(TimeUp, FirstTimeUpFailsPlainlyTheNextOffersTheRevive) {
  attemptUntilTimeUp(false);
  EXPECT_EQ(caption(), "Time Up...");
  EXPECT_EQ(IngameUIHandler::lfCount, 1);
  EXPECT_FALSE(shown("PlayAreaUI"));
  EXPECT_TRUE(scene.truck()->activeSelf()) << "not hidden before the page";
  // With the 0.05 seconds already spent in the helper this is 4.95 seconds after time up, and the
  // next run reaches 5.15: the page is due at five.
  scene.run(4.9f);
  EXPECT_FALSE(shown("LevelFail"));
  scene.run(0.2f);
  EXPECT_TRUE(shown("LevelFail"));
  EXPECT_FALSE(shown("PreLevelFail"));
  EXPECT_FALSE(shown("SkipLevelObj"));
  EXPECT_FALSE(scene.truck()->activeSelf());

  attemptUntilTimeUp(true);
  EXPECT_EQ(IngameUIHandler::lfCount, 2);
  scene.run(4.9f);
  EXPECT_FALSE(shown("SkipLevelObj"));
  // Goes frame by frame to stop on the very frame the offer appears. A longer run would already
  // find the panel partly scaled up.
  while (!shown("SkipLevelObj"))
    scene.frames(1);
  GameObject& panel = *scene.engine.find("IngameCanvas/SkipLevelObj/Panel");
  EXPECT_EQ(panel.transform().localScale(), (engine::Vec3{0, 0, 1})) << "scales in from zero";
  EXPECT_FALSE(shown("LevelFail"));
  EXPECT_FALSE(scene.truck()->activeSelf());
  scene.run(0.4f);
  EXPECT_EQ(panel.transform().localScale(), engine::Vec3::one());

  // Without an ad service the video never plays: the offer stays open.
  scene.click("IngameCanvas/SkipLevelObj/Panel/ReviveVideoBtn");
  scene.run(3);
  EXPECT_TRUE(shown("SkipLevelObj"));
  EXPECT_TRUE(scene.engine.log().contains("rewardedAds Btn Clicked"));

  // The video's reward: 30 more seconds from where the truck stood.
  const engine::Vec3 stood = scene.truck()->transform().position();
  // The button pressed above has to have asked for the revive before the reward callback is called
  // by hand in place of an ad service.
  ASSERT_EQ(RewardedAds::instance->rewardtype, RewardedAds::RewardType::revive);
  RewardedAds::instance->VideoCompleteSuccessEvent();
  EXPECT_FALSE(shown("SkipLevelObj"));
  EXPECT_TRUE(shown("PlayAreaUI"));
  EXPECT_TRUE(scene.truck()->activeSelf());
  EXPECT_EQ(scene.truck()->transform().position(), stood);
  EXPECT_TRUE(scene.game().myTheme->getComponent<engine::AudioSource>()->enabled());
  EXPECT_EQ(IngameUIHandler::lfCount, 0);
  // The reward itself leaves isTimeUp set; the label and isStartTimer are checked one frame later.
  // The fraction of a second lost in that frame is rounded away, so 00:30 still shows.
  EXPECT_TRUE(scene.hud().isTimeUp);
  scene.frames(1);
  EXPECT_EQ(scene.hud().levelTimerText->text, "00:30");
  EXPECT_TRUE(scene.hud().isStartTimer);

  // The count started again: running out once more fails plainly.
  scene.run(30.1f);
  EXPECT_EQ(IngameUIHandler::lfCount, 1);
  scene.run(5.1f);
  EXPECT_TRUE(shown("LevelFail"));
  EXPECT_FALSE(shown("SkipLevelObj"));
}

// lfCount goes 1, 2, then 0 on closing and 1 on the third attempt, which therefore ends on the
// plain fail page.
TEST_F(TimeUp, ClosingTheOfferFailsAndStartsTheCountAgain) {
  attemptUntilTimeUp(false);
  // Lets the first attempt reach its fail page before the scene is loaded again.
  scene.run(5.1f);
  attemptUntilTimeUp(true);
  scene.run(5.1f);
  ASSERT_TRUE(shown("SkipLevelObj"));
  scene.click("IngameCanvas/SkipLevelObj/Panel/Revive_CloseBtn");
  EXPECT_FALSE(shown("SkipLevelObj"));
  EXPECT_TRUE(shown("LevelFail"));
  EXPECT_EQ(IngameUIHandler::lfCount, 0);
  attemptUntilTimeUp(true);
  scene.run(5.1f);
  EXPECT_TRUE(shown("LevelFail"));
  EXPECT_FALSE(shown("SkipLevelObj"));
}

// The completion starts one second into the caption and neither wait cancels the other. The fail
// page is looked for about 5.15 seconds after time up, and the complete page 5.1 seconds after the
// LoadLevelComplete call.
TEST_F(TimeUp, AFinishDuringTheTimeUpCaptionShowsBothOutcomes) {
  attemptUntilTimeUp(false);
  scene.run(1);
  scene.hud().LoadLevelComplete();
  scene.run(4.1f);
  EXPECT_TRUE(shown("LevelFail"));
  scene.run(1);
  EXPECT_TRUE(shown("LevelComplete"));
}

struct Paused : ::testing::Test {
  test::LevelScene scene{options()};
  static test::LevelSceneOptions options() {
    test::LevelSceneOptions o;
    o.traffic = true;  // the truck's 5 s sphere switch-on is one of the waits to freeze
    return o;
  }
  // Leaves the attempt one second into its countdown, at about 89 of 90 seconds, which the frozen
  // time checked below relies on.
  void SetUp() override {
    scene.start();
    scene.frames(1);
    scene.acceptBriefing();
    scene.run(1);
  }
  bool shown(const char* page) { return scene.active(std::string("IngameCanvas/") + page); }
  float timeScale() { return scene.engine.time().timeScale(); }
  engine::RigidBody& body() { return *scene.truck()->getComponent<engine::RigidBody>(); }
  engine::AudioSource& ambient() {
    return *scene.game().myTheme->getComponent<engine::AudioSource>();
  }
};

TEST_F(Paused, HalfASecondAfterPausingEveryWaitFreezes) {
  scene.click("IngameCanvas/PlayAreaUI/PauseBtn");
  EXPECT_TRUE(shown("PausePage"));
  EXPECT_FALSE(shown("PlayAreaUI"));
  // The truck, the volume and the ambient sound stop at the press itself; only the time scale
  // follows half a second later.
  EXPECT_TRUE(body().isKinematic());
  EXPECT_EQ(scene.engine.listenerVolume(), 0);
  EXPECT_FALSE(ambient().enabled());
  scene.run(0.45f);
  EXPECT_EQ(timeScale(), 1) << "the countdown runs until the time scale is 0";
  scene.run(0.1f);
  EXPECT_EQ(timeScale(), 0);
  const float frozen = scene.hud().totalTime;
  // One second from SetUp and the half second before the stop are gone from the 90, which leaves
  // 88.5.
  EXPECT_NEAR(frozen, 90 - 1.5f, 0.05f);
  scene.run(10);
  // Exact equality is meant: at time scale 0 not even a rounding step may come off the countdown.
  EXPECT_EQ(scene.hud().totalTime, frozen);
  EXPECT_FALSE(scene.truck()->findChild("ProximitySphere")->activeSelf())
      << "the sphere's delayed switch-on is frozen too";

  scene.click("IngameCanvas/PausePage/Panel/Pause_CloseBtn");
  EXPECT_EQ(timeScale(), 1);
  // About 1.5 of the sphere's five seconds had passed before the freeze, so 3.6 more bring it to
  // 5.1. Had the ten paused seconds counted, the sphere would have been on already.
  scene.run(3.6f);
  EXPECT_TRUE(scene.truck()->findChild("ProximitySphere")->activeSelf());
}

// Each button is pressed once after the time scale has reached 0 and once 0.2 seconds into the
// pause, while the stop is still pending. In the early case the exit has to cancel that stop, or
// the time scale would drop to 0 in the resumed or newly loaded scene.
TEST_F(Paused, EveryWayOutRestoresTimeScaleAndVolume) {
  struct Case {
    const char* button;
    float after;  // seconds from the pause to the press
    const char* scene;
  };
  for (const Case c :
       {Case{"Pause_CloseBtn", 1, "InGame"}, Case{"Pause_CloseBtn", 0.2f, "InGame"},
        Case{"PausePage_HomeBtn", 1, "MainMenu"}, Case{"PausePage_HomeBtn", 0.2f, "MainMenu"},
        Case{"Pause_RetryBtn", 1, "InGame"}, Case{"Pause_RetryBtn", 0.2f, "InGame"}}) {
    // Each case starts from a fresh load, so nothing left by the previous exit, such as the main
    // menu scene, carries over.
    scene.engine.scenes().load("InGame");
    scene.frames(2);
    scene.acceptBriefing();
    // The Ref turns false once its HUD is destroyed. Retry needs this check because it loads
    // InGame again, so the scene name alone cannot tell a reload from no reaction.
    const engine::Ref<IngameUIHandler> before = &scene.hud();
    scene.click("IngameCanvas/PlayAreaUI/PauseBtn");
    scene.run(c.after);
    scene.click(std::string("IngameCanvas/PausePage/Panel/") + c.button);
    EXPECT_EQ(timeScale(), 1) << c.button << " after " << c.after;
    EXPECT_EQ(scene.engine.listenerVolume(), 1) << c.button;
    // Runs past the half-second mark, where a stop that was not cancelled would take effect.
    scene.run(1);
    EXPECT_EQ(timeScale(), 1) << c.button << ": no stop left scheduled";
    EXPECT_EQ(scene.engine.scenes().activeName(), c.scene) << c.button;
    if (std::string(c.button) == "Pause_RetryBtn") {
      EXPECT_FALSE(before) << "loaded anew";
    }
    if (std::string(c.button) == "Pause_CloseBtn") {
      EXPECT_FALSE(shown("PausePage"));
      EXPECT_TRUE(shown("PlayAreaUI"));
      EXPECT_FALSE(body().isKinematic());
      EXPECT_TRUE(ambient().enabled());
      EXPECT_TRUE(scene.hud().isStartTimer);
    }
  }
}

TEST_F(Paused, UnknownButtonNamesDoNothing) {
  // Names have to match in full, including case: pausebtn differs only in its capitals,
  // Pause_Close lacks its ending and RetryBtn its prefix. The handler is called directly, without
  // a button object.
  for (const char* name : {"", "pausebtn", "Pause_Close", "RetryBtn"})
    scene.hud().OnButtonClick(name);
  // Longer than the half-second delay, so a pause started by mistake would show in the time scale
  // as well.
  scene.run(1);
  EXPECT_FALSE(shown("PausePage"));
  EXPECT_TRUE(shown("PlayAreaUI"));
  EXPECT_EQ(timeScale(), 1);
  EXPECT_EQ(scene.engine.scenes().activeName(), "InGame");
}

TEST(IngameUIHandlerTest, ControlModeToggleFollowsThePressCount) {
  using vehicle::ControlMode;
  struct Case {
    int stored;
    ControlMode atStart;
  };
  for (const Case c : {Case{0, ControlMode::SteeringWheel}, Case{1, ControlMode::TouchButtons}}) {
    test::LevelScene scene;
    // Stored before start() because the mode is read from it as the attempt begins: 0 is the
    // wheel, 1 the touch buttons.
    StaticVariables::GameControls(c.stored);
    scene.start();
    scene.frames(1);
    auto& controls = vehicle::drivingControls(scene.engine);
    EXPECT_EQ(controls.mode(), c.atStart);
    // Odd presses select touch buttons, even ones the wheel, whatever the attempt started in.
    for (int press = 1; press <= 4; ++press) {
      scene.click("IngameCanvas/PlayAreaUI/ChangeControlsBtn");
      // The presses are counted from zero in each scene, without regard to the stored mode. With 1
      // stored, the first press selects touch buttons again and the mode only changes at the
      // second.
      const bool touch = press % 2 == 1;
      EXPECT_EQ(controls.mode(), touch ? ControlMode::TouchButtons : ControlMode::SteeringWheel);
      EXPECT_EQ(StaticVariables::GameControls(), touch ? 1 : 0);
    }
  }
}

// Space completes the level only as the tester's shortcut (--dev-keys), and never once the
// attempt has an outcome: two outcome pages on screen at once would be a fault.
TEST(IngameUIHandlerTest, SpaceCompletesTheLevelOnlyWithDevKeysAndBeforeAnOutcome) {
  struct Case {
    const char* name;
    bool devKeys;
    std::function<void(IngameUIHandler&)> outcome;  // under way when Space is pressed
    bool completes;
  };
  const std::vector<Case> cases = {
      {"a player's Space is the handbrake", false, nullptr, false},
      {"the tester's shortcut", true, nullptr, true},
      {"on the pre-fail caption", true, [](IngameUIHandler& h) { h.preLfObj->setActive(true); },
       false},
      {"on the fail page", true, [](IngameUIHandler& h) { h.LoadLevelFail(); }, false},
      {"on the revive offer", true, [](IngameUIHandler& h) { h.ShowSkipLevelObj(); }, false},
      {"on the complete caption", true, [](IngameUIHandler& h) { h.ShowPreLcobj(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LevelScene scene;
    scene.start();
    scene.frames(2);
    IngameUIHandler& hud = scene.hud();
    hud.devKeys = c.devKeys;
    if (c.outcome) c.outcome(hud);
    // The complete-caption case has this page open before the key goes down, so its being active
    // afterwards must not be taken for the shortcut's work.
    const bool captionBefore = scene.active("IngameCanvas/PreLevelComplete");
    scene.engine.input().pressKey("Space");
    // The key stays down for a whole frame so that the HUD's update can see the press.
    scene.frames(1);
    scene.engine.input().releaseKey("Space");
    EXPECT_EQ(scene.active("IngameCanvas/PreLevelComplete"), c.completes || captionBefore);
    // The complete page follows the caption after a wait, so its absence can only be judged once
    // that has passed. Showing the caption alone, as the last case does, never leads to the page.
    scene.run(5.1f);
    EXPECT_EQ(scene.active("IngameCanvas/LevelComplete"), c.completes);
  }
}

// Voices that play until told otherwise.
class FakeAudio : public engine::EngineSystem, public engine::AudioBackend {
 public:
  // A voice counts as playing for as long as its id is in this map, so a test ends a clip by
  // erasing it.
  std::map<uint64_t, std::string> playing;
  int plays = 0;
  uint64_t play(const std::string& clip, float, float, bool) override {
    ++plays;
    // Ids are raised before use, so the first voice is 1 and 0 is never handed out.
    playing[++next_] = clip;
    return next_;
  }
  void stop(uint64_t voice) override { playing.erase(voice); }
  bool isPlaying(uint64_t voice) const override { return playing.count(voice) > 0; }
  void setVoice(uint64_t, float, float) override {}

 private:
  uint64_t next_ = 0;
};

TEST(IngameUIHandlerTest, HornPlaysUnlessItIsPlaying) {
  test::LevelScene scene;
  // Added before start() so that the backend is in place when the scene begins to run.
  auto& audio = scene.engine.addSystem<FakeAudio>();
  scene.start();
  scene.frames(2);
  scene.acceptBriefing();
  scene.click("IngameCanvas/PlayAreaUI/HornSound");
  scene.click("IngameCanvas/PlayAreaUI/HornSound");
  // The counter rises for any clip, so the test also relies on no other sound reaching the backend
  // in this scene.
  EXPECT_EQ(audio.plays, 1);
  audio.playing.clear();  // the clip ended
  scene.click("IngameCanvas/PlayAreaUI/HornSound");
  EXPECT_EQ(audio.plays, 2);
}

}  // namespace
