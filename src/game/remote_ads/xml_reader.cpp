/*
 * Runs the configuration downloads as a chain of routines, in which the main document leads to the
 * category document and that one to the menu ad picture, each link started only once the previous
 * one has succeeded. Both document routines keep their transfer in the shared www member and have
 * acceptDownload judge it, so they must run one after the other. The parsed documents then fill
 * the public fields value by value. readCache stands apart from the chain and reads a stored copy
 * on request.
 */
#include "game/remote_ads/xml_reader.h"

#include <ctime>
#include <filesystem>
#include "game/remote_ads/config_values.h"
#include "game/remote_ads/game_configs.h"
#include "game/remote_ads/remote_pictures.h"

#include "platform/core/engine.h"
#include "platform/core/regular_file.h"
#include "platform/storage/storage.h"
#include "platform/web/xml.h"

namespace {
constexpr const char* kWho = "XMLReader";
}

std::optional<web::XmlDocument> XMLReader::readCache(engine::Engine& engine,
                                                     const std::string& name, std::string& error) {
  const std::filesystem::path file = engine.dataDir() / name;
  if (engine::kindOf(file) == engine::FileKind::Other) {
    const std::string what = engine::describeKind(file);
    static constexpr const char* kJustTheFile[] = {""};
    std::string why;
    const std::filesystem::path aside =
        engine::moveAside(file, std::to_string(std::time(nullptr)), kJustTheFile, why);
    engine.log().error({kWho, ":: ", file.string(), " is ", what, ", not a regular file; ",
                        aside.empty() ? "it cannot be moved aside (" + why + ")"
                                      : "moved it to " + aside.string()});
    error = "not a regular file";
    return std::nullopt;
  }
  // With no web client the limit comes from a default WebLimits, so the cached file is still read
  // under a cap.
  const web::WebClient* client = web::WebClient::of(engine);
  const std::size_t cap =
      client ? client->limits().maxDocumentBytes : web::WebLimits{}.maxDocumentBytes;
  return web::XmlDocument::load(file, cap, error);
}

std::string XMLReader::mainDocumentUrl() {
  const XMLReader* reader = instance.get();
  return reader ? reader->xmlLink : std::string();
}

std::string XMLReader::categoryDocumentUrl() {
  const GameConfigs* configs = GameConfigs::instance.get();
  return configs ? configs->MenuAdUrl : std::string();
}

void XMLReader::start() {
  startRoutine(DownloadXMLFromServer());
}

std::optional<web::XmlDocument> XMLReader::acceptDownload(const char* root,
                                                          const std::string& cacheName) {
  engine::Log& log = engine().log();
  if (!www.succeeded()) {
    log.error({kWho, ":: download of ", www.url(), " failed: ", www.error()});
    return std::nullopt;
  }
  std::string error;
  std::optional<web::XmlDocument> doc = web::XmlDocument::parse(www.text(), error);
  // Well-formed XML is not enough: a network's sign-in page may parse, but its root would be html
  // rather than AdSetup, and it is dropped here.
  if (doc && !doc->firstElementByPath(root)) {
    error = std::string("the root element is not ") + root;
    doc.reset();
  }
  if (!doc) {
    // The cached copy from an earlier run stays: it is what the panels and the exit page read.
    log.error({kWho, ":: ", www.url(), " is not a configuration document (", error,
               "); the cached copy stays"});
    return std::nullopt;
  }
  // Reached only after both checks. The downloaded text itself is stored, and the caller gets the
  // parsed document without the outcome of the write being looked at.
  engine::writeFileAtomically(engine().dataDir() / cacheName, www.text(), log);
  return doc;
}

engine::Routine XMLReader::DownloadXMLFromServer() {
  co_await engine::seconds(0.1f);
  www = web::WebClient::fetch(engine(), xmlLink, web::DownloadKind::Document);
  co_await www;
  std::optional<web::XmlDocument> doc = acceptDownload("AdSetup", xmlName);
  if (!doc) co_return;
  // GetXMlData must stand first, because it sets the showMenuAd tested after it. A document with
  // showMenuAd at 1 but a malformed share list still starts no category download.
  if (GetXMlData(*doc) && showMenuAd == 1) startRoutine(GetMenuAdXmlData());
}

bool XMLReader::GetXMlData(const web::XmlDocument& doc) {
  engine::Log& log = engine().log();
  config::DocumentReader r(doc, log, kWho);

  web::XmlElement e = r.element("AdSetup/ShowAds");
  if (!e) return false;
  std::optional<int> n = r.number(e, "showMenuAd");
  if (!n) return false;
  showMenuAd = *n;
  if (!(n = r.number(e, "AdsActive"))) return false;
  showAds = *n;
  if (!(n = r.number(e, "showExitPage"))) return false;
  showexitPage = *n;

  if (!(e = r.element("AdSetup/AdsInPages"))) return false;
  std::optional<std::string> list = r.text(e, "pagetype");
  if (!list) return false;
  adsinPages = *list;
  // Emptied before appending, so that reading a second document replaces the entries instead of
  // adding to them.
  adsInPageList.clear();
  if (!r.appendList(adsinPages, "pagetype", adsInPageList)) return false;

  if (!(e = r.element("AdSetup/RateUs"))) return false;
  if (!(list = r.text(e, "RateLevelNum"))) return false;
  RateLvlNum = *list;
  // The count is taken from the raw text before it is parsed, so it is logged even when the list
  // is then rejected.
  log.error("rateinLevels array length::" +
            std::to_string(config::DocumentReader::partCount(RateLvlNum)));
  ratingPopInLevels.clear();
  if (!r.appendList(RateLvlNum, "RateLevelNum", ratingPopInLevels)) return false;

  if (!(e = r.element("AdSetup/ShareUs"))) return false;
  if (!(list = r.text(e, "ShareLevelNum"))) return false;
  ShareLevelNum = *list;
  sharingPopInLevels.clear();
  return r.appendList(ShareLevelNum, "ShareLevelNum", sharingPopInLevels);
}

engine::Routine XMLReader::GetMenuAdXmlData() {
  co_await engine::seconds(0.1f);
  // Looked up after the wait, so the address is the one in force now. Without a configuration
  // object the address is empty.
  const GameConfigs* configs = GameConfigs::instance.get();
  // Replaces the main document's transfer in www; that document has already been parsed and its
  // values read by now.
  www = web::WebClient::fetch(engine(), configs ? configs->MenuAdUrl : std::string(),
                              web::DownloadKind::Document);
  co_await www;
  std::optional<web::XmlDocument> doc = acceptDownload("GameCategory", kCategoryCacheName);
  if (!doc || !ReadCategoryDocument(*doc)) co_return;
  startRoutine(DownloadMenuAdImg(MenuAdImageUrl));
}

bool XMLReader::ReadCategoryDocument(const web::XmlDocument& doc) {
  config::DocumentReader r(doc, engine().log(), kWho);
  web::XmlElement e = r.element("GameCategory/commongame");
  if (!e) return false;
  std::optional<std::string> v = r.text(e, "MenuAdImageurl");
  if (!v) return false;
  MenuAdImageUrl = *v;
  if (!(v = r.text(e, "MenuAdImgLink"))) return false;
  // The picture address is already stored when the link turns out to be missing, but the false
  // result keeps the picture from being fetched.
  MenuAdImageLink = *v;
  return true;
}

engine::Routine XMLReader::DownloadMenuAdImg(std::string url) {
  return pictures::downloadInto(engine(), MenuAdImage, std::move(url), www.url());
}
