// The ad mediation seam: banners, interstitials and rewarded videos. The game asks through the
// operations below and hears back through events; whatever thread a backend's SDK calls back on,
// events reach the handlers on the main thread, at the input pass of the next frame.
//
// An engine system: behaviours reach the service through their engine
// (`engine.system<ads::AdService>()`); the app picks the backend.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace ads {

enum class BannerSize { Standard, Large, MediumRectangle, Smart };
enum class BannerPosition { Top, Bottom };

enum class AdEvent : uint8_t {
  BannerLoaded,
  BannerLoadFailed,  // text: the error
  BannerClicked,
  BannerScreenPresented,
  BannerScreenDismissed,
  BannerLeftApplication,
  InterstitialReady,
  InterstitialLoadFailed,  // text: the error
  InterstitialShowSucceeded,
  InterstitialShowFailed,  // text: the error
  InterstitialClicked,
  InterstitialOpened,
  InterstitialClosed,
  RewardedVideoOpened,
  RewardedVideoClosed,
  RewardedVideoAvailabilityChanged,  // available: the new state
  RewardedVideoStarted,
  RewardedVideoEnded,
  RewardedVideoRewarded,    // text: the placement
  RewardedVideoShowFailed,  // text: the error
};
inline constexpr std::size_t kAdEventCount =
    static_cast<std::size_t>(AdEvent::RewardedVideoShowFailed) + 1;  // one past the last event

struct AdEventInfo {
  AdEvent event;
  bool available = false;
  std::string text;
};

class AdService : public engine::EngineSystem {
 public:
  using Handler = std::function<void(const AdEventInfo&)>;

  // Starts the service once the player has consented to ads; a backend asks its network for
  // nothing before this (no preloads either).
  virtual void initialize() {}
  virtual void loadBanner(BannerSize size, BannerPosition position) = 0;
  virtual void displayBanner() = 0;
  virtual void hideBanner() = 0;
  virtual void loadInterstitial() = 0;
  // True only when a show would succeed now.
  virtual bool isInterstitialReady() const = 0;
  virtual void showInterstitial() = 0;
  // True only when a show would succeed now.
  virtual bool isRewardedVideoAvailable() const = 0;
  virtual void showRewardedVideo() = 0;
  virtual void onApplicationPause(bool paused) = 0;

  // Adds a handler for one event; handlers stay for the life of the service and run in the
  // order they were added.
  void on(AdEvent event, Handler handler);

  // Queues an event for the main thread; safe from any thread.
  void post(AdEvent event, bool available = false, std::string text = {});
  // Runs the handlers of every queued event (main thread). Events posted by a handler wait for
  // the next frame, as a backend's own callbacks would.
  void deliverEvents();

  void onInput(engine::Engine&) override { deliverEvents(); }

 private:
  std::array<std::vector<Handler>, kAdEventCount> handlers_;
  // Handlers added while events are being delivered join after the delivery.
  std::vector<std::pair<AdEvent, Handler>> added_;
  bool inDelivery_ = false;
  std::mutex queueMutex_;
  std::vector<AdEventInfo> queue_;
  std::vector<AdEventInfo> delivering_;
};

}  // namespace ads
