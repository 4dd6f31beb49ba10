// The first launch's agreement and welcome bonus, in a configuration scene of their own: the
// configuration object with its loading page, the popups, and a menu scene to go on to.
#include <gtest/gtest.h>

#include "game/engagement/user_agreement.h"
#include "game/engagement/welcome_bonus.h"
#include "game/progress/static_variables.h"
#include "game/remote_ads/game_configs.h"
#include "game/remote_ads/rewarded_ads.h"
#include "game/scenes/engagement_pages.h"
#include "platform/storage/prefs.h"
#include "platform/ui/ui.h"
#include "support/engagement_rig.h"

namespace {

using engine::GameObject;

// The pointers are filled when the Config scene is built, which the constructor sets off, so a
// test can use them from its first line. The agreement stays hidden until the test calls
// sessionCheck().
struct FirstLaunch : ::testing::Test {
  test::EngagementRig rig;
  GameConfigs* configs = nullptr;
  GameObject* loadingPage = nullptr;
  UserAgreement* agreement = nullptr;
  WelcomeBonus* bonus = nullptr;

  FirstLaunch() {
    rig.engine.scenes().add("Config", [this](engine::Engine& e) {
      e.batch([&] {
        GameObject& o = e.createObject("GameConfigs");
        o.addComponent<engine::Canvas>().sortingOrder = 10;
        configs = &o.addComponent<GameConfigs>();
        configs->nextSceneToLoad = "MainMenu";
        // The base of the coin figures below: 500 for the gift, 1000 shown on the offer, and 500 +
        // 500 = 1000 owned after a video.
        configs->welcomeBonus = 500;
        // The order matters: the first host serves the label configs starts with, the second the
        // one the link test switches to.
        configs->legalHosts = {"content.tarvel.example", "content.quimbo.example"};
        loadingPage = &e.createObject("LoadingPage", &o);
        configs->loadingPage = loadingPage;
        auto popups = scenes::buildFirstLaunchPopups(e, *configs);
        agreement = &popups.agreement;
        bonus = &popups.welcomeBonus;
      });
    });
    rig.engine.scenes().add("MainMenu", [](engine::Engine& e) { e.createObject("Menu"); });
    rig.engine.scenes().loadFirst(0);
    rig.frames(1);
  }

  // Looks among inactive objects too, since the popups start hidden. The path must exist: the
  // result is dereferenced even after a failed check.
  GameObject& find(const char* path) {
    GameObject* o = rig.engine.findIncludingInactive(path);
    EXPECT_TRUE(o) << path;
    return *o;
  }
  bool shown(const char* path) { return find(path).activeInHierarchy(); }
  // Clicks the button like a tap; false when it is hidden or cannot be used.
  bool click(const char* path) {
    GameObject& o = find(path);
    return o.activeInHierarchy() && o.getComponent<engine::Button>()->click();
  }
  // The session check of a first launch: the agreement's object shown, the loading page hidden.
  void sessionCheck() {
    find("FirstLaunchCanvas/UserAgreement").setActive(true);
    // Hidden here so that the loading page, seen again once the offer closes, is known to be the
    // bonus's doing.
    loadingPage->setActive(false);
  }
};

constexpr const char* kAgreement = "FirstLaunchCanvas/UserAgreement/UserAgreementPopup";
constexpr const char* kGift = "FirstLaunchCanvas/WelcomeBonus/WelcomeBonusPopup";
constexpr const char* kOffer = "FirstLaunchCanvas/WelcomeBonus/DoubleRewardPopup";

TEST_F(FirstLaunch, AgreeClaimCloseThenTheMenuLoadsAfterTheWait) {
  EXPECT_FALSE(shown(kAgreement));
  EXPECT_FALSE(shown(kGift));
  sessionCheck();
  EXPECT_TRUE(shown(kAgreement));
  EXPECT_TRUE(shown("FirstLaunchCanvas/UserAgreement/UserAgreementBg"));
  // At 0.1 s the popup is still growing; 0.4 s after it opened the scale must be exactly 1, with
  // nothing left over from the animation.
  rig.run(0.1);
  EXPECT_LT(find(kAgreement).transform().localScale().x, 1) << "the popup grows in";
  rig.run(0.3);
  EXPECT_EQ(find(kAgreement).transform().localScale().x, 1);

  ASSERT_TRUE(click("FirstLaunchCanvas/UserAgreement/UserAgreementPopup/AgreeBtn"));
  EXPECT_FALSE(shown(kAgreement));
  EXPECT_FALSE(shown("FirstLaunchCanvas/UserAgreement/UserAgreementBg"));
  // No frame runs between the click and these checks, so the agreement must open the gift within
  // the click itself.
  EXPECT_TRUE(shown(kGift));
  EXPECT_TRUE(shown("FirstLaunchCanvas/WelcomeBonus/WelcomeBonusBg"));
  EXPECT_EQ(bonus->welcomeBonusText->text, "500");

  ASSERT_TRUE(click("FirstLaunchCanvas/WelcomeBonus/WelcomeBonusPopup/ClaimBtn"));
  EXPECT_EQ(StaticVariables::TotalCoins(), 500);
  EXPECT_EQ(rig.toast(), "500 Coins Added Successfully");
  EXPECT_FALSE(shown(kGift));
  EXPECT_TRUE(shown(kOffer));
  // The offer names the total with the gift already paid, 2 * 500; the video itself adds just the
  // second 500.
  EXPECT_EQ(bonus->doubleRewardText->text, "1000");
  EXPECT_EQ(StaticVariables::SessionCount(), 0);

  ASSERT_TRUE(click("FirstLaunchCanvas/WelcomeBonus/DoubleRewardPopup/CloseBtn"));
  EXPECT_FALSE(shown(kOffer));
  EXPECT_FALSE(bonus->gameObject().activeSelf());
  EXPECT_EQ(StaticVariables::SessionCount(), 1);
  EXPECT_TRUE(loadingPage->activeSelf());
  EXPECT_EQ(StaticVariables::TotalCoins(), 500) << "skipping the offer keeps the gift";
  // A late second close (the video's reward) changes nothing.
  bonus->DoubleReward_CloseBtnClicked();
  // Without a guard in the close, the extra call would make this 2.
  EXPECT_EQ(StaticVariables::SessionCount(), 1);

  // Together the two runs pin the load to between 2.45 s and 2.55 s after the close.
  rig.run(2.45);
  EXPECT_EQ(rig.engine.scenes().activeName(), "Config");
  rig.run(0.1);
  EXPECT_EQ(rig.engine.scenes().activeName(), "MainMenu");
}

TEST_F(FirstLaunch, TheVideoButtonAsksForAVideoAndARewardClosesTheBonus) {
  sessionCheck();
  click("FirstLaunchCanvas/UserAgreement/UserAgreementPopup/AgreeBtn");
  click("FirstLaunchCanvas/WelcomeBonus/WelcomeBonusPopup/ClaimBtn");
  rig.run(3);  // the claim's toast is gone
  // The reward's toast has the same words as the claim's, so the baseline is read after the wait.
  const std::string claimed = rig.toast();
  ASSERT_TRUE(click("FirstLaunchCanvas/WelcomeBonus/DoubleRewardPopup/WatchVideoBtn"));
  EXPECT_TRUE(rig.engine.log().contains("rewardedAds Btn Clicked"));
  EXPECT_EQ(rig.toast(), claimed) << "no video available: no message, no reward";
  EXPECT_TRUE(shown(kOffer)) << "no video: the offer stays";

  // The ad service's reward, when one arrives: the gift once more, its toast, and the close.
  ASSERT_TRUE(RewardedAds::instance);
  EXPECT_EQ(RewardedAds::instance->videoRewardCoins, 500);
  // The event carries no amount; the coins to pay wait in videoRewardCoins. It also closes the
  // offer, so the session is counted without a tap on CloseBtn.
  RewardedAds::instance->VideoCompleteSuccessEvent();
  EXPECT_EQ(StaticVariables::TotalCoins(), 1000);
  EXPECT_EQ(rig.toast(), "500 Coins Added Successfully");
  EXPECT_FALSE(shown(kOffer));
  EXPECT_EQ(StaticVariables::SessionCount(), 1);
}

TEST_F(FirstLaunch, DoubleTapsPayAndOpenOnce) {
  sessionCheck();
  auto* agree = find("FirstLaunchCanvas/UserAgreement/UserAgreementPopup/AgreeBtn")
                    .getComponent<engine::Button>();
  agree->click();
  // The handler is called directly, because the first tap has hidden the button and the fixture's
  // click() would refuse. This tries the handler's own guard.
  agreement->AgreeBtnClicked();
  auto* claim = find("FirstLaunchCanvas/WelcomeBonus/WelcomeBonusPopup/ClaimBtn")
                    .getComponent<engine::Button>();
  claim->click();
  bonus->BonusClaimBtnClicked();
  EXPECT_EQ(StaticVariables::TotalCoins(), 500);
  EXPECT_TRUE(shown(kOffer));
}

TEST_F(FirstLaunch, LinksOpenTheLabelsLegalDocumentsOverHttps) {
  sessionCheck();
  click("FirstLaunchCanvas/UserAgreement/UserAgreementPopup/TermsBtn");
  click("FirstLaunchCanvas/UserAgreement/UserAgreementPopup/PrivacyBtn");
  // Changed with the popup already open: the label is read at the click, not when the popup is
  // built.
  configs->companyName = GameConfigs::CompanyName::PelmoraStudio;
  click("FirstLaunchCanvas/UserAgreement/UserAgreementPopup/PrivacyBtn");
  configs->companyName = static_cast<GameConfigs::CompanyName>(5);  // no such label
  click("FirstLaunchCanvas/UserAgreement/UserAgreementPopup/TermsBtn");
  // Four taps, three addresses: the tap made under the unknown label 5 opens nothing.
  const std::vector<std::string> expected = {
      "https://content.tarvel.example/useagreement.txt",
      "https://content.tarvel.example/privacypolicy.txt",
      "https://content.quimbo.example/privacypolicy.txt",
  };
  EXPECT_EQ(rig.opener.opened, expected);
  EXPECT_TRUE(shown(kAgreement)) << "the links leave the popup open";
}

TEST_F(FirstLaunch, QuittingBeforeTheBonusClosesLeavesTheSessionAtZero) {
  sessionCheck();
  click("FirstLaunchCanvas/UserAgreement/UserAgreementPopup/AgreeBtn");
  click("FirstLaunchCanvas/WelcomeBonus/WelcomeBonusPopup/ClaimBtn");
  // The app is closed here; what the next launch reads:
  EXPECT_EQ(rig.prefs().getInt("gamesession", 0), 0);
}

}  // namespace
