/*
 * Stands in for an ad network on the desktop with test ads drawn from the game's own widgets. A
 * load request becomes a timed entry whose outcome is drawn as it starts; onInput turns finished
 * entries into state flags and events, advances the running video and then has the base class
 * deliver the queue. Showing a full-screen ad uses up the loaded one, and its close button leads
 * back to the matching close method. initialize has to come first: until then banner and
 * interstitial requests are answered with a failure and no rewarded video is loaded.
 */
#include "platform/ads/desktop_ad_service.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/ui.h"

namespace ads {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

constexpr int kSortingOrder = 100;  // above every page of the game
constexpr float kReferenceWidth = 1280;
using namespace test_ad_look;

// The anchor doubles as the pivot, so the offset runs from a point of the parent to the same point
// of the new object. With anchor {1, 1} and offset {-30, -30}, the object's top-right corner sits
// 30 units in from the parent's top-right corner.
GameObject& rectObject(engine::Engine& e, GameObject& parent, std::string name, Vec2 anchor,
                       Vec2 offset, Vec2 size) {
  GameObject& o = e.createObject(std::move(name), &parent);
  auto& rect = o.addComponent<engine::RectTransform>();
  rect.anchorMin = rect.anchorMax = anchor;
  rect.pivot = anchor;
  rect.sizeDelta = size;
  o.transform().setLocalPosition({offset.x, offset.y, 0});
  return o;
}

engine::Text& text(engine::Engine& e, GameObject& parent, std::string name, Vec2 anchor,
                   Vec2 offset, Vec2 size, std::string content, float fontSize, Color color) {
  auto& t =
      rectObject(e, parent, std::move(name), anchor, offset, size).addComponent<engine::Text>();
  t.text = std::move(content);
  t.fontSize = fontSize;
  t.bold = true;
  t.color = color;
  return t;
}

// A full-screen ad page: an opaque face that takes every tap, the test-ad mark, its kind, and a
// close button in the top-right corner.
GameObject& adPage(engine::Engine& e, GameObject& root, const std::string& name,
                   const std::string& kind, engine::Button*& close) {
  GameObject& page = e.createObject(name, &root);
  page.addComponent<engine::RectTransform>().stretchToParent();
  page.addComponent<engine::Image>().color = kPageFace;
  text(e, page, "Title", {0.5f, 0.5f}, {0, 120}, {900, 120}, "TEST AD", 96, kMark);
  text(e, page, "Kind", {0.5f, 0.5f}, {0, 20}, {900, 60}, kind, 40, Color::white());
  GameObject& button = rectObject(e, page, "CloseBtn", {1, 1}, {-30, -30}, {170, 70});
  button.addComponent<engine::Image>().color = kClose;
  // Handed back through the reference because the two pages share this builder but need different
  // close handlers.
  close = &button.addComponent<engine::Button>();
  text(e, button, "Label", {0.5f, 0.5f}, {0, 0}, {170, 70}, "CLOSE", 30, Color::white());
  page.setActive(false);
  return page;
}

// The banner's size in canvas units on the 1280 x 720 reference canvas.
Vec2 bannerSize(BannerSize size) {
  switch (size) {
    case BannerSize::Standard:
      return {320, 50};
    case BannerSize::Large:
      return {320, 100};
    case BannerSize::MediumRectangle:
      return {300, 250};
    case BannerSize::Smart:
      break;
  }
  return {kReferenceWidth, 50};  // the whole width, at the height a landscape phone gets
}

}  // namespace

DesktopAdService::DesktopAdService(engine::Engine& engine, DesktopAdSettings settings)
    : engine_(engine), settings_(settings), random_(settings.seed ^ 0xad5eedull) {
  settings_.fillRate = std::clamp(settings_.fillRate, 0.0f, 1.0f);
  settings_.loadSeconds = std::max(settings_.loadSeconds, 0.0f);
  settings_.videoSeconds = std::max(settings_.videoSeconds, 0.0f);
}

// The outcome is drawn here rather than when the load ends, one draw per start, so the sequence of
// results depends on the order of the requests. Starting a load that is still pending overwrites
// it: the earlier request then gets no result of its own.
void DesktopAdService::start(Load& load) {
  load.pending = true;
  load.fills = random_.value() < settings_.fillRate;
  load.due = engine_.time().unscaledTime() + settings_.loadSeconds;
}

bool DesktopAdService::due(Load& load) {
  // The small tolerance keeps a rounding error in the summed clock from pushing a load that is due
  // now into the next frame.
  if (!load.pending || engine_.time().unscaledTime() + 1e-9 < load.due) return false;
  // Clearing the flag makes a finished load report true once; later calls return false until start
  // is called again.
  load.pending = false;
  return true;
}

void DesktopAdService::ensureUi() {
  if (root_) return;
  engine_.batch([&] {
    GameObject& root = engine_.createObject("TestAds");
    root.addComponent<engine::Canvas>().sortingOrder = kSortingOrder;
    engine_.dontDestroyOnLoad(root);
    root_ = root;

    GameObject& banner = rectObject(engine_, root, "TestBanner", {0.5f, 0}, {0, 0}, {320, 50});
    banner.addComponent<engine::Image>().color = kBannerFace;
    banner.addComponent<engine::Button>().onClick.add([this] {
      post(AdEvent::BannerClicked);
      post(AdEvent::BannerLeftApplication);
    });
    bannerLabel_ =
        text(engine_, banner, "Label", {0.5f, 0.5f}, {0, 0}, {320, 50}, "Test Ad", 20, kInk);
    // The label follows the banner's rectangle, so loadBanner can resize the banner without
    // touching the label's size.
    bannerLabel_->gameObject().getComponent<engine::RectTransform>()->stretchToParent();
    banner.setActive(false);
    banner_ = banner;

    // Both adPage calls write to this one pointer, so the interstitial's handler must be attached
    // before the second call replaces it.
    engine::Button* close = nullptr;
    interstitial_ = adPage(engine_, root, "TestInterstitial", "Interstitial", close);
    close->onClick.add([this] { closeInterstitial(); });

    GameObject& video = adPage(engine_, root, "TestRewardedVideo", "Rewarded video", close);
    close->onClick.add([this] { closeRewardedVideo(); });
    countdown_ = text(engine_, video, "Countdown", {0.5f, 0.5f}, {0, -80}, {900, 60}, "", 36,
                      Color::white());
    rewarded_ = video;
  });
}

void DesktopAdService::initialize() {
  // A repeated call must not restart the rewarded load, which would push back its due time and use
  // up another random draw.
  if (initialized_) return;
  initialized_ = true;
  engine_.log().info("test ads: started");
  // Rewarded videos load on their own from the start, as mediation services do.
  start(rewardedLoad_);
}

// --- Banner ------------------------------------------------------------------------------------

void DesktopAdService::loadBanner(BannerSize size, BannerPosition position) {
  if (!initialized_) {
    post(AdEvent::BannerLoadFailed, false, "the ad service is not started");
    return;
  }
  ensureUi();
  GameObject* banner = banner_.get();
  if (!banner) return;
  auto* rect = banner->getComponent<engine::RectTransform>();
  const Vec2 wh = bannerSize(size);
  const bool top = position == BannerPosition::Top;
  // Anchor and pivot move to the same edge together, so the banner lies flush with it and grows
  // inwards whatever its height.
  rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, top ? 1.0f : 0.0f};
  rect->sizeDelta = wh;
  // The text scales with the height up to a cap: a 50-unit banner gets 20, while 100 units would
  // give 40 and is held at 22.
  if (engine::Text* label = bannerLabel_.get()) label->fontSize = std::min(22.0f, wh.y * 0.4f);
  if (engine::Text* label = bannerLabel_.get())
    label->text = "Test Ad - " + std::to_string(static_cast<int>(wh.x)) + " x " +
                  std::to_string(static_cast<int>(wh.y)) + " banner";
  // A new request withdraws the current banner at once, and displayBanner does nothing until this
  // load has filled.
  bannerLoaded_ = false;
  banner->setActive(false);
  start(bannerLoad_);
}

void DesktopAdService::displayBanner() {
  if (!bannerLoaded_) return;
  if (GameObject* banner = banner_.get()) banner->setActive(true);
}

void DesktopAdService::hideBanner() {
  // bannerLoaded_ stays set, so displayBanner can bring the same banner back without another load.
  if (GameObject* banner = banner_.get()) banner->setActive(false);
}

// --- Interstitial ------------------------------------------------------------------------------

void DesktopAdService::loadInterstitial() {
  if (!initialized_) {
    post(AdEvent::InterstitialLoadFailed, false, "the ad service is not started");
    return;
  }
  // A request made while an ad is ready or on its way is dropped without an event. One made while
  // an interstitial is showing does start, because showing has already cleared the ready flag.
  if (interstitialReady_ || interstitialLoad_.pending) return;
  start(interstitialLoad_);
}

bool DesktopAdService::isInterstitialReady() const {
  // The next ad may finish loading behind the open page; it counts as ready once that page is
  // closed.
  return interstitialReady_ && !interstitialShowing_;
}

void DesktopAdService::showInterstitial() {
  if (!isInterstitialReady()) {
    post(AdEvent::InterstitialShowFailed, false, "no interstitial is ready");
    return;
  }
  ensureUi();
  interstitialReady_ = false;
  interstitialShowing_ = true;
  if (GameObject* page = interstitial_.get()) page->setActive(true);
  engine_.log().info("test ads: interstitial shown");
  post(AdEvent::InterstitialOpened);
  post(AdEvent::InterstitialShowSucceeded);
}

void DesktopAdService::closeInterstitial() {
  if (!interstitialShowing_) return;
  interstitialShowing_ = false;
  if (GameObject* page = interstitial_.get()) page->setActive(false);
  engine_.log().info("test ads: interstitial closed");
  post(AdEvent::InterstitialClosed);
}

// --- Rewarded video ----------------------------------------------------------------------------

bool DesktopAdService::isRewardedVideoAvailable() const {
  return rewardedAvailable_ && !rewardedShowing_;
}

void DesktopAdService::showRewardedVideo() {
  if (!isRewardedVideoAvailable()) {
    post(AdEvent::RewardedVideoShowFailed, false, "no rewarded video is available");
    return;
  }
  ensureUi();
  rewardedAvailable_ = false;
  rewardedShowing_ = true;
  rewardEarned_ = false;
  watched_ = 0;
  // No countdown value equals -1, so the showCountdown call below writes fresh text even after an
  // earlier video.
  shownSeconds_ = -1;
  if (GameObject* page = rewarded_.get()) page->setActive(true);
  showCountdown();
  engine_.log().info("test ads: rewarded video shown");
  post(AdEvent::RewardedVideoAvailabilityChanged, false);
  post(AdEvent::RewardedVideoOpened);
  post(AdEvent::RewardedVideoStarted);
}

// Rewrites the text only when what it says changes. shownSeconds_ holds the number on display,
// with 0 standing for the reward message; the running countdown never goes below 1, so the two
// cannot be confused.
void DesktopAdService::showCountdown() {
  engine::Text* t = countdown_.get();
  if (!t) return;
  if (rewardEarned_) {
    if (shownSeconds_ == 0) return;
    shownSeconds_ = 0;
    t->text = "Reward earned - close the ad to collect it";
    return;
  }
  // Rounds up, so a 5 second video reads 5 at the start, 4 once 1 second is watched and 1 at 4.5
  // seconds. The subtracted 1e-6 stops a tiny excess over a whole number from showing one second
  // too many.
  const int left =
      std::max(1, static_cast<int>(std::ceil(settings_.videoSeconds - watched_ - 1e-6)));
  if (left == shownSeconds_) return;
  shownSeconds_ = left;
  t->text = "Reward in " + std::to_string(left) + " s - closing now earns nothing";
}

void DesktopAdService::closeRewardedVideo() {
  if (!rewardedShowing_) return;
  rewardedShowing_ = false;
  if (GameObject* page = rewarded_.get()) page->setActive(false);
  engine_.log().info(rewardEarned_ ? "test ads: rewarded video closed after the reward"
                                   : "test ads: rewarded video closed early, no reward");
  post(AdEvent::RewardedVideoClosed);
  // The reward comes with the close, so the game goes on once the player is back.
  if (rewardEarned_) post(AdEvent::RewardedVideoRewarded, false, "DefaultRewardedVideo");
  // Loading waits for the close, so no new video becomes available while one is on screen, and an
  // early close also leads to a new load.
  start(rewardedLoad_);  // the next video
}

void DesktopAdService::onApplicationPause(bool paused) {
  // Holds back only the watched time in onInput; the due times of loads are not moved.
  paused_ = paused;
  engine_.log().info(paused ? "test ads: app paused" : "test ads: app resumed");
}

// --- Frame -------------------------------------------------------------------------------------

void DesktopAdService::onInput(engine::Engine& engine) {
  if (due(bannerLoad_)) {
    bannerLoaded_ = bannerLoad_.fills;
    if (bannerLoaded_)
      post(AdEvent::BannerLoaded);
    else
      post(AdEvent::BannerLoadFailed, false, "no fill");
  }
  if (due(interstitialLoad_)) {
    interstitialReady_ = interstitialLoad_.fills;
    if (interstitialReady_)
      post(AdEvent::InterstitialReady);
    else
      post(AdEvent::InterstitialLoadFailed, false, "no fill");
  }
  if (due(rewardedLoad_)) {
    if (rewardedLoad_.fills) {
      rewardedAvailable_ = true;
      post(AdEvent::RewardedVideoAvailabilityChanged, true);
    } else {
      // An unfilled rewarded load posts no event, since availability has not changed. Even with a
      // zero wait the retry is looked at in the next onInput, so this cannot loop within a frame.
      start(rewardedLoad_);  // tries again after another wait
    }
  }
  // Once the reward is earned the clock stops, so the ended event is posted once per video; the
  // page stays up until the player closes it.
  if (rewardedShowing_ && !rewardEarned_ && !paused_) {
    watched_ += engine.time().unscaledDeltaTime();
    if (watched_ + 1e-6 >= settings_.videoSeconds) {
      rewardEarned_ = true;
      engine_.log().info("test ads: rewarded video watched to the end");
      post(AdEvent::RewardedVideoEnded);
    }
    showCountdown();
  }
  // Comes last so that the events posted above reach their handlers in this same pass instead of a
  // frame later.
  AdService::onInput(engine);
}

}  // namespace ads
