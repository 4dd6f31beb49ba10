/*
 * Checks what GameConfigs does when a page reports itself or a level ends, with an engine that
 * moves only when a test runs frames. A test sets the network state, shows a page or calls
 * GameConfigs directly, runs enough frames to stand just before or just after a delay, and then
 * reads object activity, flags, log lines, recorded prompts or opened addresses. Configs supplies
 * the bare configuration object with its two loading pages. Ads builds on it with a test ad
 * service, an adapter that has consent, a reader and a menu ad. Because the waits run on frame
 * time, the order of showing, running and checking is part of each test.
 */
#include <gtest/gtest.h>

#include "game/remote_ads/ads_manager.h"
#include "game/remote_ads/game_configs.h"
#include "game/remote_ads/run_actions.h"
#include "game/remote_ads/xml_reader.h"
#include "game/ui/modal_layer.h"
#include "platform/ads/desktop_ad_service.h"
#include "platform/core/engine.h"
#include "platform/tween/tween.h"
#include "platform/url/url_opener.h"
#include "support/level_scene.h"

namespace {

using engine::GameObject;
using Reach = GameConfigs::NetworkReachability;

// Bare scene: no adapter, reader or URL opener exists unless a test adds one, and
// networkReachability keeps its initial value, which counts as no network. Tests that need a
// connection must set it before they show a page.
struct Configs : ::testing::Test {
  engine::Engine engine;
  GameConfigs* configs = nullptr;
  GameObject* loadingPage = nullptr;
  GameObject* adLoadingPage = nullptr;

  void SetUp() override {
    engine.log().setEcho(false);
    engine.batch([&] {
      GameObject& o = engine.createObject("GameConfigs");
      configs = &o.addComponent<GameConfigs>();
      loadingPage = &engine.createObject("LoadingPage", &o);
      adLoadingPage = &engine.createObject("AdLoadingPage", &o);
      // Starts hidden, so a later activeSelf() can only be the work of ShowAdLoadingPage.
      adLoadingPage->setActive(false);
      configs->loadingPage = loadingPage;
      configs->adLoadingPage = adLoadingPage;
    });
  }
  // A page object that reports `type` when it is shown.
  void show(PageType type) {
    // The type is set inside the batch that creates the component. Each call makes a new Page
    // object and leaves the earlier ones in place, so calling it twice stands for two visits.
    engine.batch([&] { engine.createObject("Page").addComponent<RunActions>().myPagetype = type; });
  }
  // Drains the log, so a call returns just the lines written since the previous one. Tests call it
  // and drop the result to clear setup lines before they compare.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (auto& l : engine.log().drain())
      out.push_back(l.text);
    return out;
  }
};

TEST_F(Configs, NetworkTestFollowsTheReportedReachability) {
  for (Reach r : {Reach::NotReachable, Reach::ReachableViaCarrierDataNetwork,
                  Reach::ReachableViaLocalAreaNetwork}) {
    configs->networkReachability = r;
    EXPECT_EQ(GameConfigs::isWifi_OR_Data_Availble(), r != Reach::NotReachable);
  }
  // The check is static and has to find the configuration object by itself. The network state was
  // last set to reachable, so the false below can come only from the object being gone; the frame
  // lets the destruction take effect first.
  engine.destroy(configs->gameObject());
  engine.runFrame(test::kFrame);
  EXPECT_FALSE(GameConfigs::isWifi_OR_Data_Availble()) << "no configuration object, no network";
}

// An adapter still waiting for the player's agreement: the page actions request no interstitial,
// announce none and bring no menu ad.
TEST_F(Configs, NoAdActionBeforeTheAgreement) {
  // Network, ad switch and menu ad are all present here, so the missing ConsentGiven() call is the
  // one thing that can hold the actions back.
  configs->networkReachability = Reach::ReachableViaLocalAreaNetwork;
  GameObject* menuAd = nullptr;
  engine.batch([&] {
    engine.createObject("AdsManager").addComponent<AdsManager>().usingInterstitialAds = true;
    engine.createObject("XMLReader").addComponent<XMLReader>().showMenuAd = 1;
    menuAd = &engine.createObject("MenuAd", &configs->gameObject());
    menuAd->setActive(false);
  });
  configs->menuAdObj = menuAd;
  show(PageType::menu);
  show(PageType::playarea);
  configs->ShowAdLoadingPage();
  // About three seconds at 60 frames a second, well past the 1.5 s menu ad delay and the 1 s
  // loading page, so an action that was merely late would show up too.
  for (int i = 0; i < 180; ++i)
    engine.runFrame(test::kFrame);
  EXPECT_FALSE(configs->isInterstitialRequested);
  EXPECT_FALSE(adLoadingPage->activeSelf());
  EXPECT_FALSE(menuAd->activeSelf());
  EXPECT_FALSE(configs->isMenuAdShown);
}

TEST_F(Configs, PagesReportThemselvesWithTheirLine) {
  configs->networkReachability = Reach::ReachableViaLocalAreaNetwork;
  // Drops what the setup logged, so that the first case compares its own lines only.
  lines();
  struct Case {
    int page;
    std::vector<std::string> lines;
  };
  // Pages are given by number, which also pins the numeric values of PageType. An empty list means
  // that the page must stay silent. There is no reader in this fixture, yet page 16 still logs the
  // prompt check.
  const Case cases[] = {
      {0, {}},
      {1, {"MenuPage;;"}},
      {2, {"settings;;"}},
      {3, {}},
      {4, {}},
      {5, {"Mode selection;;"}},
      {6, {"level selection;;"}},
      {7, {"character selection;;"}},
      {8, {"upgrade;;"}},
      {9, {"loading;;"}},
      {10, {"playarea;;"}},
      {11, {"pause;;"}},
      {12, {"exit;;"}},
      {13, {"prelc;;"}},
      {14, {"prelf;;"}},
      {15, {"revive;;"}},
      // The page's own report passes level 1 to the prompt check.
      {16, {"display rate and share popups:: 1", "level complete;;"}},
      {17, {"Levelfail"}},
      {18, {}},
  };
  for (const Case& c : cases) {
    show(static_cast<PageType>(c.page));
    EXPECT_EQ(lines(), c.lines) << "page " << c.page;
  }
}

// Calls RunActions directly, without a page object. No adapter exists here and the request flag is
// still set, unlike the case of an adapter that waits for consent.
TEST_F(Configs, PlayAreaRequestsOneInterstitialUntilOneIsShown) {
  configs->RunActions(PageType::playarea, 1, 0);
  EXPECT_FALSE(configs->isInterstitialRequested) << "no network, no request";
  configs->networkReachability = Reach::ReachableViaCarrierDataNetwork;
  configs->RunActions(PageType::playarea, 1, 0);
  EXPECT_TRUE(configs->isInterstitialRequested);

  configs->ShowAdLoadingPage();
  EXPECT_TRUE(adLoadingPage->activeSelf());
  // 59 frames stay short of one second, and the double step after them brings the total to 61,
  // just past it. The spare frame on either side keeps float rounding from deciding the result.
  for (int i = 0; i < 59; ++i)
    engine.runFrame(test::kFrame);
  EXPECT_TRUE(adLoadingPage->activeSelf());
  engine.runFrame(test::kFrame * 2);
  EXPECT_FALSE(adLoadingPage->activeSelf()) << "no ad ready: the page goes after a second";
  // The flag is cleared although no ad was shown; otherwise the next play area would take the
  // request as still pending and ask for nothing.
  EXPECT_FALSE(configs->isInterstitialRequested);
}

// Reachability is left at its initial value, so this runs without network. The menu page is the
// exception to the next test: it still logs its line and hides the loading page. Only the last
// line is compared, because setup may have logged others.
TEST_F(Configs, MenuHidesTheLoadingPageEvenWithoutNetwork) {
  show(PageType::menu);
  EXPECT_FALSE(loadingPage->activeSelf());
  EXPECT_EQ(lines().back(), "MenuPage;;");
}

TEST_F(Configs, WithoutNetworkNoPageGetsAnything) {
  lines();
  configs->RunActions(PageType::levelcomplete, 5, 100);
  configs->RunActions(PageType::playarea, 1, 0);
  EXPECT_TRUE(lines().empty());
  EXPECT_FALSE(configs->isInterstitialRequested);
}

TEST_F(Configs, MoreGamesOpensTheLabelsDeveloperPage) {
  configs->companyName = GameConfigs::CompanyName::PelmoraStudio;
  EXPECT_EQ(configs->MoreGamesUrl(),
            "https://play.google.com/store/apps/developer?id=Pelmora+Studio");
  configs->companyName = GameConfigs::CompanyName::TarvelGames;
  // Added after the configuration object was created, so ShowMoreGames has to find the opener when
  // it is called.
  auto& opener = engine.addSystem<engine::RecordingUrlOpener>();
  configs->ShowMoreGames();
  EXPECT_EQ(opener.opened, std::vector<std::string>{
                               "https://play.google.com/store/apps/developer?id=Tarvel+Games"});
  // A value that matches no label gives an empty address instead of another label's page.
  configs->companyName = static_cast<GameConfigs::CompanyName>(7);
  EXPECT_EQ(configs->MoreGamesUrl(), "");
}

// The same configuration object with the test-ad service, an adapter, a reader and the menu ad.
struct Ads : Configs {
  ads::DesktopAdService* service = nullptr;
  engine::RecordingUrlOpener* opener = nullptr;
  XMLReader* reader = nullptr;
  GameObject* menuAd = nullptr;
  GameObject* menuAdPanel = nullptr;  // child 0 of the layer: what scales in
  GameObject* menuAdClose = nullptr;
  std::vector<std::string> prompts;

  // The tween, ad and opener systems are registered before the base SetUp creates the objects that
  // work with them, and the base must run before the menu ad can be made a child of the
  // configuration object.
  void SetUp() override {
    engine.addSystem<tween::TweenSystem>();
    service =
        &engine.addSystem<ads::DesktopAdService>(engine, ads::DesktopAdSettings{1, 0.5f, 5, 1});
    opener = &engine.addSystem<engine::RecordingUrlOpener>();
    Configs::SetUp();
    engine.batch([&] {
      reader = &engine.createObject("XMLReader").addComponent<XMLReader>();
      auto& adapter = engine.createObject("AdsManager").addComponent<AdsManager>();
      adapter.usingInterstitialAds = adapter.usingRewardedVideoAds = true;
      // This call separates the fixture from the consent test above: without it the page actions
      // request no interstitial and bring no menu ad. It comes after both ad kinds have been
      // switched on.
      adapter.ConsentGiven();
      menuAd = &engine.createObject("MenuAd", &configs->gameObject());
      // Created as the first child of the layer, because the scale-in works on child 0. The close
      // button sits below the panel and not beside it.
      menuAdPanel = &engine.createObject("Panel", menuAd);
      menuAdClose = &engine.createObject("MenuAdCloseBtn", menuAdPanel);
      menuAd->setActive(false);
      menuAdClose->setActive(false);
    });
    configs->menuAdObj = menuAd;
    configs->menuAdCloseBtn = menuAdClose;
    configs->networkReachability = Reach::ReachableViaLocalAreaNetwork;
    // The hooks record instead of opening real popups, so a test sees both which prompt opened and
    // how many did.
    configs->openRatePopup = [this] { prompts.push_back("rate"); };
    configs->openSharePopup = [this] { prompts.push_back("share"); };
  }
  // Turns seconds into whole frames. The added half rounds to the nearest count: with a frame of
  // 1/60 s, 0.1 s gives 6 frames even if the division lands at 5.9999, where plain truncation
  // would give 5.
  void run(float seconds) {
    const int n = static_cast<int>(seconds / test::kFrame + 0.5f);
    for (int i = 0; i < n; ++i)
      engine.runFrame(test::kFrame);
  }
  bool interstitialShown() {
    // The search includes inactive objects and gives null if the page was never created; both
    // cases count as not shown. activeInHierarchy also covers a page whose parent is switched off.
    GameObject* page = engine.findIncludingInactive("TestAds/TestInterstitial");
    return page && page->activeInHierarchy();
  }
};

// The menu ad never comes over another popup (the daily bonus, the rate or share prompt): it
// waits for it to close, and still comes once.
TEST_F(Ads, MenuAdWaitsForAnOpenPopupToClose) {
  reader->showMenuAd = 1;
  GameObject* popup = nullptr;
  engine.batch([&] {
    popup = &engine.createObject("DailyBonusPage");
    popup->addComponent<ui::ModalLayer>();
  });
  show(PageType::menu);
  // Far beyond the 1.5 s delay, so from here on only the open popup holds the ad back.
  run(4);
  EXPECT_FALSE(menuAd->activeSelf()) << "held back while the popup is open";
  show(PageType::menu);  // a second visit while it waits
  popup->setActive(false);
  // Just 0.1 s has passed since the second visit, too little for its own 1.5 s delay, so the ad
  // that appears now comes from the first visit's wait.
  run(0.1f);
  EXPECT_TRUE(menuAd->activeSelf());
  configs->MenuAd_CloseBtn();
  // Long enough for the second visit's delay to run out as well; that wait must end without
  // bringing the ad back.
  run(3);
  EXPECT_FALSE(menuAd->activeSelf()) << "once per run, whichever visit's wait ended";
}

// After a level one full-screen layer at a time: the ad-loading page, the interstitial, and only
// once the player has closed it, the level's prompt.
TEST_F(Ads, TheLevelEndPromptWaitsForTheAdLoadingPageAndTheInterstitial) {
  reader->ratingPopInLevels = {5};
  // The play area requests the interstitial and the second after it lets the ad load. Without
  // both, the loading page would close with nothing behind it.
  show(PageType::playarea);
  run(1);
  configs->ShowAdLoadingPage();
  // Called while the loading page is already up, so the prompt has to be held. With nothing in
  // front it opens at once, as the prompt table further down shows.
  configs->CheckAndDisplayPopups(5);
  run(0.5f);
  EXPECT_TRUE(prompts.empty()) << "not under the ad-loading page";
  // 0.5 s + 0.6 s = 1.1 s, just past the loading page's one second, so the interstitial has taken
  // its place.
  run(0.6f);
  ASSERT_TRUE(interstitialShown());
  // The wait is for the player's click, not for a time: two more seconds change nothing.
  run(2);
  EXPECT_TRUE(prompts.empty()) << "not under the interstitial";
  engine.find("TestAds/TestInterstitial/CloseBtn")->getComponent<engine::Button>()->click();
  run(0.1f);
  EXPECT_EQ(prompts, std::vector<std::string>{"rate"});
}

TEST_F(Ads, MenuAdComesOncePerRunAfterItsDelayThenItsCloseButton) {
  reader->showMenuAd = 1;
  show(PageType::menu);
  run(1.45f);
  EXPECT_FALSE(menuAd->activeSelf());
  // 1.45 s + 0.1 s = 1.55 s, so the two checks stand on either side of the 1.5 s delay. The panel
  // has been growing for about 0.05 s, which is why its scale is still below one half.
  run(0.1f);
  ASSERT_TRUE(menuAd->activeSelf()) << "1.5 s after the menu page";
  EXPECT_TRUE(configs->isMenuAdShown);
  EXPECT_LT(menuAdPanel->transform().localScale().x, 0.5f) << "its panel scales in from zero";
  EXPECT_EQ(menuAd->transform().localScale(), engine::Vec3::one()) << "the dimmed layer does not";
  run(0.4f);
  EXPECT_EQ(menuAdPanel->transform().localScale(), engine::Vec3::one());
  // The clock now stands at 1.55 + 0.4 + 2.5 = 4.45 s. The close button is due at 1.5 + 3 = 4.5 s,
  // and the next 0.1 s crosses that.
  run(2.5f);
  EXPECT_FALSE(menuAdClose->activeSelf());
  run(0.1f);
  EXPECT_TRUE(menuAdClose->activeSelf()) << "3 s after the panel";

  configs->MenuAd_CloseBtn();
  EXPECT_FALSE(menuAd->activeSelf());
  show(PageType::menu);
  // Longer than the ad delay and the button delay together (4.5 s).
  run(6);
  EXPECT_FALSE(menuAd->activeSelf()) << "a second visit shows no menu ad";
}

// A visit that may not show the ad does not use up the one showing per run. Each run(2) outlasts
// the 1.5 s delay, so a visit is settled before the next one changes the conditions.
TEST_F(Ads, MenuAdWaitsForAVisitWithNetworkAndTheSwitch) {
  reader->showMenuAd = 2;
  show(PageType::menu);
  run(2);
  EXPECT_FALSE(menuAd->activeSelf()) << "only 1 switches it on";
  reader->showMenuAd = 1;
  configs->networkReachability = Reach::NotReachable;
  show(PageType::menu);
  run(2);
  EXPECT_FALSE(menuAd->activeSelf()) << "no network, no menu ad in that visit";
  configs->networkReachability = Reach::ReachableViaCarrierDataNetwork;
  show(PageType::menu);
  run(2);
  EXPECT_TRUE(menuAd->activeSelf()) << "a later visit with network still gets it";
}

TEST_F(Ads, MenuAdTapOpensWebLinksOnly) {
  reader->MenuAdImageLink = "https://play.google.com/store/apps/details?id=com.example.game";
  configs->MenuAdClicked();
  reader->MenuAdImageLink = "file:///etc/passwd";
  configs->MenuAdClicked();
  // Compares the whole list of opened addresses, so the file: link must have been dropped without
  // leaving an entry.
  EXPECT_EQ(opener->opened, std::vector<std::string>{
                                "https://play.google.com/store/apps/details?id=com.example.game"});
}

// The level end: the ad-loading page for 1 s, then the interstitial the play area requested.
TEST_F(Ads, LevelEndShowsTheRequestedInterstitialBehindTheLoadingPage) {
  show(PageType::playarea);
  // The flag is set by the visit itself, before any frame has run; the ad becomes ready only
  // within the second that follows.
  EXPECT_TRUE(configs->isInterstitialRequested);
  run(1);
  ASSERT_TRUE(service->isInterstitialReady());
  configs->ShowAdLoadingPage();
  // 0.95 s is just before the one-second mark and the next 0.1 s just after it, so the page and
  // the interstitial are seen to change places there.
  run(0.95f);
  EXPECT_TRUE(adLoadingPage->activeSelf());
  EXPECT_FALSE(interstitialShown());
  run(0.1f);
  EXPECT_FALSE(adLoadingPage->activeSelf());
  EXPECT_TRUE(interstitialShown());
  EXPECT_FALSE(configs->isInterstitialRequested) << "the next play area requests again";
}

TEST_F(Ads, WithoutAReadyInterstitialTheLoadingPageJustCloses) {
  struct Case {
    const char* what;
    bool request;
    bool adapter;
  };
  // The order matters: the second case destroys the adapter and nothing brings it back, so a case
  // that needs one must come before it.
  for (const Case c : {Case{"not requested", false, true}, Case{"no adapter", true, false}}) {
    if (!c.adapter) {
      engine.destroy(AdsManager::Instance()->gameObject());
      run(0.1f);
    }
    if (c.request) show(PageType::playarea);
    run(1);
    configs->ShowAdLoadingPage();
    run(1.05f);
    EXPECT_FALSE(adLoadingPage->activeSelf()) << c.what;
    EXPECT_FALSE(interstitialShown()) << c.what;
    EXPECT_FALSE(configs->isInterstitialRequested) << c.what;
  }
}

TEST_F(Ads, AnUnconsumedRequestAsksForNoSecondLoad) {
  int loads = 0;
  // Counts finished loads at the service. The flag alone could not tell one request from two,
  // since it is true after either visit.
  service->on(ads::AdEvent::InterstitialReady, [&](const ads::AdEventInfo&) { ++loads; });
  show(PageType::playarea);
  run(1);
  show(PageType::playarea);  // a retry without the level-end page (interstitials off)
  run(1);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(configs->isInterstitialRequested);
}

// Which prompt a level completion opens: at most one, the rate prompt first.
TEST_F(Ads, LevelCompleteOpensAtMostOnePromptAndRateWins) {
  struct Case {
    std::vector<int> rate, share;
    int level;
    bool network;
    std::vector<std::string> opened;
  };
  // The rows cover a level in both lists, a level listed twice, a level only in the share list,
  // one in neither, a missing network and empty lists.
  const Case cases[] = {
      {{5}, {5}, 5, true, {"rate"}},     {{2, 4, 4}, {5}, 4, true, {"rate"}},
      {{2}, {3, 5}, 5, true, {"share"}}, {{2}, {3}, 4, true, {}},
      {{5}, {5}, 5, false, {}},          {{}, {}, 1, true, {}},
  };
  for (const Case& c : cases) {
    reader->ratingPopInLevels = c.rate;
    reader->sharingPopInLevels = c.share;
    configs->networkReachability =
        c.network ? Reach::ReachableViaLocalAreaNetwork : Reach::NotReachable;
    prompts.clear();
    lines();
    configs->CheckAndDisplayPopups(c.level);
    EXPECT_EQ(prompts, c.opened) << "level " << c.level;
    // The line is expected even in the row without network, so it must be logged before any
    // condition is checked.
    EXPECT_EQ(lines().front(), "display rate and share popups:: " + std::to_string(c.level));
  }
}

// Uses its own engine instead of the fixture, because the first check needs a moment when no
// reader exists yet.
TEST(XMLReaderTest, StartsWithEveryAdAndPromptOff) {
  engine::Engine engine;
  XMLReader* reader = nullptr;
  EXPECT_FALSE(XMLReader::levelEndAdsOn()) << "no reader: no level-end ads";
  engine.batch([&] { reader = &engine.createObject("XMLReader").addComponent<XMLReader>(); });
  EXPECT_EQ(XMLReader::instance.get(), reader);
  EXPECT_EQ(reader->xmlName, "allcommon");
  EXPECT_EQ(reader->showMenuAd, 0);
  EXPECT_EQ(reader->showAds, 0);
  EXPECT_EQ(reader->showexitPage, 0);
  EXPECT_TRUE(reader->ratingPopInLevels.empty());
  EXPECT_TRUE(reader->sharingPopInLevels.empty());
  EXPECT_TRUE(reader->adsInPageList.empty());
  // Now a reader exists, and the answer is still false, since showAds starts at 0.
  EXPECT_FALSE(XMLReader::levelEndAdsOn());
}

}  // namespace
