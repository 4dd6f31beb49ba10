/*
 * Runs the desktop ad service in a quiet engine stepped in fixed 1/60 s frames, so load delays,
 * video countdowns and event delivery follow from the number of frames run. A test requests an ad,
 * runs frames past its delay, and then checks the service's state, the recorded events and the
 * objects under TestAds. The fixture's service pointer is null until make() has built the service
 * and hooked its events, so make() comes first. Tests that need several settings, or a service not
 * yet started, build an engine of their own.
 */
#include "platform/ads/desktop_ad_service.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace {

using ads::AdEvent;
using ads::DesktopAdService;

constexpr float kFrame = 1.0f / 60.0f;

struct TestAds : ::testing::Test {
  engine::Engine engine;
  DesktopAdService* service = nullptr;
  std::vector<AdEvent> events;
  std::vector<uint64_t> eventFrames;

  // The settings are, in order, fill rate, load delay in seconds, video length in seconds and
  // seed: {1, 1, 5, 1} fills the loads after 1 s and plays 5 s videos. Call it once per test,
  // before anything that uses service.
  void make(ads::DesktopAdSettings settings) {
    engine.log().setEcho(false);
    service = &engine.addSystem<DesktopAdService>(engine, settings);
    service->initialize();  // the player has consented
    // Hooks every event value, so that has() can also show that an event did not come. The cast
    // needs the enum values to run from 0 to kAdEventCount - 1 without gaps.
    for (int e = 0; e < static_cast<int>(ads::kAdEventCount); ++e)
      service->on(static_cast<AdEvent>(e), [this](const ads::AdEventInfo& info) {
        events.push_back(info.event);
        eventFrames.push_back(engine.time().frameCount());
      });
  }
  void run(float seconds) {
    // Adding 0.5 before the cut picks the nearest whole number of frames: 0.1 s gives 6 frames and
    // 1.1 s gives 66.
    const int n = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < n; ++i)
      engine.runFrame(kFrame);
  }
  bool has(AdEvent e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
  // False when the object is not found, has no Button, or the button refuses the click, so tests
  // assert on the result before they rely on the click.
  bool click(const char* path) {
    engine::GameObject* o = engine.find(path);
    auto* b = o ? o->getComponent<engine::Button>() : nullptr;
    return b && b->click();
  }
  bool shown(const char* path) {
    // The lookup includes inactive objects and activeInHierarchy() then takes the parents into
    // account, so an ad that was built but is hidden gives false, as does one that was not built
    // yet.
    engine::GameObject* o = engine.findIncludingInactive(path);
    return o && o->activeInHierarchy();
  }
};

// Until the game starts it (the player's consent) the service loads and preloads nothing.
TEST(TestAdConsent, NothingLoadsBeforeTheServiceIsStarted) {
  engine::Engine e;
  e.log().setEcho(false);
  // With a 0.1 s delay the 60 frames below last ten times as long as a load would need, so a load
  // that had been started would show up.
  auto& s = e.addSystem<DesktopAdService>(e, ads::DesktopAdSettings{1, 0.1f, 5, 1});
  std::vector<AdEvent> events;
  for (AdEvent ev : {AdEvent::BannerLoaded, AdEvent::BannerLoadFailed, AdEvent::InterstitialReady,
                     AdEvent::InterstitialLoadFailed, AdEvent::RewardedVideoAvailabilityChanged})
    s.on(ev, [&](const ads::AdEventInfo& info) { events.push_back(info.event); });
  s.loadBanner(ads::BannerSize::Standard, ads::BannerPosition::Bottom);
  s.loadInterstitial();
  for (int i = 0; i < 60; ++i)
    e.runFrame(kFrame);
  // Requests made before initialize() are not kept for later: each is answered with its own
  // failure event, in the order of the requests. The handler for video availability stays silent.
  EXPECT_EQ(events,
            (std::vector<AdEvent>{AdEvent::BannerLoadFailed, AdEvent::InterstitialLoadFailed}));
  EXPECT_FALSE(s.isInterstitialReady());
  EXPECT_FALSE(s.isRewardedVideoAvailable());
  EXPECT_EQ(e.find("TestAds"), nullptr) << "nothing drawn";
  s.initialize();
  for (int i = 0; i < 60; ++i)
    e.runFrame(kFrame);
  EXPECT_TRUE(s.isRewardedVideoAvailable()) << "videos preload once started";
}

// Fill, no fill and slow fill, as the settings make them.
TEST_F(TestAds, LoadsFinishAfterTheirDelayAndFillAsSet) {
  // after is the time run since the requests, and ready says whether both the interstitial and the
  // banner have loaded by then.
  struct Case {
    float fillRate, loadSeconds;
    float after;
    bool ready;
  };
  const Case cases[] = {{1, 1, 0.9f, false},
                        {1, 1, 1.1f, true},
                        {0, 1, 5, false},
                        {1, 30, 5, false},
                        {1, 30, 31, true}};
  for (const Case& c : cases) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& s =
        e.addSystem<DesktopAdService>(e, ads::DesktopAdSettings{c.fillRate, c.loadSeconds, 5, 1});
    // The service has to be started before the loads, since it fails the requests it gets earlier.
    s.initialize();
    bool ready = false, failed = false, bannerLoaded = false;
    s.on(AdEvent::InterstitialReady, [&](const ads::AdEventInfo&) { ready = true; });
    s.on(AdEvent::InterstitialLoadFailed, [&](const ads::AdEventInfo&) { failed = true; });
    s.on(AdEvent::BannerLoaded, [&](const ads::AdEventInfo&) { bannerLoaded = true; });
    s.loadInterstitial();
    s.loadBanner(ads::BannerSize::Standard, ads::BannerPosition::Bottom);
    // The cut to a whole number may drop a frame. The cases stay at least 0.1 s, or about six
    // frames, away from the load delay, so one frame does not change their result.
    for (int i = 0; i < static_cast<int>(c.after / kFrame); ++i)
      e.runFrame(kFrame);
    const std::string what = "fill " + std::to_string(c.fillRate) + " delay " +
                             std::to_string(c.loadSeconds) + " after " + std::to_string(c.after);
    EXPECT_EQ(s.isInterstitialReady(), c.ready) << what;
    EXPECT_EQ(ready, c.ready) << what;
    EXPECT_EQ(bannerLoaded, c.ready) << what;
    // A failure is expected once the delay has passed with nothing to fill, as in the row {0, 1,
    // 5}. A slow load still under way, such as 30 s looked at after 5 s, has reported neither
    // success nor failure.
    EXPECT_EQ(failed, c.fillRate == 0 && c.after > c.loadSeconds) << what;
  }
}

TEST_F(TestAds, EventsReachTheHandlersOnTheNextFrame) {
  make({1, 0, 5, 1});
  service->loadInterstitial();
  engine.runFrame(kFrame);  // the load ends and its event is queued and delivered here
  ASSERT_TRUE(has(AdEvent::InterstitialReady));
  // Drops the load's events, so that the comparison below sees those of the show alone.
  events.clear();
  eventFrames.clear();
  service->showInterstitial();
  EXPECT_TRUE(events.empty()) << "nothing is called back from inside the request";
  // Read before the frame runs, while the handler reads the count during it, so frame + 1 means
  // delivery in the very next frame.
  const uint64_t frame = engine.time().frameCount();
  engine.runFrame(kFrame);
  EXPECT_EQ(events, (std::vector<AdEvent>{AdEvent::InterstitialOpened,
                                          AdEvent::InterstitialShowSucceeded}));
  EXPECT_EQ(eventFrames.front(), frame + 1);
}

TEST_F(TestAds, InterstitialCoversTheGameUntilClosed) {
  make({1, 1, 5, 1});
  // Showing with nothing loaded is answered by an event too, and that event needs a frame to
  // arrive.
  service->showInterstitial();
  run(0.1f);
  EXPECT_TRUE(has(AdEvent::InterstitialShowFailed)) << "nothing loaded yet";
  service->loadInterstitial();
  run(1.1f);
  ASSERT_TRUE(service->isInterstitialReady());
  service->showInterstitial();
  EXPECT_TRUE(shown("TestAds/TestInterstitial"));
  EXPECT_EQ(engine.find("TestAds/TestInterstitial/Title")->getComponent<engine::Text>()->text,
            "TEST AD");
  EXPECT_FALSE(service->isInterstitialReady()) << "an ad shows once";
  // 10 s is twice the video length in the settings, so an interstitial that closed on that timer
  // would be gone by now.
  run(10);
  EXPECT_TRUE(shown("TestAds/TestInterstitial")) << "it stays until the player closes it";
  ASSERT_TRUE(click("TestAds/TestInterstitial/CloseBtn"));
  run(0.1f);
  EXPECT_FALSE(shown("TestAds/TestInterstitial"));
  EXPECT_TRUE(has(AdEvent::InterstitialClosed));
}

TEST_F(TestAds, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  make({1, 1, 5, 1});
  EXPECT_FALSE(service->isRewardedVideoAvailable());
  run(1.1f);
  ASSERT_TRUE(service->isRewardedVideoAvailable()) << "videos load on their own";
  EXPECT_TRUE(has(AdEvent::RewardedVideoAvailabilityChanged));

  // Closed early: nothing earned.
  service->showRewardedVideo();
  // 2 of the 5 seconds have been watched, which leaves the 3 in the countdown text.
  run(2);
  EXPECT_EQ(engine.find("TestAds/TestRewardedVideo/Countdown")->getComponent<engine::Text>()->text,
            "Reward in 3 s - closing now earns nothing");
  ASSERT_TRUE(click("TestAds/TestRewardedVideo/CloseBtn"));
  run(0.1f);
  EXPECT_FALSE(has(AdEvent::RewardedVideoRewarded));
  EXPECT_TRUE(has(AdEvent::RewardedVideoClosed));
  // The next load starts with the close and not with the show: 2.1 s have passed since the show,
  // more than the 1 s delay, and no video is ready.
  EXPECT_FALSE(service->isRewardedVideoAvailable()) << "the next video is still loading";

  // Watched to the end: one reward, then the player closes it.
  run(1);
  // 0.1 s and then 1 s have run since the close, which is past the 1 s load delay.
  ASSERT_TRUE(service->isRewardedVideoAvailable());
  // Forgets the first viewing, so the count at the end covers the second video alone.
  events.clear();
  service->showRewardedVideo();
  // 4.9 s and then 0.2 s more put the two checks on either side of the 5 s end.
  run(4.9f);
  EXPECT_FALSE(has(AdEvent::RewardedVideoEnded));
  run(0.2f);
  EXPECT_TRUE(has(AdEvent::RewardedVideoEnded));
  EXPECT_EQ(engine.find("TestAds/TestRewardedVideo/Countdown")->getComponent<engine::Text>()->text,
            "Reward earned - close the ad to collect it");
  run(5);
  EXPECT_TRUE(shown("TestAds/TestRewardedVideo")) << "the page waits for the close";
  // Reaching the end and being paid are two events: the reward waits for the close, however long
  // the page stays open.
  EXPECT_FALSE(has(AdEvent::RewardedVideoRewarded));
  ASSERT_TRUE(click("TestAds/TestRewardedVideo/CloseBtn"));
  run(0.1f);
  EXPECT_FALSE(shown("TestAds/TestRewardedVideo"));
  // Counted rather than looked up with has(), because a reward paid twice must fail here.
  EXPECT_EQ(std::count(events.begin(), events.end(), AdEvent::RewardedVideoRewarded), 1);
}

TEST_F(TestAds, AnAppPauseStopsTheVideo) {
  // No load delay and a 2 s video: the short run below is enough for the first video to preload.
  make({1, 0, 2, 1});
  run(0.1f);
  service->showRewardedVideo();
  service->onApplicationPause(true);
  // 5 s of frames would cover the 2 s video more than twice, so the missing end shows that paused
  // frames do not count as watched.
  run(5);
  EXPECT_FALSE(has(AdEvent::RewardedVideoRewarded));
  EXPECT_FALSE(has(AdEvent::RewardedVideoEnded));
  service->onApplicationPause(false);
  run(2.1f);
  EXPECT_TRUE(has(AdEvent::RewardedVideoEnded));
}

TEST_F(TestAds, BannersTakeTheRequestedSizeAndPlace) {
  struct Case {
    ads::BannerSize size;
    ads::BannerPosition position;
    float w, h, y;  // y: the bottom of the banner in screen pixels (1280 x 720)
  };
  // A top banner's lower edge is the screen height less its own: 720 - 100 = 620 and 720 - 50 =
  // 670. Smart spans the full 1280, and the others are centred, so a width of 320 starts at x =
  // 480.
  const Case cases[] = {
      {ads::BannerSize::Standard, ads::BannerPosition::Bottom, 320, 50, 0},
      {ads::BannerSize::Large, ads::BannerPosition::Top, 320, 100, 620},
      {ads::BannerSize::MediumRectangle, ads::BannerPosition::Bottom, 300, 250, 0},
      {ads::BannerSize::Smart, ads::BannerPosition::Top, 1280, 50, 670},
  };
  make({1, 0.5f, 5, 1});
  for (const Case& c : cases) {
    service->loadBanner(c.size, c.position);
    run(0.1f);
    EXPECT_FALSE(shown("TestAds/TestBanner")) << "not before it has loaded and is displayed";
    // Together with the 0.1 s above this makes 0.6 s, past the 0.5 s load delay. The banner still
    // stays hidden until displayBanner() is called.
    run(0.5f);
    service->displayBanner();
    ASSERT_TRUE(shown("TestAds/TestBanner"));
    const engine::Rect r =
        engine::screenRect(*engine.find("TestAds/TestBanner"), engine.screenSize());
    EXPECT_FLOAT_EQ(r.w, c.w);
    EXPECT_FLOAT_EQ(r.h, c.h);
    EXPECT_FLOAT_EQ(r.y, c.y);
    EXPECT_EQ(r.x, (1280 - c.w) / 2);
    service->hideBanner();
    EXPECT_FALSE(shown("TestAds/TestBanner"));
  }
  // The banner is hidden by now, so it is reached through its parent. Its text is that of the last
  // case, the Smart size.
  const std::string label =
      engine.find("TestAds")->findChild("TestBanner")->child(0)->getComponent<engine::Text>()->text;
  EXPECT_EQ(label, "Test Ad - 1280 x 50 banner");
}

// Half the loads fill, the same ones for the same seed.
TEST(TestAdSeed, TheSameSeedFillsTheSameLoads) {
  // Returns the outcome of the loads in order, true for a filled one. The engine is new for each
  // call, so the seed is the one thing that differs between runs.
  auto fills = [](uint64_t seed) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& s = e.addSystem<DesktopAdService>(e, ads::DesktopAdSettings{0.5f, 0, 5, seed});
    s.initialize();
    std::vector<bool> out;
    s.on(AdEvent::InterstitialReady, [&](const ads::AdEventInfo&) { out.push_back(true); });
    s.on(AdEvent::InterstitialLoadFailed, [&](const ads::AdEventInfo&) { out.push_back(false); });
    for (int i = 0; i < 40; ++i) {
      // Uses up the ad of the previous round and closes its page, so that the next load starts
      // with none ready. After a load that did not fill there is no page, and the close button is
      // not found.
      if (s.isInterstitialReady()) s.showInterstitial();
      if (auto* close = e.find("TestAds/TestInterstitial/CloseBtn"))
        close->getComponent<engine::Button>()->click();
      s.loadInterstitial();
      // With no load delay, two frames are enough for the load to end and its event to arrive.
      e.runFrame(kFrame);
      e.runFrame(kFrame);
    }
    return out;
  };
  const std::vector<bool> a = fills(7);
  EXPECT_EQ(a, fills(7));
  EXPECT_NE(a, fills(8));
  const auto filled = std::count(a.begin(), a.end(), true);
  // With 40 results, about 20 fills are expected and 6 to 34 pass. The wide bounds check that both
  // outcomes occur without tying the test to one random sequence.
  EXPECT_GT(filled, 5);
  EXPECT_LT(filled, static_cast<long>(a.size()) - 5);
}

}  // namespace
