#include "game/scenes/configuration_objects.h"

#include "game/content/engagement_data.h"
#include "game/engagement/rate_popup.h"
#include "game/engagement/share_popup.h"
#include "game/promo/more_games.h"
#include "game/remote_ads/ads_manager.h"
#include "game/remote_ads/xml_reader.h"
#include "game/scenes/engagement_pages.h"
#include "game/scenes/widgets.h"
#include "game/ui/modal_layer.h"
#include "game/ui/small_behaviours.h"
#include "platform/core/engine.h"
#include "platform/storage/storage.h"

namespace scenes {

content::EngagementSheet engagementSheet(engine::Engine& e, const std::string& assetsDir) {
  auto loaded = content::loadEngagement(assetsDir);
  if (!loaded.ok()) {
    e.log().error("content: " + loaded.error +
                  "; no welcome bonus, daily bonus amounts, legal links or reminders");
    return {};
  }
  return std::move(*loaded.value);
}

namespace {

// The start-up loading page: the title, a spinner and the animated caption.
void loadingPage(engine::Engine& e, engine::GameObject& page, GameConfigs& configs) {
  using namespace widgets;
  gameName(e, page, {kCenter, {0, 120}, {1000, 140}}, 110);
  engine::Image& spinner =
      image(e, page, "Spinner", {kCenter, {0, -60}, {110, 110}}, "spinner", palette::kOrange);
  spinner.gameObject().addComponent<RotateObj>();
  auto& caption = label(e, page, "LoadingText", {kCenter, {0, -170}, {400, 60}}, "", 40, true);
  caption.align = engine::Text::Align::Center;
  configs.loadingText = caption;
}

// The menu ad: over the menu dimmed as every popup dims what it covers (the menu's keys at its
// edges take no taps meanwhile), a panel (child 0) with the configured picture (a tap opens its
// link) and a close button that comes 3 s after the panel. Both start hidden.
void menuAdPanel(engine::Engine& e, engine::GameObject& parent, GameConfigs& configs,
                 XMLReader& reader) {
  using namespace widgets;
  engine::GameObject& layer = page(e, parent, "MenuAd", palette::kDim);
  engine::GameObject& panel =
      image(e, layer, "Panel", {kCenter, {0, 0}, {840, 530}}, "panel").gameObject();
  auto& picture = button(e, panel, "MenuAdImage", {kCenter, {0, -15}, {800, 460}}, "");
  picture.onClick.bind(configs, &GameConfigs::MenuAdClicked);
  auto* art = picture.gameObject().getComponent<engine::Image>();
  art->color = palette::kAdPicture;
  reader.MenuAdImage = *art;
  // The mark every ad carries, on the frame above the picture.
  engine::Image& mark =
      image(e, panel, "AdMark", {kTopLeft, {56, -25}, {60, 30}}, "", palette::kGold);
  label(e, mark.gameObject(), "Label", {kCenter, {0, 0}, {60, 30}}, "AD", 20, true).color =
      palette::kAdMarkInk;
  // On the frame's corner rather than inside it as a popup's: a tap meant for the close key
  // must never land on the ad.
  engine::Button& close =
      button(e, panel, "MenuAdCloseBtn", {kTopRight, {-10, -10}, {70, 70}}, "close");
  close.onClick.bind(configs, &GameConfigs::MenuAd_CloseBtn);
  close.gameObject().setActive(false);
  configs.menuAdObj = layer;
  configs.menuAdCloseBtn = close.gameObject();
}

// The ad adapter and which ad kinds this build uses: a standard banner at the bottom (between
// the steering wheel and the pedals), interstitials and rewarded videos.
void adsManager(engine::Engine& e) {
  engine::GameObject& object = e.createObject("AdsManager");
  auto& adapter = object.addComponent<AdsManager>();
  adapter.usingBannerAds = true;
  adapter.bannerPosition = AdsManager::BannerPosition::Bottom;
  adapter.bannerSize = AdsManager::BannerSize::Standard;
  adapter.usingInterstitialAds = true;
  adapter.usingRewardedVideoAds = true;
}

}  // namespace

GameConfigs& createConfigurationObjects(engine::Engine& e, const ConfigurationSettings& settings,
                                        const content::EngagementSheet& engagement) {
  GameConfigs* configs = nullptr;
  e.batch([&] {
    engine::GameObject& object = e.createObject("GameConfigs");
    object.addComponent<DontDestroy>();
    configs = &object.addComponent<GameConfigs>();
    configs->networkReachability = settings.network;
    configs->reachabilityProbe = settings.probe;
    configs->gameCategory = settings.gameCategory;
    for (std::size_t i = 0; i < settings.contentHosts.size(); ++i)
      if (!settings.contentHosts[i].empty()) configs->contentHosts[i] = settings.contentHosts[i];
    configs->nextSceneToLoad = "MainMenu";
    // Over every scene's own canvas: the loading page covers the menu until its page shows.
    object.addComponent<engine::Canvas>().sortingOrder = 10;
    configs->loadingPage = widgets::page(e, object, "LoadingPage", palette::kBackdrop, false);
    loadingPage(e, *configs->loadingPage, *configs);
    engine::GameObject& adLoading =
        widgets::page(e, object, "AdLoadingPage", palette::kDimAdLoading, false);
    widgets::label(e, adLoading, "Text", {widgets::kCenter, {0, 0}, {900, 80}}, "LOADING AD...", 48,
                   true);
    adLoading.addComponent<ui::ModalLayer>();
    configs->adLoadingPage = adLoading;

    engine::GameObject& readerObject = e.createObject("XMLReader");
    readerObject.addComponent<DontDestroy>();
    auto& reader = readerObject.addComponent<XMLReader>();
    reader.xmlLink = settings.xmlLink;
    menuAdPanel(e, object, *configs, reader);

    // The prompts and the cross-promotion panels live in the scenes that show them; the page
    // actions reach them here.
    configs->openRatePopup = [] {
      if (RatePopup* popup = RatePopup::instance.get()) popup->OpenRatePopup();
    };
    configs->openSharePopup = [] {
      if (SharePopup* popup = SharePopup::instance.get()) popup->OpenShare();
    };
    configs->promoPanels = [] { return MoreGames::instance.get(); };
    adsManager(e);
  });
  configs->welcomeBonus = engagement.welcomeBonus;
  configs->legalHosts = engagement.legalHosts;
  addLocalNotificationsManager(e, engagement);
  return *configs;
}

GameConfigs& createConfigurationObjects(engine::Engine& e, const ConfigurationSettings& settings) {
  return createConfigurationObjects(e, settings, engagementSheet(e, engine::assetsDir().string()));
}

GameConfigs& createConfigurationObjects(engine::Engine& e,
                                        GameConfigs::NetworkReachability network) {
  ConfigurationSettings settings;
  settings.network = network;
  return createConfigurationObjects(e, settings);
}

}  // namespace scenes
