#include "game/scenes/level_start.h"

#include "game/content/engagement_data.h"
#include "game/progress/static_variables.h"
#include "game/remote_ads/xml_reader.h"
#include "game/scenes/engagement_pages.h"
#include "game/scenes/widgets.h"
#include "platform/core/engine.h"
#include "platform/storage/storage.h"

namespace scenes {

void selectLevel(int theme, int level) {
  StaticVariables::currentThemeNumber = theme;
  StaticVariables::currentLevelNumber = level;
  int* fields[] = {
      &StaticVariables::theme1_currentLevelNumber, &StaticVariables::theme2_currentLevelNumber,
      &StaticVariables::theme3_currentLevelNumber, &StaticVariables::theme4_currentLevelNumber};
  if (theme >= 1 && theme <= 4) *fields[theme - 1] = level;
}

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
  return std::move(*loaded.value);
}

GameConfigs& createConfigurationObjects(engine::Engine& e,
                                        GameConfigs::NetworkReachability network) {
  GameConfigs* configs = nullptr;
  e.batch([&] {
    engine::GameObject& object = e.createObject("GameConfigs");
    object.addComponent<DontDestroy>();
    configs = &object.addComponent<GameConfigs>();
    configs->networkReachability = network;
    // The loading page the menu's page actions hide; a level started directly never shows it.
    object.addComponent<engine::Canvas>().sortingOrder = 10;
    configs->loadingPage =
        widgets::page(e, object, "LoadingPage", engine::Color::hex(0x1d3557), false);
    configs->adLoadingPage =
        widgets::page(e, object, "AdLoadingPage", engine::Color{0, 0, 0, 0.7f}, false);

    engine::GameObject& reader = e.createObject("XMLReader");
    reader.addComponent<DontDestroy>();
    reader.addComponent<XMLReader>();
  });
  const content::EngagementSheet sheet = engagementSheet(e);
  configs->welcomeBonus = sheet.welcomeBonus;
  configs->legalHosts = sheet.legalHosts;
  addLocalNotificationsManager(e, sheet);
  return *configs;
}

}  // namespace scenes
