// The desktop's ad service: our own test ads, drawn with the game's widgets so the whole ad flow
// can be seen, played and scripted. Every ad says it is a test ad.
//
//   banner        a bar of the requested size at the top or bottom ("TestAds/TestBanner")
//   interstitial  a full-screen page with a close button ("TestAds/TestInterstitial/CloseBtn")
//   rewarded      a full-screen page counting down the video; watched to the end it earns the
//                 reward, closed before that it earns nothing
//                 ("TestAds/TestRewardedVideo/CloseBtn")
//
// Until `initialize` (the player's consent) it loads, shows and preloads nothing: a request
// before then fails at once. Loads finish `loadSeconds` after the request and fill with probability
// `fillRate`, drawn from the run's seed, so a headless run plays the same every time. Time is
// unscaled: a video runs on while the game is paused, as a real one does; an app pause stops it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ads/ad_service.h"
#include "platform/core/math.h"
#include "platform/core/random.h"

namespace engine {
class Text;
}

namespace ads {

// The test ads' colours (the window tests look for them on screen): a pale banner with dark
// letters, dark pages with the gold "TEST AD" title and a red close key.
namespace test_ad_look {
inline constexpr engine::Color kBannerFace = engine::Color::hex(0xfff1a8);
inline constexpr engine::Color kPageFace = engine::Color::hex(0x101820, 0.97f);
inline constexpr engine::Color kInk = engine::Color::hex(0x1b1b1b);
inline constexpr engine::Color kMark = engine::Color::hex(0xffc93c);
inline constexpr engine::Color kClose = engine::Color::hex(0xe74c3c);
}  // namespace test_ad_look

struct DesktopAdSettings {
  float fillRate = 1;      // 0: no ad ever fills, 1: every load fills
  float loadSeconds = 1;   // from a load request to its result
  float videoSeconds = 5;  // length of a rewarded video
  uint64_t seed = 1;
};

class DesktopAdService : public AdService {
 public:
  DesktopAdService(engine::Engine& engine, DesktopAdSettings settings);

  void initialize() override;
  bool initialized() const { return initialized_; }

  void loadBanner(BannerSize size, BannerPosition position) override;
  void displayBanner() override;
  void hideBanner() override;
  void loadInterstitial() override;
  bool isInterstitialReady() const override;
  void showInterstitial() override;
  bool isRewardedVideoAvailable() const override;
  void showRewardedVideo() override;
  void onApplicationPause(bool paused) override;

  void onInput(engine::Engine& engine) override;

 private:
  // A load in flight: when it ends and whether it fills.
  struct Load {
    bool pending = false;
    bool fills = false;
    double due = 0;
  };
  void start(Load& load);
  bool due(Load& load);
  void ensureUi();
  void closeInterstitial();
  void closeRewardedVideo();
  void showCountdown();

  engine::Engine& engine_;
  DesktopAdSettings settings_;
  engine::Random random_;

  engine::Ref<engine::GameObject> root_, banner_, interstitial_, rewarded_;
  engine::Ref<engine::Text> bannerLabel_, countdown_;

  Load bannerLoad_, interstitialLoad_, rewardedLoad_;
  bool bannerLoaded_ = false;
  bool interstitialReady_ = false;
  bool interstitialShowing_ = false;
  bool rewardedAvailable_ = false;
  bool rewardedShowing_ = false;
  bool rewardEarned_ = false;
  bool paused_ = false;
  bool initialized_ = false;
  double watched_ = 0;
  int shownSeconds_ = -1;
};

}  // namespace ads
