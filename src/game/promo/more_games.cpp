/*
 * Loads the promotion settings once per scene, builds a hidden copy for each advertised game, and
 * then shows the copies in rotation. After start's delay, ReadDocument stores the switches, totals
 * and links that the Enable and Show methods check, so those methods do nothing until it has run.
 * Each Enable call moves a counter on and switches on the copy it names. A tap opens the link for
 * the copy's own index, then hides the panel and enables it again after a delay, which brings the
 * next entry.
 */
#include "game/promo/more_games.h"

#include "game/remote_ads/config_values.h"
#include "game/remote_ads/game_configs.h"
#include "game/remote_ads/remote_pictures.h"
#include "game/remote_ads/xml_reader.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"
#include "platform/url/url_opener.h"
#include "platform/web/xml.h"

namespace {

constexpr const char* kWho = "MoreGames";

// Deactivates copies 0 to count - 1 (those that were built).
void deactivateCopies(const std::vector<engine::Ref<engine::GameObject>>& copies, int count) {
  // The size check matters when loading stopped early: with a count of 5 and 3 copies built, only
  // 0 to 2 are touched.
  for (int i = 0; i < count && i < static_cast<int>(copies.size()); ++i)
    refs::setActive(copies[i], false);
}

// The rotation step shared by both kinds: the counter moves on (back to 0 after the last entry)
// and the copy it names is switched on when it was built.
void advance(int& counter, int total, const std::vector<engine::Ref<engine::GameObject>>& copies) {
  // With a total of 3 the counter goes 0, 1, 2, 0. It starts at 0 and moves before it is used, so
  // the first call shows copy 1; with a total of 1 it wraps straight back to copy 0.
  const int next = counter + 1;
  counter = next == total ? 0 : next;
  // The total comes from the document, while copies holds only what was built. If the counter
  // names an entry that was not built, it still moves on but nothing is switched on.
  if (counter >= 0 && counter < static_cast<int>(copies.size()))
    refs::setActive(copies[counter], true);
}

}  // namespace

void MoreGames::start() {
  // Without network this scene shows none of these panels, even if the network comes back.
  if (!GameConfigs::isWifi_OR_Data_Availble()) return;
  startRoutine(GetMgAndNativeAdFromXml(1.5f));
}

engine::Routine MoreGames::GetMgAndNativeAdFromXml(float waittime) {
  co_await engine::seconds(waittime);
  const XMLReader* reader = XMLReader::instance.get();
  // Read after the wait, so the name the reader holds by then picks the cached document. Without a
  // reader the fixed name is used.
  const std::string name = reader ? reader->xmlName : std::string("allcommon");
  std::string error;
  std::optional<web::XmlDocument> doc = XMLReader::readCache(engine(), name, error);
  if (!doc) {
    engine().log().error({kWho, ":: no configuration document to read (", error, ")"});
    co_return;
  }
  ReadDocument(*doc);
}

// Returns the hidden copy, or null when the scene lacks the template or the position, which makes
// ReadDocument stop. The caller stores the copy and gives its tap component the index i - 1.
engine::GameObject* MoreGames::buildEntry(const engine::Ref<engine::GameObject>& templ,
                                          const engine::Ref<engine::GameObject>& pos,
                                          const char* prefix, int i,
                                          const std::string& pictureRef) {
  engine::GameObject* original = templ.get();
  engine::GameObject* parent = pos.get();
  if (!original || !parent) {
    engine().log().error({kWho, ":: the scene has no template or position for ", prefix});
    return nullptr;
  }
  engine::GameObject& copy =
      engine().instantiate(*original, parent->transform().position(), engine::Quat::identity());
  copy.setParent(parent, true);
  copy.transform().setLocalScale(engine::Vec3::one());
  // Where the position object is on screen: a widget's place comes from its anchors, so the copy
  // is anchored at the middle of its new parent.
  if (auto* rect = copy.getComponent<engine::RectTransform>()) {
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    copy.transform().setLocalPosition({0, 0, 0});
  }
  // Entries start hidden and are switched on by advance. The picture's routine belongs to this
  // behaviour, not to the hidden copy.
  copy.setActive(false);
  copy.setName(std::string(prefix) + std::to_string(i));
  if (auto* image = copy.getComponent<engine::Image>())
    startRoutine(pictures::downloadInto(engine(), image, pictureRef, XMLReader::mainDocumentUrl()));
  return &copy;
}

// The sections depend on their order. A missing value in the first one returns before the others
// are read, so on a first load showNativeAd and showMoreGames stay 0 and their panels stay off.
bool MoreGames::ReadDocument(const web::XmlDocument& doc) {
  config::DocumentReader r(doc, engine().log(), kWho);

  web::XmlElement e = r.element("AdSetup/LCAd");
  if (!e) return false;
  std::optional<std::string> lcUrl = r.text(e, "lcadurl");
  if (!lcUrl) return false;
  std::optional<std::string> link = r.text(e, "lcadlink");
  if (!link) return false;
  LcAdLink = *link;
  std::optional<int> n = r.number(e, "showlcad");
  if (!n) return false;
  showLcAd = *n;
  // Only the download depends on the switch: lcadurl and lcadlink must be present even when the ad
  // is off, or reading ends above.
  if (showLcAd == 1)
    startRoutine(pictures::downloadInto(engine(), LcAdImg, *lcUrl, XMLReader::mainDocumentUrl()));

  if (!(e = r.element("AdSetup/NativeAds"))) return false;
  if (!(n = r.number(e, "TotalNativeAds"))) return false;
  totalNativeAds = *n;
  if (!(n = r.number(e, "ShowNativeAd"))) return false;
  showNativeAd = *n;
  // The numbered attributes are read only when the ads are on, so a document with ShowNativeAd at
  // 0 may leave out AdImgUrl_1.
  if (showNativeAd == 1) {
    for (int i = 1; i <= totalNativeAds; ++i) {
      std::optional<std::string> url = r.text(e, "AdImgUrl_" + std::to_string(i));
      if (!url) return false;
      std::optional<std::string> adLink = r.text(e, "AdLink_" + std::to_string(i));
      if (!adLink) return false;
      nativeAdsImgUrlList.push_back(*url);
      nativeAdsLinkList.push_back(*adLink);
      engine::GameObject* copy = buildEntry(nativeAdObj, nativeAdPos, "NativeAd_", i, *url);
      if (!copy) return false;
      // This is the copy's own fixed index: AdLink_1 is at nativeAdsLinkList[0], so copy 1 gets 0.
      // The field of the same name in MoreGames is the rotation counter.
      if (auto* tap = copy->getComponent<OnNativeAdClicked>()) tap->nativeAdCount = i - 1;
      nativeAdImages.emplace_back(copy);
    }
  }

  if (!(e = r.element("AdSetup/SmallMG_Icons"))) return false;
  if (!(n = r.number(e, "TotalMoreGames"))) return false;
  totalMoreGames = *n;
  if (!(n = r.number(e, "showMoregames"))) return false;
  showMoreGames = *n;
  if (showMoreGames == 1) {
    for (int i = 1; i <= totalMoreGames; ++i) {
      std::optional<std::string> url = r.text(e, "smallIcon_" + std::to_string(i));
      if (!url) return false;
      std::optional<std::string> iconLink = r.text(e, "mgLink_" + std::to_string(i));
      if (!iconLink) return false;
      moregamesImgUrlList.push_back(*url);
      moregamesLinkList.push_back(*iconLink);
      engine::GameObject* copy = buildEntry(moreGamesAdObj, moreGamesAdPos, "MoreGames_", i, *url);
      if (!copy) return false;
      // Mind the spelling: moregamesAdCount is the copy's fixed link index, while moreGamesAdCount
      // in MoreGames is the rotation counter.
      if (auto* tap = copy->getComponent<OnMoreGamesAdClicked>()) tap->moregamesAdCount = i - 1;
      moreGamesAdImages.emplace_back(copy);
    }
  }
  return true;
}

void MoreGames::EnableMoreGamesAd() {
  if (!GameConfigs::isWifi_OR_Data_Availble() || showMoreGames != 1) return;
  // The rotation moves before the panel shows, so each opening brings the next icon rather than
  // the last one seen.
  SetNextMoreGamesAd();
  refs::setActive(moreGamesAdObj, true);
}

void MoreGames::SetNextMoreGamesAd() {
  engine().log().error("moregamescount::" + std::to_string(moreGamesAdCount) +
                       " totalmoregamesad::" + std::to_string(totalMoreGames));
  // Hiding the built copies first leaves at most one icon on after advance.
  deactivateCopies(moreGamesAdImages, totalMoreGames);
  advance(moreGamesAdCount, totalMoreGames, moreGamesAdImages);
}

void MoreGames::DisableMoreGamesAd() {
  refs::setActive(moreGamesAdObj, false);
  if (GameConfigs::isWifi_OR_Data_Availble() && showMoreGames == 1)
    deactivateCopies(moreGamesAdImages, static_cast<int>(moreGamesAdImages.size()));
}

void MoreGames::EnableNativeAd() {
  if (!GameConfigs::isWifi_OR_Data_Availble() || showNativeAd != 1) return;
  SetNextNativeAd();
  refs::setActive(nativeAdObj, true);
}

void MoreGames::SetNextNativeAd() {
  // The copy shown before stays on: DisableNativeAd is what hides them.
  advance(nativeAdCount, totalNativeAds, nativeAdImages);
}

void MoreGames::DisableNativeAd() {
  refs::setActive(nativeAdObj, false);
  // Covers the whole list, because several copies can be on when EnableNativeAd has run more than
  // once since the last hide.
  deactivateCopies(nativeAdImages, static_cast<int>(nativeAdImages.size()));
}

void MoreGames::ShowLCAd() {
  // showLcAd is 0 until the document has been read, so an earlier call shows nothing.
  if (GameConfigs::isWifi_OR_Data_Availble() && showLcAd == 1) refs::setActive(lcAdObj, true);
}

void MoreGames::DisableLCAd() {
  refs::setActive(lcAdObj, false);
}

void MoreGames::LcAdClicked() {
  engine::openUrl(engine(), LcAdLink);
}

// --- Taps ------------------------------------------------------------------------------------

namespace {
void openListLink(engine::Engine& e, const std::vector<std::string>& list, int index) {
  // An empty list, as before loading, rejects every index. With 3 links, 0 to 2 pass.
  if (index < 0 || index >= static_cast<int>(list.size())) {
    e.log().error("MoreGames:: no link for entry " + std::to_string(index));
    return;
  }
  engine::openUrl(e, list[index]);
}
}  // namespace

void OnMoreGamesAdClicked::MoreGamesAdCLicked() {
  startRoutine(ShowNextMoreGame(1.5f));
  if (MoreGames* m = MoreGames::instance.get())
    openListLink(engine(), m->moregamesLinkList, moregamesAdCount);
}

engine::Routine OnMoreGamesAdClicked::ShowNextMoreGame(float waittime) {
  co_await engine::seconds(waittime);
  // Looked up again after the wait, since the panel's behaviour may be gone by then. Disabling and
  // enabling moves the rotation one step; with a single entry the same icon comes back.
  if (MoreGames* m = MoreGames::instance.get()) {
    m->DisableMoreGamesAd();
    m->EnableMoreGamesAd();
  }
}

void OnNativeAdClicked::NativeAdClicked() {
  startRoutine(SetNextNativeAd(1.5f));
  if (MoreGames* m = MoreGames::instance.get())
    openListLink(engine(), m->nativeAdsLinkList, nativeAdCount);
}

engine::Routine OnNativeAdClicked::SetNextNativeAd(float waittime) {
  co_await engine::seconds(waittime);
  if (MoreGames* m = MoreGames::instance.get()) {
    // The hide is needed here because SetNextNativeAd leaves the previous copy on, and the next ad
    // would otherwise join it.
    m->DisableNativeAd();
    m->EnableNativeAd();
  }
}

void LcAdOnPage::onEnabled() {
  if (MoreGames* m = MoreGames::instance.get()) m->ShowLCAd();
}

void LcAdOnPage::onDisabled() {
  if (MoreGames* m = MoreGames::instance.get()) m->DisableLCAd();
}

void MoreGamesBtn::start() {
  // The click is connected in code; an object without a Button is left as it is.
  if (auto* button = getComponent<engine::Button>())
    button->onClick.bind(*this, &MoreGamesBtn::MoreGamesBtnClicked);
}

void MoreGamesBtn::MoreGamesBtnClicked() {
  if (GameConfigs* configs = GameConfigs::instance.get()) configs->ShowMoreGames();
}

void SettingsCompanyLogo::EnableCompanyLogo() {
  // Switches every listed logo off, whatever the method's name suggests.
  for (const auto& logo : companyLogos)
    refs::setActive(logo, false);
}
