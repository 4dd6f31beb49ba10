// The configuration object: it lives for the whole run (from the configuration scene on) and is
// where pages report themselves, where the network test lives and where the level-end
// interstitial is started. The session count and the coin adder are static: they only touch the
// progress store.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "game/remote_ads/page_type.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

class GameConfigs : public engine::Behaviour {
  ENGINE_COMPONENT(GameConfigs)
 public:
  using PageType = ::PageType;
  // The publishing label; chooses the content host and the store developer page.
  enum class CompanyName { TarvelGames = 0, PelmoraStudio = 1 };
  enum class GameCategory {
    Action = 0,
    Puzzle = 1,
    Adventure = 2,
    Racing = 3,
    Simulation = 4,
    Parking = 5,
    TrainGame = 6,
    MegarampGames = 7,
    MatchThreeGames = 8,
    RunningGames = 9,
  };
  // What the device reports about the network. Main sets it from the command line; tests set it
  // directly. Nothing here ever goes to the network to find out.
  enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
  };

  static inline engine::Ref<GameConfigs> instance;

  CompanyName companyName = CompanyName::TarvelGames;
  GameCategory gameCategory = GameCategory::Action;
  NetworkReachability networkReachability = NetworkReachability::NotReachable;
  // When set, the network test asks it each time instead of reading `networkReachability` (the
  // desktop reads its interfaces).
  std::function<NetworkReachability()> reachabilityProbe;

  // Each label's content host, with its scheme ("https://content.example.com"; https when the
  // value has none). The category documents and the documents' relative picture paths live there.
  std::string tarvelGamesContentHost = "https://content.tarvelgames.example";
  std::string pelmoraStudioContentHost = "https://content.pelmorastudio.example";
  // The content host of this build's label, chosen by GetCommonMenuAdUrlLink.
  std::string str;
  // The category document's address; empty until GetCommonMenuAdUrlLink has run.
  std::string MenuAdUrl;

  engine::Ref<engine::GameObject> menuAdObj;
  engine::Ref<engine::GameObject> menuAdCloseBtn;
  engine::Ref<engine::GameObject> adLoadingPage;
  engine::Ref<engine::GameObject> loadingPage;
  float menuAdDelay = 1.5f;
  bool isMenuAdShown = false;
  bool isInterstitialRequested = false;
  ENGINE_REFS(menuAdObj, menuAdCloseBtn, adLoadingPage, loadingPage)

  // Launches counted after the first start (the "gamesession" preference); 0 until the first start
  // has passed the user agreement and the welcome bonus.
  static int SessionCount();
  static void SessionCount(int v);
  // Adds to the coin balance (held to the int range).
  static void AddCoins(int coinsAmount);

  // True when the network is reachable over carrier data or a local network. Without a live
  // configuration object (a driving scene started on its own) there is no network to use.
  static bool isWifi_OR_Data_Availble();

  // Picks the label's content host and builds the category document's address.
  void GetCommonMenuAdUrlLink();
  // "commonmenuadxml/train.xml" and so on; empty for a value outside the enumeration.
  static std::string_view CategoryDocumentPath(GameCategory category);
  // A picture address from a document: absolute ones as they are, relative ones ("pictures/x.png")
  // under the label's content host.
  std::string ContentUrl(std::string_view reference) const;

  // What a page gets when it is shown. Without network nothing happens for any page.
  void RunActions(PageType currentPage, int lvlNo, int score);
  void CheckAndDisplayPopups(int lvlNo);
  // The level-end interstitial: the ad-loading page now, the ad itself a second later.
  void ShowAdLoadingPage();
  void ShowInterstitial();
  // The store's developer page of the publishing label.
  void ShowMoreGames();
  // That page's address; empty for a label the store does not know.
  std::string MoreGamesUrl() const;

 protected:
  void onCreated() override;
  void start() override;
};
