// Every screen of the game as it comes on: no part (button or text) lies over another in any frame
// of its entrance, a toast included; and with a banner ad shown at the bottom, a tap at the
// centre of every button reaches that button.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/engagement/daily_bonus.h"
#include "game/engagement/rate_popup.h"
#include "game/engagement/share_popup.h"
#include "game/engagement/user_agreement.h"
#include "game/engagement/welcome_bonus.h"
#include "game/level/ingame_ui_handler.h"
#include "game/menu/ui_input_handler.h"
#include "game/remote_ads/game_configs.h"
#include "game/scenes/engagement_pages.h"
#include "game/ui/toast_message.h"
#include "platform/ads/desktop_ad_service.h"
#include "support/ingame_rig.h"
#include "support/layout_check.h"

namespace {

using engine::Engine;
using Reach = GameConfigs::NetworkReachability;

// At 60 frames a second, 150 frames make the 2.5 s.
constexpr int kEntranceFrames = 150;  // 2.5 s: the longest entrance and a toast's slide

// One row of the table below. Both tests run through all rows, so a new screen added there gets
// the overlap check and the tap check together.
struct Screen {
  const char* name;
  // Brings the screen up in the rig (the driving scene has just started).
  std::function<void(test::InGameRig&)> open;
  // Paths of the roots whose parts are checked. What lies outside them is ignored, which is how a
  // popup can cover the menu behind it without counting as an overlap.
  std::vector<std::string> layers;
};

// The new scene gets two frames before callers look up its objects; the helpers below rely on
// that.
void toMenu(test::InGameRig& r) {
  r.engine.scenes().load("MainMenu");
  r.frames(2);
}
DailyBonusController& dailyBonus(test::InGameRig& r) {
  return *r.engine.findObjectOfType<DailyBonusController>(true);
}
// The daily bonus page is switched off before the wanted page is enabled, so that it cannot lie
// over the page being measured.
void menuPage(test::InGameRig& r, int slot) {
  toMenu(r);
  dailyBonus(r).mPageDailyBonus->setActive(false);
  UiInputHandler::instance->EnableUIPage(slot);
}
void toast() {
  ToastMessage::ShowToast("1000 Coins Added Successfully");
}
// A path that is not found is passed over without an error.
void show(Engine& e, const char* path) {
  if (engine::GameObject* o = e.findIncludingInactive(path)) o->setActive(true);
}
// Builds the popups over the menu scene and hands them back unopened; the caller opens the one it
// needs. GameConfigs::instance must exist by then, as it is dereferenced.
scenes::FirstLaunchPopups firstLaunch(test::InGameRig& r) {
  toMenu(r);
  // The popups come as references made inside the lambda, and a reference cannot be declared first
  // and bound later, so pointers carry them out and the result is rebuilt from those.
  UserAgreement* agreement = nullptr;
  WelcomeBonus* bonus = nullptr;
  r.engine.batch([&] {
    auto popups = scenes::buildFirstLaunchPopups(r.engine, *GameConfigs::instance);
    agreement = &popups.agreement;
    bonus = &popups.welcomeBonus;
  });
  r.frames(1);
  return {*agreement, *bonus};
}

const std::vector<std::string> kMenu = {"MenuCanvas"};

// Each test gives every row a rig of its own, so rows do not depend on their order or on what an
// earlier one left open.
const Screen kScreens[] = {
    {"main menu, toast", [](auto& r) { menuPage(r, 0), toast(); }, kMenu},
    {"main menu with more games and a native ad",
     [](auto& r) {
       menuPage(r, 0);
       show(r.engine, "MenuCanvas/MoreGames/MoreGamesAd");
       show(r.engine, "MenuCanvas/MoreGames/NativeAd");
     },
     kMenu},
    {"routes, toast", [](auto& r) { menuPage(r, UiInputHandler::kThemeSelectionPage), toast(); },
     kMenu},
    {"levels", [](auto& r) { menuPage(r, UiInputHandler::kLevelSelectionPage); }, kMenu},
    {"garage, toast", [](auto& r) { menuPage(r, UiInputHandler::kUpgradePage), toast(); }, kMenu},
    {"settings", [](auto& r) { menuPage(r, UiInputHandler::kSettingsPage); }, kMenu},
    {"daily bonus, toast",
     [](auto& r) {
       toMenu(r);
       DailyBonusController& d = dailyBonus(r);
       // The page is made active before its content is shown, the opposite of menuPage, which
       // turns it off.
       d.mPageDailyBonus->setActive(true);
       d.ShowDailyBonus(1, 0);
       toast();
     },
     {"MenuCanvas/DailyBonus", "MenuCanvas/ToastBox"}},
    {"exit page with ads",
     [](auto& r) {
       toMenu(r);
       show(r.engine, "ExitCanvas/ExitWithInternet");
     },
     {"ExitCanvas"}},
    {"plain exit page",
     [](auto& r) {
       toMenu(r);
       show(r.engine, "ExitCanvas/ExitWithoutInternet");
     },
     {"ExitCanvas"}},
    {"menu ad",
     [](auto& r) {
       toMenu(r);
       show(r.engine, "GameConfigs/MenuAd");
       show(r.engine, "GameConfigs/MenuAd/Panel/MenuAdCloseBtn");
     },
     {"GameConfigs/MenuAd"}},
    {"user agreement", [](auto& r) { firstLaunch(r).agreement.Open(); }, {"FirstLaunchCanvas"}},
    {"welcome bonus", [](auto& r) { firstLaunch(r).welcomeBonus.Open(); }, {"FirstLaunchCanvas"}},
    {"double the welcome bonus, toast",
     [](auto& r) {
       WelcomeBonus& bonus = firstLaunch(r).welcomeBonus;
       bonus.Open();
       // Half a second for the bonus popup to come up before its claim button is used; the claim
       // then leads to the double reward offer.
       r.frames(30);
       bonus.BonusClaimBtnClicked();
     },
     {"FirstLaunchCanvas"}},
    {"briefing", [](auto&) {}, {"IngameCanvas/MissionPopup"}},
    {"driving, toast",
     [](auto& r) {
       r.acceptBriefing();
       toast();
     },
     {"IngameCanvas/PlayAreaUI", "IngameCanvas/KavoCanvas", "IngameCanvas/ToastBox"}},
    {"paused",
     [](auto& r) {
       r.acceptBriefing();
       IngameUIHandler::instance->OnButtonClick("PauseBtn");
     },
     {"IngameCanvas/PausePage"}},
    {"level complete, toast",
     [](auto& r) {
       r.acceptBriefing();
       IngameUIHandler::instance->LoadLC_Page();
       // Measuring starts when open returns, so here it begins one second into the page, together
       // with the toast's slide.
       r.frames(60);
       toast();
     },
     {"IngameCanvas/LevelComplete", "IngameCanvas/ToastBox"}},
    {"level failed",
     [](auto& r) {
       r.acceptBriefing();
       IngameUIHandler::instance->LoadLevelFail();
     },
     {"IngameCanvas/LevelFail"}},
    {"rate prompt",
     [](auto& r) {
       r.acceptBriefing();
       RatePopup::instance->OpenRatePopup();
       // Choosing stars right after opening means the prompt is measured in the state that follows
       // a choice.
       RatePopup::instance->StarsClicked(4);
     },
     {"IngameCanvas/RatePopup"}},
    {"share prompt, toast",
     [](auto& r) {
       r.acceptBriefing();
       SharePopup::instance->OpenShare();
       toast();
     },
     {"IngameCanvas/SharePopup", "IngameCanvas/ToastBox"}},
};

TEST(PageLayout, NoPartLiesOverAnotherThroughAnyEntrance) {
  for (const Screen& s : kScreens) {
    test::InGameRig rig;
    rig.start(1, 1);
    s.open(rig);
    // A layer that is missing or inactive has to fail here, or the check below could find no
    // overlaps simply for want of parts.
    for (const std::string& layer : s.layers)
      ASSERT_NE(rig.engine.find(layer), nullptr) << s.name << ": " << layer;
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // overlaps that were found.
    EXPECT_EQ(test::overlapsOverFrames(rig.engine, s.layers, kEntranceFrames),
              std::vector<std::string>{})
        << s.name;
  }
}

// The banner the smart size asks for takes the whole width of the bottom strip: the most a banner
// may cover. Every button of every screen still takes the tap at its centre.
TEST(PageLayout, EveryButtonTakesItsTapWithTheBannerShown) {
  for (const Screen& s : kScreens) {
    test::InGameRig rig;
    // The ad service is added before the rig starts, so it is already there when the game's own
    // objects come up.
    auto& ads =
        rig.engine.addSystem<ads::DesktopAdService>(rig.engine, ads::DesktopAdSettings{1, 0, 5, 1});
    rig.start(1, 1);
    ads.initialize();
    // The banner is loaded, given two frames and only then displayed, all before the screen opens,
    // so each screen comes up with the banner already asked for.
    ads.loadBanner(ads::BannerSize::Smart, ads::BannerPosition::Bottom);
    rig.frames(2);
    ads.displayBanner();
    s.open(rig);
    // As long as kEntranceFrames, so the taps are tried on buttons that have reached their resting
    // places.
    rig.run(2.5f);
    // Opening a screen may load another scene, so the banner is confirmed to be still up; without
    // it the tap check would prove nothing about banners.
    ASSERT_TRUE(test::shownAt(rig.engine, "TestAds/TestBanner")) << s.name;
    for (const std::string& layer : s.layers)
      if (const engine::GameObject* o = rig.engine.find(layer)) {
        EXPECT_EQ(test::unreachableButtons(rig.engine, *o), std::vector<std::string>{})
            << s.name << ": " << layer;
      }
  }
}

}  // namespace
