// The parsed remote configuration. Until a document has been read every value holds its initial
// state, which switches the menu ad, the level-end interstitial, the exit page and the prompts off.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/ui.h"

class XMLReader : public engine::Behaviour {
  ENGINE_COMPONENT(XMLReader)
 public:
  static inline engine::Ref<XMLReader> instance;

  std::string xmlLink;                // address of the main configuration document
  std::string xmlName = "allcommon";  // its cached copy in the storage folder
  int showMenuAd = 0;                 // 1: menu ad on, and the category document is fetched
  int showAds = 0;                    // 1: an interstitial is offered when a level ends
  int showexitPage = 0;               // 1: the back key opens the exit page with ads
  std::string adsinPages;
  std::vector<float> adsInPageList;
  std::string RateLvlNum;
  std::vector<int> ratingPopInLevels;
  std::string ShareLevelNum;
  std::vector<int> sharingPopInLevels;
  std::string MenuAdImageUrl;
  std::string MenuAdImageLink;
  engine::Ref<engine::Image> MenuAdImage;
  ENGINE_REFS(MenuAdImage)

  // The level pages' test: an interstitial is wanted when a level ends.
  static bool levelEndAdsOn() {
    const XMLReader* reader = instance.get();
    return reader && reader->showAds == 1;
  }

 protected:
  void onCreated() override { instance = this; }
};
