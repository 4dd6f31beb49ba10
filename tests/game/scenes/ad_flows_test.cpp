// Whole ad flows in the real driving scene and menu, played through the automation console with
// the desktop test-ad service: what QA does by hand, frame for frame the same every run. The
// fixture plays the parts no button reaches: the configuration document's values and a short
// clock.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/level/ingame_ui_handler.h"
#include "game/progress/static_variables.h"
#include "game/remote_ads/game_configs.h"
#include "game/remote_ads/xml_reader.h"
#include "platform/ads/desktop_ad_service.h"
#include "platform/console/console.h"
#include "platform/share/share_sheet.h"
#include "platform/url/url_opener.h"
#include "support/ingame_rig.h"

namespace {

using Reach = GameConfigs::NetworkReachability;

// Each test starts a driving scene in the rig, sets configuration fields, and sends console lines
// whose printed answers are compared as whole text. start() comes first, because it puts the ad
// service, URL opener and share sheet into the engine and then starts the rig; reader() and
// timeUp() work on the running scene. The waits inside one script add up, so a page's opening time
// is pinned by one query just before it and one just after. Where no button will do, tests write
// to the handlers or their static counters directly.
struct AdFlows : ::testing::Test {
  test::InGameRig rig;
  // Must stay declared after rig, since its initialiser uses rig.engine. The callback steps that
  // engine by one kFrame, so script waits pass in frames of fixed length and not in real time.
  engine::Console console{rig.engine,
                          {[this] { rig.engine.runFrame(test::kFrame); }, nullptr, test::kFrame}};

  // A fillRate of 1 is used where an ad has to come and 0 where none may. The systems are added
  // before rig.start().
  void start(float fillRate, float loadSeconds = 1) {
    rig.engine.addSystem<ads::DesktopAdService>(
        rig.engine, ads::DesktopAdSettings{fillRate, loadSeconds, 5, 1});
    rig.engine.addSystem<engine::RecordingUrlOpener>();
    rig.engine.addSystem<engine::MemoryShareSheet>();
    rig.start(1, 1, Reach::ReachableViaLocalAreaNetwork);
  }
  // Dereferences the instance unchecked, so call it only after start().
  XMLReader& reader() { return *XMLReader::instance; }
  // Runs console lines; returns what they printed.
  std::string play(const std::string& script) {
    // New streams for each call, so the result holds just the answers to these lines. Clicks and
    // waits that succeed print nothing.
    std::istringstream in(script);
    std::ostringstream out;
    console.run(in, out);
    return out.str();
  }
  // Starts the countdown and lets it run out (the clock made short).
  void timeUp() {
    // An empty answer means the click and the frame went through without a complaint. The ASSERT
    // macros need a function returning void, so this helper cannot hand back a value.
    ASSERT_EQ(play("click OkBtn\nframes 1\n"), "");
    IngameUIHandler::instance->totalTime = 0.5f;
    // Stops on the first frame that sees isTimeUp, so the waits in the tests count from the
    // time-up itself. The cap of 60 frames ends the loop if the countdown never runs out.
    for (int i = 0; i < 60 && !IngameUIHandler::instance->isTimeUp; ++i)
      play("frames 1\n");
    ASSERT_TRUE(IngameUIHandler::instance->isTimeUp);
  }
};

TEST_F(AdFlows, LevelFailShowsTheAdLoadingPageThenTheInterstitial) {
  start(1);
  reader().showAds = 1;
  timeUp();
  // Counted from the time-up: no fail page at 4.9 s, fail page and loading page at 5.1, loading
  // page still alone at 6.0, and the interstitial in its place at 6.15. The loading page thus
  // lasts about one second.
  EXPECT_EQ(play("wait 4.9\nactive LevelFail\nwait 0.2\nactive LevelFail\n"
                 "active GameConfigs/AdLoadingPage\nwait 0.9\nactive GameConfigs/AdLoadingPage\n"
                 "active TestAds/TestInterstitial\nwait 0.15\n"
                 "active GameConfigs/AdLoadingPage\nactive TestAds/TestInterstitial\n"
                 "text TestAds/TestInterstitial/Title\n"),
            "active LevelFail: false\n"
            "active LevelFail: true\n"
            "active GameConfigs/AdLoadingPage: true\n"
            "active GameConfigs/AdLoadingPage: true\n"
            "active TestAds/TestInterstitial: false\n"
            "active GameConfigs/AdLoadingPage: false\n"
            "active TestAds/TestInterstitial: true\n"
            "text TestAds/TestInterstitial/Title: TEST AD\n");
  // Closing the ad must uncover the fail page, which stayed active beneath it.
  EXPECT_EQ(play("click TestAds/TestInterstitial/CloseBtn\nframes 1\n"
                 "active TestAds/TestInterstitial\nactive LevelFail\n"),
            "active TestAds/TestInterstitial: false\nactive LevelFail: true\n");
}

TEST_F(AdFlows, WithNoFillTheAdLoadingPageJustCloses) {
  start(0);
  reader().showAds = 1;
  timeUp();
  // 5.1 + 1.05 = 6.15 s, the moment at which a filled request has its interstitial up. Here the
  // loading page has gone by then and the fail page remains.
  EXPECT_EQ(play("wait 5.1\nactive GameConfigs/AdLoadingPage\nwait 1.05\n"
                 "active GameConfigs/AdLoadingPage\nactive TestAds/TestInterstitial\n"
                 "active LevelFail\n"),
            "active GameConfigs/AdLoadingPage: true\n"
            "active GameConfigs/AdLoadingPage: false\n"
            "active TestAds/TestInterstitial: false\n"
            "active LevelFail: true\n");
}

TEST_F(AdFlows, WithLevelEndAdsOffNoAdLoadingPage) {
  start(1);
  // showAds is left as start() leaves it, so this test also pins that value as off.
  timeUp();
  EXPECT_EQ(play("wait 5.1\nactive LevelFail\nactive GameConfigs/AdLoadingPage\n"),
            "active LevelFail: true\nactive GameConfigs/AdLoadingPage: false\n");
}

// A repeated time-up offers the revive; the video, watched to the end, buys 30 s.
TEST_F(AdFlows, ARewardedVideoRevivesTheLevelWithThirtySeconds) {
  IngameUIHandler::lfCount = 1;  // the time-up before this attempt
  start(1);
  timeUp();
  // The video is watched for 5.1 s, after which the countdown text announces the reward.
  // SkipLevelObj is still active then, because the reward is paid on closing and not on earning.
  ASSERT_EQ(play("wait 5.1\nactive SkipLevelObj\nwait 0.4\nclick ReviveVideoBtn\nframes 1\n"
                 "active TestAds/TestRewardedVideo\nwait 5.1\n"
                 "text TestAds/TestRewardedVideo/Countdown\n"
                 "active SkipLevelObj\n"),
            "active SkipLevelObj: true\n"
            "active TestAds/TestRewardedVideo: true\n"
            "text TestAds/TestRewardedVideo/Countdown: Reward earned - close the ad to collect "
            "it\n"
            "active SkipLevelObj: true\n");
  // timeUp() had run the clock down to nothing, so the 00:30 comes wholly from the revive. One
  // second later 00:29 shows that the countdown is running again.
  EXPECT_EQ(play("click TestAds/TestRewardedVideo/CloseBtn\nframes 2\n"
                 "active TestAds/TestRewardedVideo\nactive SkipLevelObj\nactive PlayAreaUI\n"
                 "text LevelTimerText\nwait 1\ntext LevelTimerText\n"),
            "active TestAds/TestRewardedVideo: false\n"
            "active SkipLevelObj: false\n"
            "active PlayAreaUI: true\n"
            "text LevelTimerText: 00:30\n"
            "text LevelTimerText: 00:29\n");
  EXPECT_TRUE(IngameUIHandler::instance->isStartTimer);
}

TEST_F(AdFlows, ARewardedVideoClosedEarlyGrantsNothing) {
  IngameUIHandler::lfCount = 1;
  start(1);
  timeUp();
  // Closed after 3 s, short of the 5.1 s that earn the reward above. The extra second gives a late
  // grant time to show itself.
  EXPECT_EQ(play("wait 5.5\nclick ReviveVideoBtn\nwait 3\n"
                 "click TestAds/TestRewardedVideo/CloseBtn\nwait 1\n"
                 "active TestAds/TestRewardedVideo\nactive SkipLevelObj\nactive PlayAreaUI\n"),
            "active TestAds/TestRewardedVideo: false\n"
            "active SkipLevelObj: true\n"
            "active PlayAreaUI: false\n");
  EXPECT_FALSE(IngameUIHandler::instance->isStartTimer);
}

TEST_F(AdFlows, NoVideoAvailableTheTapOnlyLogs) {
  IngameUIHandler::lfCount = 1;
  start(0);
  timeUp();
  EXPECT_EQ(play("wait 5.5\nclick ReviveVideoBtn\nwait 2\n"
                 "active TestAds/TestRewardedVideo\nactive SkipLevelObj\n"),
            "active TestAds/TestRewardedVideo: false\nactive SkipLevelObj: true\n");
  // Proves that the tap reached its handler; the unchanged pages alone would look the same if
  // nothing had listened.
  EXPECT_TRUE(rig.engine.log().contains("rewardedAds Btn Clicked"));
}

TEST_F(AdFlows, TheMenuAdComesOncePerRun) {
  start(1);
  // Set while the driving scene is still up; the menu loaded afterwards acts on it.
  reader().showMenuAd = 1;
  // From the level to the menu and its ad, then to the settings and back to the menu page.
  EXPECT_EQ(
      play("click PauseBtn\nwait 0.2\nclick PausePage_HomeBtn\nframes 2\nscene\n"
           "wait 1.4\nactive GameConfigs/MenuAd\nwait 0.2\nactive GameConfigs/MenuAd\n"
           "active GameConfigs/MenuAd/Panel/MenuAdCloseBtn\nwait 3\n"
           "active GameConfigs/MenuAd/Panel/MenuAdCloseBtn\n"
           "click GameConfigs/MenuAd/Panel/MenuAdCloseBtn\nframes 1\nactive GameConfigs/MenuAd\n"
           "click SettingsPage\nwait 1\nclick Settings_HomeBtn\nwait 1\n"
           "active MainMenuPage\nwait 5\nactive GameConfigs/MenuAd\n"),
      "scene: MainMenu\n"
      "active GameConfigs/MenuAd: false\n"
      "active GameConfigs/MenuAd: true\n"
      "active GameConfigs/MenuAd/Panel/MenuAdCloseBtn: false\n"
      "active GameConfigs/MenuAd/Panel/MenuAdCloseBtn: true\n"
      "active GameConfigs/MenuAd: false\n"
      "active MainMenuPage: true\n"
      "active GameConfigs/MenuAd: false\n");
}

// Up, the menu ad dims the menu and takes the taps meant for the keys at its edges; closed, the
// menu takes them again.
TEST_F(AdFlows, TheMenuAdHoldsTheMenuBeneathItUntilClosed) {
  start(1);
  reader().showMenuAd = 1;
  play("click PauseBtn\nwait 0.2\nclick PausePage_HomeBtn\nwait 5\n");
  ASSERT_EQ(play("active GameConfigs/MenuAd/Panel/MenuAdCloseBtn\n"),
            "active GameConfigs/MenuAd/Panel/MenuAdCloseBtn: true\n");
  std::istringstream rect(play("rect SettingsPage\n"));
  std::string word;
  int x = 0, y = 0, w = 0, h = 0;
  // The first two reads skip the command's name and the object's, then come x, y, width and
  // height. An answer in another form leaves w at 0, which the next check catches.
  rect >> word >> word >> x >> y >> w >> h;
  ASSERT_GT(w, 0);
  // Taps the key's centre by position, so whatever lies on top there receives it. A rect of 10 20
  // 100 40 gives "tap 60 40".
  const std::string tapSettings =
      "tap " + std::to_string(x + w / 2) + " " + std::to_string(y + h / 2) + "\nwait 1\n";
  // The full path means the settings page, while the bare name above found the key that opens it.
  EXPECT_EQ(play(tapSettings + "active MenuCanvas/SettingsPage\n"),
            "active MenuCanvas/SettingsPage: false\n");
  // The same tap is sent again, so the closed ad is the only difference.
  EXPECT_EQ(play("click GameConfigs/MenuAd/Panel/MenuAdCloseBtn\nframes 1\n" + tapSettings +
                 "active MenuCanvas/SettingsPage\n"),
            "active MenuCanvas/SettingsPage: true\n");
}

// A completion whose count is in both lists opens only the rate prompt.
TEST_F(AdFlows, ALevelInBothListsOpensOnlyTheRatePrompt) {
  start(1);
  // The completion below is the first, so its count is 1 and matches both lists.
  reader().ratingPopInLevels = {1};
  reader().sharingPopInLevels = {1};
  play("click OkBtn\nframes 1\n");
  IngameUIHandler::instance->LoadLevelComplete();  // as the finish trigger does
  EXPECT_EQ(play("wait 7\nactive LevelComplete\nactive IngameCanvas/RatePopup/Popup\nactive "
                 "IngameCanvas/SharePopup/Popup\n"
                 "click Star5\nclick RateBtn\nwait 1.1\nactive IngameCanvas/RatePopup/Popup\n"
                 "pref get ratethegame\n"),
            "active LevelComplete: true\n"
            "active IngameCanvas/RatePopup/Popup: true\n"
            "active IngameCanvas/SharePopup/Popup: false\n"
            "active IngameCanvas/RatePopup/Popup: false\n"
            "pref ratethegame: 1\n");
  // The one completion is counted once, whatever prompt it opened.
  EXPECT_EQ(StaticVariables::LevelsUnlocked(), 1);
}

TEST_F(AdFlows, AShareFromTheLevelCompletePageGoesToTheClipboard) {
  start(1);
  reader().sharingPopInLevels = {1};
  play("click OkBtn\nframes 1\n");
  IngameUIHandler::instance->LoadLevelComplete();
  // The toast is read 30 frames after the tap, while it is up; the popup is checked a second
  // later, when it has had time to close.
  EXPECT_EQ(play("wait 7\nactive IngameCanvas/SharePopup/Popup\nclick ShareBtn\nframes 30\n"
                 "text ToastBox\nwait 1\nactive IngameCanvas/SharePopup/Popup\npref get share\n"),
            "active IngameCanvas/SharePopup/Popup: true\n"
            "text ToastBox: Share text copied to the clipboard\n"
            "active IngameCanvas/SharePopup/Popup: false\n"
            "pref share: 1\n");
  // One tap makes exactly one share.
  EXPECT_EQ(rig.engine.system<engine::MemoryShareSheet>()->shares, 1);
}

}  // namespace
