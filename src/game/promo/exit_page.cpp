/*
 * Opens one of two exit confirmations on the back key and fills the online one with a scrolling
 * list of advertised games. The first online press starts a routine that waits briefly, clears
 * leftovers, reads the cached category document and passes it to ReadDocument, which copies the
 * entry template once per numbered entry. The link list, the copies and each copy's exitAdCount
 * share one zero-based index, which a tap uses to find its link through ExitPage::instance. After
 * a complete build, later presses only show the page.
 */
#include "game/promo/exit_page.h"

#include "game/remote_ads/config_values.h"
#include "game/remote_ads/game_configs.h"
#include "game/remote_ads/remote_pictures.h"
#include "game/remote_ads/xml_reader.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"
#include "platform/ui/ui.h"
#include "platform/url/url_opener.h"
#include "platform/web/xml.h"

namespace {
constexpr const char* kWho = "ExitPage";
}

void ExitPage::update() {
  if (engine().input().getKeyDown("Escape")) OnBackKey();
}

void ExitPage::OnBackKey() {
  const XMLReader* reader = XMLReader::instance.get();
  if (GameConfigs::isWifi_OR_Data_Availble() && reader && reader->showexitPage == 1) {
    refs::setActive(exitWithInternet, true);
    // A second press while a build is waiting to start would build the list twice.
    if (!isExitImagesDownloaded && !building_) {
      building_ = true;
      startRoutine(SetExitAdImagesFromXml(0.1f));
    }
  } else {
    refs::setActive(exitWithoutInternet, true);
  }
}

void ExitPage::CloseExitObj(engine::Ref<engine::GameObject> obj) {
  refs::setActive(obj, false);
}

void ExitPage::QuitGame() {
  engine().log().info("ExitPage:: quit");
  engine().requestQuit();
}

void ExitPage::clearEntries() {
  // A handle whose object is already gone reads null and is skipped. All three lists are emptied
  // together because they share their indexes.
  for (const auto& entry : exitAdImages)
    if (engine::GameObject* o = entry.get()) engine().destroy(*o);
  exitAdImages.clear();
  exitAdsImgUrlList.clear();
  exitAdsLinkList.clear();
}

engine::Routine ExitPage::SetExitAdImagesFromXml(float waittime) {
  co_await engine::seconds(waittime);
  // No co_await follows, so the rest runs in one go, and dropping the flag here covers the early
  // co_return as well.
  building_ = false;
  clearEntries();
  std::string error;
  std::optional<web::XmlDocument> doc =
      XMLReader::readCache(engine(), XMLReader::kCategoryCacheName, error);
  if (!doc) {
    engine().log().error({kWho, ":: no category document to read (", error, ")"});
    co_return;
  }
  // Set when all entries exist. Their pictures may still be loading, each in a routine of its own.
  if (ReadDocument(*doc)) isExitImagesDownloaded = true;
}

bool ExitPage::ReadDocument(const web::XmlDocument& doc) {
  config::DocumentReader r(doc, engine().log(), kWho);
  web::XmlElement e = r.element("GameCategory/ExitAds");
  if (!e) return false;
  std::optional<int> n = r.number(e, "TotalExitAds");
  if (!n) return false;
  totalExitAds = *n;
  engine::GameObject* original = exitAdObj.get();
  engine::GameObject* content = scrollContent.get();
  for (int i = 1; i <= totalExitAds; ++i) {
    std::optional<std::string> url = r.text(e, "ExitAdImgUrl_" + std::to_string(i));
    if (!url) return false;
    std::optional<std::string> link = r.text(e, "ExitAdLink_" + std::to_string(i));
    if (!link) return false;
    // Tested inside the loop, so a document announcing 0 entries counts as complete even without a
    // template.
    if (!original || !content) {
      engine().log().error({kWho, ":: the scene has no entry template or list"});
      return false;
    }
    exitAdsImgUrlList.push_back(*url);
    exitAdsLinkList.push_back(*link);
    // The copy keeps the template's active state.
    engine::GameObject& copy = engine().instantiate(*original);
    // Attributes count from 1 and the lists from 0: ExitAdLink_3 is stored at exitAdsLinkList[2],
    // and its copy gets exitAdCount 2.
    if (auto* tap = copy.getComponent<OnExitAdClicked>()) tap->exitAdCount = i - 1;
    copy.setParent(content, true);
    copy.transform().setLocalScale(engine::Vec3::one());
    copy.setName("ExitAd_" + std::to_string(i));
    exitAdImages.emplace_back(&copy);
    if (auto* image = copy.getComponent<engine::Image>())
      startRoutine(pictures::downloadInto(engine(), image, *url, XMLReader::categoryDocumentUrl()));
  }
  return true;
}

void OnExitAdClicked::ExitAdClicked() {
  ExitPage* page = ExitPage::instance.get();
  if (!page || exitAdCount < 0 || exitAdCount >= static_cast<int>(page->exitAdsLinkList.size())) {
    engine().log().error("ExitPage:: no link for entry " + std::to_string(exitAdCount));
    return;
  }
  engine::openUrl(engine(), page->exitAdsLinkList[exitAdCount]);
}
