// The configuration object: it lives for the whole run (from the configuration scene on) and is
// where pages report themselves, where the network test lives and where the level-end
// interstitial is started.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "game/remote_ads/page_panels.h"
#include "game/remote_ads/page_type.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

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

  // Each label's content host with its scheme ("https://content.example.com"; https when the
  // value has none). The category documents and the documents' relative picture paths are there.
  std::array<std::string, 2> contentHosts{"https://content.tarvelgames.example",
                                          "https://content.pelmorastudio.example"};
  // The content host of this build's label, chosen by GetCommonMenuAdUrlLink.
  std::string str;
  // The category document's address; empty until GetCommonMenuAdUrlLink has run.
  std::string MenuAdUrl;

  engine::Ref<engine::GameObject> menuAdObj;
  engine::Ref<engine::GameObject> menuAdCloseBtn;
  engine::Ref<engine::GameObject> adLoadingPage;
  engine::Ref<engine::GameObject> loadingPage;
  // Coins of the first-launch gift (the welcome bonus).
  int welcomeBonus = 0;
  // Content host of each publishing label's legal documents (a bare host name; always https).
  std::array<std::string, 2> legalHosts;
  float menuAdDelay = 1.5f;
  bool isMenuAdShown = false;
  bool isInterstitialRequested = false;

  // The launch flow (game_configs_launch.cpp). The configuration scene sets `runsLaunch`; the
  // same objects made for a level started directly (--level) leave it off and only persist.
  bool runsLaunch = false;
  engine::Ref<engine::Text> loadingText;  // the loading page's animated caption
  std::string nextSceneToLoad = "MenuScene";
  float timeToLoadNextScene = 2.5f;
  // The first launch's user agreement popup; without one in the scene a first launch goes on
  // as a returning player's does, counting its session.
  engine::Ref<engine::GameObject> userAgreement;
  ENGINE_REFS(menuAdObj, menuAdCloseBtn, adLoadingPage, loadingPage, loadingText, userAgreement)

  // The loading caption: "Loading", "Loading.", "Loading..", "Loading..." for 0.5 s each, for
  // as long as the object lives, the first `waittime` seconds after the call.
  engine::Routine Loading(float waittime);
  // The session check, 2 s into the configuration scene: a returning player's session is
  // counted and the menu loads; a first launch opens the user agreement.
  void ShowUserAgreement();
  // Waits `waittime` seconds, then loads `nextSceneToLoad`.
  engine::Routine LoadNextScene(float waittime);
  // LoadNextScene(timeToLoadNextScene); the welcome bonus calls it when it closes.
  void LoadNextLevelNow();
  // The player has accepted the user agreement (I AGREE this run, or a launch counted before):
  // from now on the ad adapter may talk to the ad service. Before it there is no banner, no
  // interstitial, no menu ad.
  void AgreementAccepted();

  // The engagement popups live in a folder that builds on this one, so the scene composition
  // points these at them: the rate and share prompts the level-complete page may open, and the
  // welcome bonus' double-reward popup that a coin reward closes. Unset: nothing opens.
  std::function<void()> openRatePopup;
  std::function<void()> openSharePopup;
  std::function<void()> closeWelcomeBonusDoubleReward;
  // The cross-promotion panels of the scene shown (game/promo builds on this folder), which the
  // page actions show on the menu page and hide on the others. Unset, or answering null: no
  // panels to move.
  std::function<PagePanels*()> promoPanels;
  PagePanels* panels() const { return promoPanels ? promoPanels() : nullptr; }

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
  // Opens the level's prompt once no full-screen layer (ad-loading page, interstitial, another
  // popup) is up.
  void CheckAndDisplayPopups(int lvlNo);
  // The menu ad: after `waittime` seconds, once per run, when the configuration switches it on.
  engine::Routine ShowMenuAD(float waittime);
  // Shows the panel (scaled in), then its close button 3 s later.
  engine::Routine MenuAd(float waittime);
  // The picture's tap: opens the configured link (web addresses only).
  void MenuAdClicked();
  void MenuAd_CloseBtn();
  // The level-end interstitial: the ad-loading page now, the ad itself a second later.
  void ShowAdLoadingPage();
  void ShowInterstitial();
  // The label's privacy policy and terms of use in the browser; nothing for a label without a
  // content host.
  void PrivacyPolicy();
  void EULA();
  // "https://HOST/" followed by `document` for the label's host; empty when it has none.
  std::string LegalUrl(std::string_view document) const;
  // The store's developer page of the publishing label.
  void ShowMoreGames();
  // That page's address; empty for a label the store does not know.
  std::string MoreGamesUrl() const;

 protected:
  void onCreated() override;
  void start() override;

 private:
  // The ad-loading page or the interstitial is on screen.
  bool adLayerShown() const;
  engine::Routine OpenPromptInTurn(std::function<void()> open);
};
