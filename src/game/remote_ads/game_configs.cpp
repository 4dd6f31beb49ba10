#include "game/remote_ads/game_configs.h"

#include "game/progress/static_variables.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"
#include "platform/storage/prefs.h"
#include "platform/url/url_opener.h"

int GameConfigs::SessionCount() {
  auto* store = StaticVariables::store();
  return store ? store->getInt("gamesession", 0) : 0;
}

void GameConfigs::SessionCount(int v) {
  if (auto* store = StaticVariables::store()) store->setInt("gamesession", v);
}

void GameConfigs::AddCoins(int coinsAmount) {
  StaticVariables::TotalCoins(
      StaticVariables::addSaturated(StaticVariables::TotalCoins(), coinsAmount));
}

void GameConfigs::onCreated() {
  instance = this;
}

bool GameConfigs::isWifi_OR_Data_Availble() {
  const GameConfigs* configs = instance.get();
  return configs && configs->networkReachability != NetworkReachability::NotReachable;
}

void GameConfigs::RunActions(PageType currentPage, int lvlNo, int score) {
  (void)score;  // pages pass the balance along; no action depends on it
  if (!isWifi_OR_Data_Availble() || !isReportablePage(currentPage)) return;
  if (currentPage == PageType::menu) {
    // The menu ad and the more-games panel are shown from here once they exist.
    refs::setActive(loadingPage, false);
    return;
  }
  if (currentPage == PageType::playarea && !isInterstitialRequested) {
    // One interstitial load per level; the ad service is asked for it once the adapter exists.
    isInterstitialRequested = true;
  }
  if (currentPage == PageType::levelcomplete) CheckAndDisplayPopups(lvlNo);
}

void GameConfigs::CheckAndDisplayPopups(int lvlNo) {
  engine().log().error("display rate and share popups:: " + std::to_string(lvlNo));
  if (!isWifi_OR_Data_Availble()) return;
  // The rate and share prompts open from here for the levels the configuration lists.
}

void GameConfigs::ShowAdLoadingPage() {
  refs::setActive(adLoadingPage, true);
  invoke(&GameConfigs::ShowInterstitial, 1.0f);
}

void GameConfigs::ShowInterstitial() {
  // Without an ad adapter there is never an interstitial ready: the page just goes away.
  refs::setActive(adLoadingPage, false);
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

namespace {
void openUrl(engine::Engine& e, const std::string& url) {
  if (url.empty()) return;
  if (auto* opener = e.system<engine::UrlOpener>())
    opener->open(url, e.log());
  else
    e.log().error("open url::no URL opener; not opened: " + url);
}
}  // namespace

void GameConfigs::ShowMoreGames() {
  openUrl(engine(), MoreGamesUrl());
}

std::string GameConfigs::LegalUrl(std::string_view document) const {
  const auto label = static_cast<std::size_t>(companyName);
  if (label >= legalHosts.size() || legalHosts[label].empty()) return {};
  return "https://" + legalHosts[label] + "/" + std::string(document);
}

void GameConfigs::PrivacyPolicy() {
  openUrl(engine(), LegalUrl("privacypolicy.txt"));
}

void GameConfigs::EULA() {
  openUrl(engine(), LegalUrl("useagreement.txt"));
}
