/*
 * Creates the objects that outlive scene changes, one holding the game's configuration and its
 * overlay pages, the other the XML reader, and loads the engagement data they depend on. Settings
 * from the caller are copied in during one batch. The engagement sheet is read after that, and its
 * bonus and legal hosts go into the same configuration object before the notifications manager is
 * added. A failed load is logged and leaves an empty sheet, so the launch carries on.
 */
#include "game/scenes/level_start.h"

#include "game/content/engagement_data.h"
#include "game/remote_ads/xml_reader.h"
#include "game/scenes/engagement_pages.h"
#include "game/scenes/widgets.h"
#include "game/ui/small_behaviours.h"
#include "platform/core/engine.h"
#include "platform/storage/storage.h"

namespace scenes {

// Marks its own object as persistent on creation, so a builder only has to add this component.
void DontDestroy::onCreated() {
  engine().dontDestroyOnLoad(gameObject());
}

content::EngagementSheet engagementSheet(engine::Engine& e) {
  auto loaded = content::loadEngagement(engine::assetsDir().string());
  if (!loaded.ok()) {
    e.log().error("content: " + loaded.error +
                  "; no welcome bonus, daily bonus amounts, legal links or reminders");
    return {};
  }
  // The value may be taken only after the check above; it is moved out because the result is not
  // used again.
  return std::move(*loaded.value);
}

namespace {

// The start-up loading page: the title, a spinner and the animated caption.
void loadingPage(engine::Engine& e, engine::GameObject& page, GameConfigs& configs) {
  using namespace widgets;
  auto& name = label(e, page, "Title", {kCenter, {0, 120}, {1000, 140}}, "CARGO HAUL", 110, true);
  name.color = engine::Color::hex(0xffc93c);
  engine::Image& spinner = image(e, page, "Spinner", {kCenter, {0, -60}, {110, 110}}, "spinner",
                                 engine::Color::hex(0xf39c12));
  spinner.gameObject().addComponent<RotateObj>();
  auto& caption = label(e, page, "LoadingText", {kCenter, {0, -170}, {400, 60}}, "", 40, true);
  caption.align = engine::Text::Align::Center;
  // The caption starts empty, and this reference is how the configuration object reaches it to set
  // the text.
  configs.loadingText = caption;
}

}  // namespace

GameConfigs& createConfigurationObjects(engine::Engine& e, const ConfigurationSettings& settings) {
  GameConfigs* configs = nullptr;
  // The lambda fills `configs`, which is dereferenced below, so the batch must run it before
  // returning.
  e.batch([&] {
    engine::GameObject& object = e.createObject("GameConfigs");
    object.addComponent<DontDestroy>();
    configs = &object.addComponent<GameConfigs>();
    configs->networkReachability = settings.network;
    configs->reachabilityProbe = settings.probe;
    configs->gameCategory = settings.gameCategory;
    // An empty entry keeps the existing host at that index: {"", "b"} replaces only index 1. The
    // settings must not hold more hosts than the configuration has slots.
    for (std::size_t i = 0; i < settings.contentHosts.size(); ++i)
      if (!settings.contentHosts[i].empty()) configs->contentHosts[i] = settings.contentHosts[i];
    configs->nextSceneToLoad = "MainMenu";
    // Over every scene's own canvas: the loading page covers the menu until its page shows.
    object.addComponent<engine::Canvas>().sortingOrder = 10;
    configs->loadingPage =
        widgets::page(e, object, "LoadingPage", engine::Color::hex(0x1d3557), false);
    loadingPage(e, *configs->loadingPage, *configs);
    // Black at 0.7 opacity dims what lies behind instead of hiding it.
    configs->adLoadingPage =
        widgets::page(e, object, "AdLoadingPage", engine::Color{0, 0, 0, 0.7f}, false);

    engine::GameObject& reader = e.createObject("XMLReader");
    reader.addComponent<DontDestroy>();
    reader.addComponent<XMLReader>().xmlLink = settings.xmlLink;
  });
  const content::EngagementSheet sheet = engagementSheet(e);
  configs->welcomeBonus = sheet.welcomeBonus;
  configs->legalHosts = sheet.legalHosts;
  addLocalNotificationsManager(e, sheet);
  return *configs;
}

}  // namespace scenes
