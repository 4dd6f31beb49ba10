// The cross-promotion panels of a scene: the rotating more-games icons, the rotating native ads
// and the level-complete ad, read from the cached main configuration document 1.5 s after the
// behaviour starts (only when the network is up then) and filled with downloaded pictures.
//
// The templates (`moreGamesAdObj`, `nativeAdObj`) are scene objects that are both copied once per
// entry and switched on and off with their panel; copies go under the matching position object.
#pragma once

#include <string>
#include <vector>

#include "game/remote_ads/page_panels.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

namespace web {
class XmlDocument;
}

class MoreGames : public engine::Behaviour, public PagePanels {
  ENGINE_COMPONENT(MoreGames)
 public:
  static inline engine::Ref<MoreGames> instance;

  engine::Ref<engine::GameObject> nativeAdObj;
  engine::Ref<engine::GameObject> nativeAdPos;
  int totalNativeAds = 0;
  int showNativeAd = 0;
  std::vector<engine::Ref<engine::GameObject>> nativeAdImages;
  std::vector<std::string> nativeAdsImgUrlList;
  std::vector<std::string> nativeAdsLinkList;
  int nativeAdCount = 0;

  engine::Ref<engine::GameObject> moreGamesAdObj;
  engine::Ref<engine::GameObject> moreGamesAdPos;
  int totalMoreGames = 0;
  int showMoreGames = 0;
  std::vector<engine::Ref<engine::GameObject>> moreGamesAdImages;
  std::vector<std::string> moregamesImgUrlList;
  std::vector<std::string> moregamesLinkList;
  int moreGamesAdCount = 0;

  engine::Ref<engine::Image> LcAdImg;
  std::string LcAdLink;
  int showLcAd = 0;
  engine::Ref<engine::GameObject> lcAdObj;
  ENGINE_REFS(nativeAdObj, nativeAdPos, moreGamesAdObj, moreGamesAdPos, LcAdImg, lcAdObj)

  void EnableMoreGamesAd() override;
  void SetNextMoreGamesAd();
  void DisableMoreGamesAd() override;
  void EnableNativeAd() override;
  void SetNextNativeAd();
  void DisableNativeAd() override;
  void ShowLCAd();
  void DisableLCAd();
  void LcAdClicked();

  // Loading steps 3 to 5 on a parsed main document: the level-complete ad, the native ads, then
  // the icons. Stops at the first missing or malformed value, keeping what was built so far.
  bool ReadDocument(const web::XmlDocument& doc);

 protected:
  void onCreated() override { instance = this; }
  void start() override;

 private:
  engine::Routine GetMgAndNativeAdFromXml(float waittime);
  // Copies `templ` under `pos` as entry i (from 1), names it and starts its picture.
  engine::GameObject* buildEntry(const engine::Ref<engine::GameObject>& templ,
                                 const engine::Ref<engine::GameObject>& pos, const char* prefix,
                                 int i, const std::string& pictureUrl);
};

// On the icon template: the tapped icon's link, then the next icon 1.5 s later.
class OnMoreGamesAdClicked : public engine::Behaviour {
  ENGINE_COMPONENT(OnMoreGamesAdClicked)
 public:
  int moregamesAdCount = 0;
  void MoreGamesAdCLicked();

 private:
  engine::Routine ShowNextMoreGame(float waittime);
};

// On the native ad template: the tapped ad's link, then the next ad 1.5 s later.
class OnNativeAdClicked : public engine::Behaviour {
  ENGINE_COMPONENT(OnNativeAdClicked)
 public:
  int nativeAdCount = 0;
  void NativeAdClicked();

 private:
  engine::Routine SetNextNativeAd(float waittime);
};

// On the level-complete page: its level-complete ad shows with the page (when the network is up
// and the configuration has it on) and goes with it.
class LcAdOnPage : public engine::Behaviour {
  ENGINE_COMPONENT(LcAdOnPage)
 protected:
  void onEnabled() override;
  void onDisabled() override;
};

// A more-games button: opens the label's developer page in the store.
class MoreGamesBtn : public engine::Behaviour {
  ENGINE_COMPONENT(MoreGamesBtn)
 public:
  void MoreGamesBtnClicked();

 protected:
  void start() override;
};

// The label logos of the settings page.
class SettingsCompanyLogo : public engine::Behaviour {
  ENGINE_COMPONENT(SettingsCompanyLogo)
 public:
  std::vector<engine::Ref<engine::GameObject>> companyLogos;
  void EnableCompanyLogo();
};
