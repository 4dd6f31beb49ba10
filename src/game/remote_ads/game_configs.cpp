#include "game/remote_ads/game_configs.h"

#include "game/progress/static_variables.h"
#include "game/remote_ads/links.h"
#include "game/remote_ads/more_games.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"
#include "platform/storage/prefs.h"
#include "platform/web/download.h"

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
  if (!configs) return false;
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
  const auto label = static_cast<std::size_t>(companyName);
  if (label < contentHosts.size()) str = contentHosts[label];
  const std::string_view path = CategoryDocumentPath(gameCategory);
  if (!path.empty()) MenuAdUrl = hostRoot(str) + "/" + std::string(path);
}

std::string GameConfigs::ContentUrl(std::string_view reference) const {
  if (!web::schemeOf(reference).empty()) return std::string(reference);
  while (!reference.empty() && reference.front() == '/')
    reference.remove_prefix(1);
  return hostRoot(str) + "/" + std::string(reference);
}

void GameConfigs::RunActions(PageType currentPage, int lvlNo, int score) {
  (void)score;  // pages pass the balance along; no action depends on it
  if (!isWifi_OR_Data_Availble() || !isReportablePage(currentPage)) return;
  MoreGames* more = MoreGames::instance.get();
  if (currentPage == PageType::menu) {
    // The menu ad is shown from here once the ad adapter exists.
    refs::setActive(loadingPage, false);
    if (more) more->EnableMoreGamesAd();
    return;
  }
  if (currentPage == PageType::playarea && !isInterstitialRequested) {
    // One interstitial load per level; the ad service is asked for it once the adapter exists.
    isInterstitialRequested = true;
  }
  if (currentPage == PageType::levelcomplete) CheckAndDisplayPopups(lvlNo);
  if (more) more->DisableMoreGamesAd();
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

void GameConfigs::ShowMoreGames() {
  links::open(engine(), MoreGamesUrl());
}

std::string GameConfigs::LegalUrl(std::string_view document) const {
  const auto label = static_cast<std::size_t>(companyName);
  if (label >= legalHosts.size() || legalHosts[label].empty()) return {};
  return "https://" + legalHosts[label] + "/" + std::string(document);
}

void GameConfigs::PrivacyPolicy() {
  links::open(engine(), LegalUrl("privacypolicy.txt"));
}

void GameConfigs::EULA() {
  links::open(engine(), LegalUrl("useagreement.txt"));
}
