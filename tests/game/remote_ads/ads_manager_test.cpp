/*
 * Drives the ads adapter, the reward buttons and the page actions against a fake ad service that
 * records requests and answers from plain flags. Tests create the adapter inside a batch, set its
 * switches there and run a frame, on which it starts what is switched on. Events posted to the
 * fake go through the adapter to the latest reward button, and the result is read from the coin
 * balance and the toast text. The adapter instance, the toast box and the coin store are reached
 * through statics, so the fixture binds a fresh store before each test and unbinds it afterwards.
 */
#include "game/remote_ads/ads_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progress/static_variables.h"
#include "game/remote_ads/game_configs.h"
#include "game/remote_ads/rewarded_ads.h"
#include "game/ui/toast_message.h"
#include "platform/ads/ad_service.h"
#include "platform/core/engine.h"
#include "platform/storage/prefs.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "support/temp_dir.h"

namespace {

using ads::AdEvent;
constexpr float kFrame = 1.0f / 60.0f;

// Records what the game asks and answers availability as told; events come from the test.
class FakeAds : public ads::AdService {
 public:
  // Requests in the order they came, as text, so one comparison checks kind, arguments, order and
  // count. Starting the service and asking for availability are not recorded here and so don't
  // disturb the comparison.
  std::vector<std::string> calls;
  bool initialized = false;
  bool interstitialReady = false;
  void initialize() override { initialized = true; }
  bool videoAvailable = false;
  void loadBanner(ads::BannerSize size, ads::BannerPosition position) override {
    // The size is written as its enum number, so a rectangle at the top reads "loadBanner 2 top".
    calls.push_back("loadBanner " + std::to_string(static_cast<int>(size)) + " " +
                    (position == ads::BannerPosition::Top ? "top" : "bottom"));
  }
  void displayBanner() override { calls.push_back("displayBanner"); }
  void hideBanner() override { calls.push_back("hideBanner"); }
  void loadInterstitial() override { calls.push_back("loadInterstitial"); }
  bool isInterstitialReady() const override { return interstitialReady; }
  void showInterstitial() override { calls.push_back("showInterstitial"); }
  bool isRewardedVideoAvailable() const override { return videoAvailable; }
  void showRewardedVideo() override { calls.push_back("showRewardedVideo"); }
  void onApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
};

// Members are destroyed in reverse order: the store goes first, while the engine whose log it was
// given still exists, and the temporary directory goes last. ads points to a system held by the
// engine and is not owned here.
struct Adapter : ::testing::Test {
  test::TempDir dir;
  engine::Engine engine;
  std::unique_ptr<engine::PreferenceStore> prefs;
  FakeAds* ads = nullptr;

  void SetUp() override {
    engine.log().setEcho(false);
    prefs = engine::PreferenceStore::open(dir / "prefs.sqlite", engine.log());
    StaticVariables::bindStore(prefs.get());
    engine.addSystem<tween::TweenSystem>();
    ads = &engine.addSystem<FakeAds>();
  }
  // Runs before the members are destroyed, so the static binding is gone before the store it
  // points to.
  void TearDown() override { StaticVariables::bindStore(nullptr); }

  // Returns an adapter that has the player's agreement and has been through its first frame. The
  // switches are set inside the batch, because first activation acts on them: a banner switched on
  // later would miss the load done there.
  AdsManager& adapter(bool banner, bool interstitial, bool rewarded,
                      AdsManager::BannerSize size = AdsManager::BannerSize::Standard,
                      AdsManager::BannerPosition position = AdsManager::BannerPosition::Bottom) {
    AdsManager* m = nullptr;
    engine.batch([&] {
      m = &engine.createObject("AdsManager").addComponent<AdsManager>();
      m->usingBannerAds = banner;
      m->usingInterstitialAds = interstitial;
      m->usingRewardedVideoAds = rewarded;
      m->bannerSize = size;
      m->bannerPosition = position;
      m->ConsentGiven();
    });
    engine.runFrame(kFrame);  // first activation
    return *m;
  }
  // A reward button of the given kind, created now (so it becomes the instance).
  RewardedAds& rewardButton(RewardedAds::RewardType type, int coins) {
    // The type and the coins are set in the same batch that creates the button. Creating another
    // one later takes over the rewards, which tests use to choose who is paid.
    RewardedAds* r = nullptr;
    engine.batch([&] {
      engine::GameObject& o = engine.createObject("RewardBtn");
      o.addComponent<engine::Button>();
      r = &o.addComponent<RewardedAds>();
      r->rewardtype = type;
      r->videoRewardCoins = coins;
    });
    return *r;
  }
  // Builds the box with its text child, starting far off to the left, before ToastMessage is
  // added. Tests that don't call this have no toast to read.
  void toastBox() {
    engine.batch([&] {
      engine::GameObject& canvas = engine.createObject("Canvas");
      canvas.addComponent<engine::Canvas>();
      engine::GameObject& box = engine.createObject("ToastBox", &canvas);
      box.addComponent<engine::RectTransform>();
      engine.createObject("Message", &box).addComponent<engine::Text>();
      box.transform().setLocalPosition({-2500, 0, 0});
      canvas.addComponent<ToastMessage>();
    });
  }
  // Includes inactive children, so the text can be read while the message is hidden. Without a box
  // it returns a marker, and a wrong expectation then fails with readable text instead of using a
  // null pointer.
  std::string toast() {
    auto* box = ToastMessage::toastBox.get();
    return box ? box->getComponentInChildren<engine::Text>(true)->text : "(no box)";
  }
  // Posts an event and runs one frame, after which its effects can be checked.
  void deliver(AdEvent e, std::string text = {}) {
    ads->post(e, false, std::move(text));
    engine.runFrame(kFrame);
  }
};

TEST_F(Adapter, TheFirstAdapterStaysAndLaterOnesRemoveThemselves) {
  AdsManager& first = adapter(false, false, true);
  EXPECT_EQ(AdsManager::Instance(), &first);
  engine::GameObject* second = nullptr;
  engine.batch([&] {
    second = &engine.createObject("AdsManager2");
    second->addComponent<AdsManager>().usingRewardedVideoAds = true;
  });
  engine.runFrame(kFrame);
  EXPECT_EQ(engine.find("AdsManager2"), nullptr) << "the copy removed itself";
  EXPECT_EQ(AdsManager::Instance(), &first);

  // The first still receives the events, once (the copy registered nothing).
  auto& reward = rewardButton(RewardedAds::RewardType::doublesCoins, 10);
  (void)reward;
  // The button doubles 10 coins to 20. Had the copy registered a handler as well, the event would
  // have paid twice and left 40.
  deliver(AdEvent::RewardedVideoRewarded, "DefaultRewardedVideo");
  EXPECT_EQ(StaticVariables::TotalCoins(), 20);

  // Destroying the first adapter must also clear the static instance, or it would point to a dead
  // object.
  engine.destroy(first.gameObject());
  engine.runFrame(kFrame);
  EXPECT_EQ(AdsManager::Instance(), nullptr);
}

// Before the player accepts the user agreement the service is not started and hears nothing;
// a launch counted before ("gamesession") means the agreement was accepted then.
TEST_F(Adapter, NothingReachesTheServiceBeforeTheAgreement) {
  for (const int sessions : {0, 3}) {
    // A separate engine for each turn gives a new adapter and a new fake, while the session count
    // goes through the store bound by the fixture.
    engine::Engine e;
    e.log().setEcho(false);
    // Set before the adapter exists, because the adapter takes an earlier agreement from this
    // count when it starts.
    StaticVariables::SessionCount(sessions);
    auto& fake = e.addSystem<FakeAds>();
    // The service has ads ready from the start, so only the missing agreement can hold a request
    // back.
    fake.interstitialReady = fake.videoAvailable = true;
    AdsManager* m = nullptr;
    e.batch([&] {
      m = &e.createObject("AdsManager").addComponent<AdsManager>();
      m->usingBannerAds = m->usingInterstitialAds = m->usingRewardedVideoAds = true;
    });
    // Half a second of frames, so a start that was merely delayed would be noticed too.
    for (int i = 0; i < 30; ++i)
      e.runFrame(kFrame);
    m->showRewardedVideo();
    m->displayRectangleAdOnTop();
    const bool agreed = sessions != 0;
    EXPECT_EQ(fake.initialized, agreed) << sessions;
    EXPECT_EQ(m->isInterstitialAdAvailable(), agreed) << sessions;
    // The first entry comes from activation and the other two from the calls above. The same calls
    // without the agreement must leave no trace.
    const std::vector<std::string> asked = {"loadBanner 0 bottom", "showRewardedVideo",
                                            "loadBanner 2 top"};
    EXPECT_EQ(fake.calls, agreed ? asked : std::vector<std::string>{}) << sessions;
    if (agreed) continue;
    m->ConsentGiven();  // I AGREE
    EXPECT_TRUE(fake.initialized);
    // Agreeing starts the service and loads the banner at once, without waiting for a frame. The
    // video and rectangle asked for earlier are not made up for: they were dropped, not queued.
    EXPECT_EQ(fake.calls, std::vector<std::string>{"loadBanner 0 bottom"});
    EXPECT_TRUE(m->isRewardedVideoAvailable());
  }
}

// The page actions load and show the level-end interstitial through the adapter, so they ask
// nothing of the service before the agreement: one load at the first drive, the show after the
// ad-loading page's second.
TEST_F(Adapter, ThePageActionsLoadAndShowTheInterstitialThroughTheAdapter) {
  for (const bool agreed : {false, true}) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& fake = e.addSystem<FakeAds>();
    // An interstitial is ready in both turns, so the agreement is the one thing that differs
    // between them.
    fake.interstitialReady = true;
    GameConfigs* configs = nullptr;
    e.batch([&] {
      configs = &e.createObject("GameConfigs").addComponent<GameConfigs>();
      configs->networkReachability = GameConfigs::NetworkReachability::ReachableViaLocalAreaNetwork;
      auto& m = e.createObject("AdsManager").addComponent<AdsManager>();
      m.usingInterstitialAds = true;
      if (agreed) m.ConsentGiven();
    });
    e.runFrame(kFrame);
    configs->RunActions(PageType::playarea, 1, 0);
    configs->RunActions(PageType::playarea, 1, 0);  // still requested: no second load
    configs->ShowAdLoadingPage();
    // 70 frames are about 1.17 s, enough to pass the second that the loading page waits before the
    // show.
    for (int i = 0; i < 70; ++i)
      e.runFrame(kFrame);
    const std::vector<std::string> asked = {"loadInterstitial", "showInterstitial"};
    EXPECT_EQ(fake.calls, agreed ? asked : std::vector<std::string>{}) << "agreed " << agreed;
    // The adapter keeps its own note of an interstitial being on screen. The fake posts no closing
    // event, so the note is still set here.
    EXPECT_EQ(AdsManager::Instance()->interstitialOnScreen(), agreed);
  }
}

TEST_F(Adapter, FirstActivationLoadsTheBannerOfTheSetSizeAndPlace) {
  struct Case {
    // Kept as an int so that values beyond the named sizes can be cast in. The row with 9 and
    // position 5 tests both fallbacks together and expects "loadBanner 3 top".
    int size;
    AdsManager::BannerPosition position;
    const char* call;
  };
  const Case cases[] = {
      {0, AdsManager::BannerPosition::Bottom, "loadBanner 0 bottom"},
      {1, AdsManager::BannerPosition::Top, "loadBanner 1 top"},
      {2, AdsManager::BannerPosition::Bottom, "loadBanner 2 bottom"},  // medium rectangle
      {3, AdsManager::BannerPosition::Top, "loadBanner 3 top"},
      {4, AdsManager::BannerPosition::Bottom, "loadBanner 3 bottom"},       // above 3: smart
      {9, static_cast<AdsManager::BannerPosition>(5), "loadBanner 3 top"},  // not bottom: top
  };
  for (const Case& c : cases) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& fake = e.addSystem<FakeAds>();
    e.batch([&] {
      auto& m = e.createObject("AdsManager").addComponent<AdsManager>();
      m.usingBannerAds = true;
      m.bannerSize = static_cast<AdsManager::BannerSize>(c.size);
      m.bannerPosition = c.position;
      m.ConsentGiven();
    });
    e.runFrame(kFrame);
    EXPECT_EQ(fake.calls, std::vector<std::string>{c.call}) << "size " << c.size;
  }
}

// The test never asks for the banner to be shown: displayBanner in the list is the adapter's own
// answer to the loaded event. A later failure clears the flag again.
TEST_F(Adapter, ALoadedBannerShowsAtOnceAndAFailedOneStaysAway) {
  AdsManager& m = adapter(true, false, false);
  EXPECT_FALSE(m.isBannerAdAvailable);
  deliver(AdEvent::BannerLoaded);
  EXPECT_TRUE(m.isBannerAdAvailable);
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"loadBanner 0 bottom", "displayBanner"}));
  deliver(AdEvent::BannerLoadFailed, "no fill");
  EXPECT_FALSE(m.isBannerAdAvailable);
  EXPECT_EQ(ads->calls.size(), 2u) << "a failed load is not retried";
  m.hideBanner();
  // Rectangles are new loads of size 2 at the given place, and they go out even though the last
  // banner load failed.
  m.displayRectangleAdOnTop();
  m.displayRectangleAdOnBottom();
  EXPECT_EQ(ads->calls,
            (std::vector<std::string>{"loadBanner 0 bottom", "displayBanner", "hideBanner",
                                      "loadBanner 2 top", "loadBanner 2 bottom"}));
}

// Interstitials and rewarded videos are on here, so the silence comes from the banner switch
// alone. The empty list also shows that neither of those two is requested at activation.
TEST_F(Adapter, WithoutBannersNoBannerIsLoadedShownOrHandled) {
  AdsManager& m = adapter(false, true, true);
  m.displayBanner();
  m.ShowBanner();
  m.hideBanner();
  m.displayRectangleAdOnTop();
  m.displayRectangleAdOnBottom();
  deliver(AdEvent::BannerLoaded);
  EXPECT_TRUE(ads->calls.empty());
  EXPECT_FALSE(m.isBannerAdAvailable) << "the banner events have no handler";
}

// Showing needs both the switch and an available video. The availability question passes on the
// service's answer whatever the switch says, so the third case reports true and still shows
// nothing.
TEST_F(Adapter, RewardedVideosShowOnlyWhenInUseAndAvailable) {
  struct Case {
    bool inUse, available, shows;
  };
  for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                       Case{false, false, false}}) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& fake = e.addSystem<FakeAds>();
    fake.videoAvailable = c.available;
    AdsManager* m = nullptr;
    e.batch([&] {
      m = &e.createObject("AdsManager").addComponent<AdsManager>();
      m->usingRewardedVideoAds = c.inUse;
      m->ConsentGiven();
    });
    e.runFrame(kFrame);
    m->showRewardedVideo();
    EXPECT_EQ(!fake.calls.empty(), c.shows) << "in use " << c.inUse << " available " << c.available;
    EXPECT_EQ(m->isRewardedVideoAvailable(), c.available);
  }
}

// A button worth 100 coins is waiting, so the balance of 0 shows that the reward event did not get
// through the adapter.
TEST_F(Adapter, WithoutRewardedVideosNoRewardEverArrives) {
  adapter(true, true, false);
  rewardButton(RewardedAds::RewardType::coins, 100);
  deliver(AdEvent::RewardedVideoRewarded, "DefaultRewardedVideo");
  EXPECT_EQ(StaticVariables::TotalCoins(), 0);
}

TEST_F(Adapter, EachRewardEventPaysTheLatestButtonOnce) {
  adapter(false, false, true);
  toastBox();
  rewardButton(RewardedAds::RewardType::coins, 100);
  rewardButton(RewardedAds::RewardType::doublesCoins, 250);  // activated last: it is paid
  deliver(AdEvent::RewardedVideoRewarded, "any placement");
  // 250 doubled is 500. The earlier button's 100 is not added, and the placement name in the event
  // plays no part.
  EXPECT_EQ(StaticVariables::TotalCoins(), 500);
  EXPECT_EQ(toast(), "500 Coins Added Successfully");
  deliver(AdEvent::RewardedVideoRewarded, "any placement");
  EXPECT_EQ(StaticVariables::TotalCoins(), 1000) << "two events, two rewards";
}

// The three ad kinds are switched off, yet pause and resume still arrive: they don't depend on the
// switches.
TEST_F(Adapter, PauseGoesToTheServiceUnchanged) {
  adapter(false, false, false);
  engine.notifyAppPaused(true);
  engine.notifyAppPaused(false);
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"pause", "resume"}));
}

// The second answer changes without a frame or an event in between, so the adapter asks the
// service each time and keeps no copy.
TEST_F(Adapter, InterstitialAvailabilityIsTheServicesAnswer) {
  AdsManager& m = adapter(false, true, false);
  EXPECT_FALSE(m.isInterstitialAdAvailable());
  ads->interstitialReady = true;
  EXPECT_TRUE(m.isInterstitialAdAvailable());
}

// What each kind of reward grants, and the toast that says so.
TEST_F(Adapter, RewardTypesGrantTheirRewardWithTheirToast) {
  toastBox();
  // type is an int so that a value without a reward, such as 9, can be cast in. gained is the
  // expected change in balance, which differs from coins when a reward doubles: 250 gives 500.
  struct Case {
    int type;
    int coins;
    int gained;
    const char* toast;
  };
  const Case cases[] = {
      {0, 100, 100, "100 Coins Added Successfully"},
      {1, 250, 500, "500 Coins Added Successfully"},
      {3, 0, 1200, "1200 Coins Added Successfully"},  // the level's total score again
      {4, 500, 0, ""},
      {9, 500, 0, ""},
  };
  for (const Case& c : cases) {
    // Resets the balance so that the rows don't add up and each expects 1000 plus its own gain.
    StaticVariables::TotalCoins(1000);
    // Clears the previous row's message. An expected empty toast then means that this row showed
    // none.
    ToastMessage::toastBox->getComponentInChildren<engine::Text>(true)->text.clear();
    auto& r = rewardButton(static_cast<RewardedAds::RewardType>(c.type), c.coins);
    // The callback pays the score itself and returns the amount for the toast. The button must not
    // add it again, or the balance would rise by 2400 instead of 1200.
    r.doubleLevelScore = [] {
      StaticVariables::AddCoins(1200);
      return 1200;
    };
    engine.log().drain();
    r.VideoCompleteSuccessEvent();
    EXPECT_EQ(StaticVariables::TotalCoins(), 1000 + c.gained) << "type " << c.type;
    EXPECT_EQ(toast(), c.toast) << "type " << c.type;
    // Type 4 also pays nothing but does so silently. Only the unknown type 9 leaves this message.
    EXPECT_EQ(engine.log().contains("nothing...Give the reward type to get reward"), c.type == 9);
  }
}

TEST_F(Adapter, ReviveGoesToThePageAndACoinRewardClosesTheWelcomeBonus) {
  GameConfigs* configs = nullptr;
  engine.batch([&] { configs = &engine.createObject("GameConfigs").addComponent<GameConfigs>(); });
  int closed = 0;
  configs->closeWelcomeBonusDoubleReward = [&] { ++closed; };
  auto& revive = rewardButton(RewardedAds::RewardType::revive, 0);
  int revived = 0;
  // Reviving is handed to the page through this callback. It pays no coins, as the final total
  // shows.
  revive.revive = [&] { ++revived; };
  revive.VideoCompleteSuccessEvent();
  EXPECT_EQ(revived, 1);
  EXPECT_EQ(closed, 0);
  rewardButton(RewardedAds::RewardType::doublesCoins, 5).VideoCompleteSuccessEvent();
  EXPECT_EQ(closed, 0) << "only the plain coin reward closes the welcome bonus";
  rewardButton(RewardedAds::RewardType::coins, 5).VideoCompleteSuccessEvent();
  EXPECT_EQ(closed, 1);
  // 5 doubled to 10, plus the plain 5. The revive added nothing.
  EXPECT_EQ(StaticVariables::TotalCoins(), 15);
}

// The tap only requests the video. Coins come with the service's reward event, which this test
// does not post, so the balance stays 0.
TEST_F(Adapter, ATapAsksTheAdapterAndGrantsNothingYet) {
  adapter(false, false, true);
  auto& r = rewardButton(RewardedAds::RewardType::coins, 100);
  ads->videoAvailable = true;
  ASSERT_TRUE(r.getComponent<engine::Button>()->click());
  EXPECT_TRUE(engine.log().contains("rewardedAds Btn Clicked"));
  EXPECT_EQ(ads->calls, std::vector<std::string>{"showRewardedVideo"});
  EXPECT_EQ(StaticVariables::TotalCoins(), 0);
}

}  // namespace
