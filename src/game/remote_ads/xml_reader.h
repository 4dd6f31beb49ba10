// The remote configuration: downloads the main configuration document when it starts, keeps a
// copy in the storage folder and parses it; when the menu ad is on it fetches the category
// document (the menu ad's picture and link, the exit page's games) and then the menu ad picture.
// Until a document has been read every value holds its initial state, which switches the menu
// ad, the level-end interstitial, the exit page and the prompts off.
//
// A download that fails ends its routine and leaves every value and cache file as it was. A
// download that is not a well-formed document of the expected kind is refused before it reaches
// the cache, so one bad response never spoils the copy the more-games panels and the exit page
// read; a good one replaces the cache whole (temporary file, then rename).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"
#include "platform/web/download.h"

namespace web {
class XmlDocument;
}

class XMLReader : public engine::Behaviour {
  ENGINE_COMPONENT(XMLReader)
 public:
  static inline engine::Ref<XMLReader> instance;
  // The category document's cache in the storage folder.
  static constexpr const char* kCategoryCacheName = "allcommon.xml";

  std::string xmlLink;                // address of the main configuration document
  std::string xmlName = "allcommon";  // its cached copy in the storage folder
  web::Download www;                  // the document download in flight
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

  // A cached document of the storage folder (`kCategoryCacheName`, `xmlName`), parsed. Read only
  // when it is a regular file no larger than a download may be; anything else in its place is
  // moved aside with one error line (a good download puts a fresh copy there).
  static std::optional<web::XmlDocument> readCache(engine::Engine& engine, const std::string& name,
                                                   std::string& error);

  // Where the cached main and category documents come from (this session's addresses): what the
  // picture addresses they name are judged by.
  static std::string mainDocumentUrl();
  static std::string categoryDocumentUrl();

  // The level pages' test: an interstitial is wanted when a level ends.
  static bool levelEndAdsOn() {
    const XMLReader* reader = instance.get();
    return reader && reader->showAds == 1;
  }

  // Steps 3 to 10 of the main routine on a parsed main document: the flags, then the page, rate
  // and share lists, in that order. Stops at the first missing or malformed value (what was read
  // before keeps its new value); true when every value was read.
  bool GetXMlData(const web::XmlDocument& doc);
  // The menu ad's picture address and link from a parsed category document.
  bool ReadCategoryDocument(const web::XmlDocument& doc);

 protected:
  void onCreated() override { instance = this; }
  void start() override;

 private:
  engine::Routine DownloadXMLFromServer();
  engine::Routine GetMenuAdXmlData();
  engine::Routine DownloadMenuAdImg(std::string url);
  // The finished download parsed as a document with root `root`, written over `cacheName`; null
  // (logged) when the download failed or is not such a document.
  std::optional<web::XmlDocument> acceptDownload(const char* root, const std::string& cacheName);
};
