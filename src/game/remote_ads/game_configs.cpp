/*
 * Turns page reports into ad, prompt and panel actions, and builds the web addresses the
 * configuration needs. RunActions is the entry point: the menu page starts a chain of routines
 * that ends in the menu ad, a playarea report requests an interstitial, and levelcomplete may open
 * a prompt. The full-screen pieces take turns by polling adLayerShown, which covers the ad-loading
 * page and the interstitial. Two flags carry state between calls: isMenuAdShown, and
 * isInterstitialRequested, which ShowInterstitial clears. GetCommonMenuAdUrlLink has to run before
 * ContentUrl, because it picks the host that ContentUrl reads from str.
 */
#include "game/remote_ads/game_configs.h"

#include <algorithm>

#include "game/progress/static_variables.h"
#include "game/remote_ads/ads_manager.h"
#include "game/remote_ads/xml_reader.h"
#include "game/ui/modal_layer.h"
#include "game/ui/popup_entrance.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"
#include "platform/url/url_opener.h"
#include "platform/web/download.h"

namespace {

constexpr float kCloseButtonDelay = 3;
constexpr float kInterstitialDelay = 1;

bool contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// The object created last takes over the instance, and the static network test answers from it.
void GameConfigs::onCreated() {
  instance = this;
}

bool GameConfigs::isWifi_OR_Data_Availble() {
  const GameConfigs* configs = instance.get();
  if (!configs) return false;
  // A set probe wins outright; the networkReachability field is then not read.
  const NetworkReachability r =
      configs->reachabilityProbe ? configs->reachabilityProbe() : configs->networkReachability;
  return r != NetworkReachability::NotReachable;
}

std::string_view GameConfigs::CategoryDocumentPath(GameCategory category) {
  switch (category) {
    case GameCategory::Action:
      return "commonmenuadxml/action.xml";
    case GameCategory::Puzzle:
      return "commonmenuadxml/puzzle.xml";
    case GameCategory::Adventure:
      return "commonmenuadxml/adventure.xml";
    case GameCategory::Racing:
      return "commonmenuadxml/racing.xml";
    case GameCategory::Simulation:
      return "commonmenuadxml/simulation.xml";
    case GameCategory::Parking:
      return "commonmenuadxml/parking.xml";
    case GameCategory::TrainGame:
      return "commonmenuadxml/train.xml";
    case GameCategory::MegarampGames:
      return "commonmenuadxml/megaramp.xml";
    case GameCategory::MatchThreeGames:
      return "commonmenuadxml/matchthree.xml";
    case GameCategory::RunningGames:
      return "commonmenuadxml/running.xml";
  }
  return {};
}

namespace {
// The host with its scheme and without a trailing slash.
std::string hostRoot(std::string host) {
  if (web::schemeOf(host).empty()) host = "https://" + host;
  while (!host.empty() && host.back() == '/')
    host.pop_back();
  return host;
}
}  // namespace

void GameConfigs::GetCommonMenuAdUrlLink() {
  // The cast to an unsigned type turns a negative label into a huge number, so the one comparison
  // rejects both ends. A rejected label leaves str as it was, and an unknown category leaves
  // MenuAdUrl as it was.
  const auto label = static_cast<std::size_t>(companyName);
  if (label < contentHosts.size()) str = contentHosts[label];
  const std::string_view path = CategoryDocumentPath(gameCategory);
  if (!path.empty()) MenuAdUrl = hostRoot(str) + "/" + std::string(path);
}

std::string GameConfigs::ContentUrl(std::string_view reference) const {
  if (!web::schemeOf(reference).empty()) return std::string(reference);
  // Leading slashes go because the join adds its own: "/pictures/x.png" and "pictures/x.png" give
  // the same address.
  while (!reference.empty() && reference.front() == '/')
    reference.remove_prefix(1);
  return hostRoot(str) + "/" + std::string(reference);
}

void GameConfigs::RunActions(PageType currentPage, int lvlNo, int score) {
  (void)score;  // pages pass the balance along; no action depends on it
  if (!isWifi_OR_Data_Availble() || !isReportablePage(currentPage)) return;
  PagePanels* more = panels();
  if (currentPage == PageType::menu) {
    refs::setActive(loadingPage, false);
    // Each menu visit starts its own wait, so several can be pending at once; isMenuAdShown sorts
    // them out later.
    startRoutine(ShowMenuAD(menuAdDelay));
    if (more) more->EnableMoreGamesAd();
    return;
  }
  // While consent is awaited the flag stays false, so the first playarea report after consent
  // still makes the request.
  if (currentPage == PageType::playarea && !isInterstitialRequested &&
      !AdsManager::waitingForConsent()) {
    // One load per level end; it stays requested until the level-end page has used it.
    if (AdsManager* adapter = AdsManager::Instance()) adapter->loadInterstitial();
    isInterstitialRequested = true;
  }
  if (currentPage == PageType::levelcomplete) CheckAndDisplayPopups(lvlNo);
  if (more) more->DisableMoreGamesAd();
}

void GameConfigs::CheckAndDisplayPopups(int lvlNo) {
  engine().log().error("display rate and share popups:: " + std::to_string(lvlNo));
  if (!isWifi_OR_Data_Availble()) return;
  const XMLReader* reader = XMLReader::instance.get();
  if (!reader) return;
  // At most one prompt per level; the rate prompt wins.
  if (contains(reader->ratingPopInLevels, lvlNo)) {
    // The choice goes by the lists, not by the hooks: a level in both lists with no rate hook
    // opens nothing.
    if (openRatePopup) startRoutine(OpenPromptInTurn(openRatePopup));
  } else if (contains(reader->sharingPopInLevels, lvlNo)) {
    if (openSharePopup) startRoutine(OpenPromptInTurn(openSharePopup));
  }
}

bool GameConfigs::adLayerShown() const {
  const engine::GameObject* page = adLoadingPage.get();
  const AdsManager* adapter = AdsManager::Instance();
  return (page && page->activeInHierarchy()) || (adapter && adapter->interstitialOnScreen());
}

// The callback is taken by value, so the routine keeps its own copy through the wait even if the
// hook is reassigned meanwhile.
engine::Routine GameConfigs::OpenPromptInTurn(std::function<void()> open) {
  // One full-screen layer at a time: the ad-loading page, then the interstitial, then the prompt.
  if (adLayerShown()) co_await engine::until([this] { return !adLayerShown(); });
  open();
}

engine::Routine GameConfigs::ShowMenuAD(float waittime) {
  co_await engine::seconds(waittime);
  const XMLReader* reader = XMLReader::instance.get();
  // Tested after the wait, so the reader's values and the consent count as they stand at that
  // moment.
  if (reader && reader->showMenuAd == 1 && !isMenuAdShown && !AdsManager::waitingForConsent())
    startRoutine(MenuAd(0));
}

engine::Routine GameConfigs::MenuAd(float waittime) {
  if (waittime > 0)
    co_await engine::seconds(waittime);
  else
    co_await engine::nextFrame();
  // Never over another popup (the daily bonus's CLAIM would be under it): it waits its turn.
  auto covered = [this] { return adLayerShown() || ui::modalLayerShown(engine()); };
  if (covered()) co_await engine::until([covered] { return !covered(); });
  if (isMenuAdShown) co_return;  // a second visit's wait ended together with the first
  engine::GameObject* layer = menuAdObj.get();
  engine::GameObject* panel = layer ? layer->child(0) : nullptr;
  // Leaving here keeps isMenuAdShown false, so a later menu visit tries again.
  if (!panel) {
    engine().log().error("GameConfigs: no menu ad panel (child 0 of its layer) to show");
    co_return;
  }
  layer->setActive(true);
  ui::popupEntrance(*panel);
  // Set before the next co_await: another MenuAd still waiting finds it true when it resumes and
  // stops.
  isMenuAdShown = true;
  co_await engine::seconds(kCloseButtonDelay);
  // The reference is looked up only now, after the pause, rather than holding a raw pointer across
  // it.
  if (engine::GameObject* close = menuAdCloseBtn.get()) {
    close->setActive(true);
    ui::popupEntrance(*close);
  }
}

void GameConfigs::MenuAdClicked() {
  if (const XMLReader* reader = XMLReader::instance.get())
    engine::openUrl(engine(), reader->MenuAdImageLink);
}

void GameConfigs::MenuAd_CloseBtn() {
  // isMenuAdShown stays true, so closing the ad does not let it return on the next menu visit.
  refs::setActive(menuAdObj, false);
}

void GameConfigs::ShowAdLoadingPage() {
  // Without the player's consent no interstitial can come, so no page announces one.
  if (AdsManager::waitingForConsent()) return;
  refs::setActive(adLoadingPage, true);
  invoke(&GameConfigs::ShowInterstitial, kInterstitialDelay);
}

void GameConfigs::ShowInterstitial() {
  // The ad is asked for before the page is hidden, so adLayerShown passes from the page to the
  // interstitial and no waiting prompt slips in between.
  if (AdsManager* adapter = AdsManager::Instance()) adapter->showInterstitial();
  refs::setActive(adLoadingPage, false);
  // Cleared whether or not an ad was shown, so the next playarea report requests a new one.
  isInterstitialRequested = false;
}

std::string GameConfigs::MoreGamesUrl() const {
  constexpr const char* kDeveloperPage = "https://play.google.com/store/apps/developer?id=";
  switch (companyName) {
    case CompanyName::TarvelGames:
      return std::string(kDeveloperPage) + "Tarvel+Games";
    case CompanyName::PelmoraStudio:
      return std::string(kDeveloperPage) + "Pelmora+Studio";
  }
  return {};
}

void GameConfigs::ShowMoreGames() {
  engine::openUrl(engine(), MoreGamesUrl());
}

std::string GameConfigs::LegalUrl(std::string_view document) const {
  const auto label = static_cast<std::size_t>(companyName);
  // The scheme and slash are added as they are, unlike in hostRoot, so the host must carry
  // neither.
  if (label >= legalHosts.size() || legalHosts[label].empty()) return {};
  return "https://" + legalHosts[label] + "/" + std::string(document);
}

void GameConfigs::PrivacyPolicy() {
  engine::openUrl(engine(), LegalUrl("privacypolicy.txt"));
}

void GameConfigs::EULA() {
  engine::openUrl(engine(), LegalUrl("useagreement.txt"));
}
