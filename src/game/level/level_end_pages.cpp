/*
 * Free functions the end-of-level pages call when they open and when a button's delay runs out;
 * they hold no state and change scenes through the engine passed in.
 */
#include "game/level/level_end_pages.h"

#include <string>

#include "game/progress/static_variables.h"
#include "game/remote_ads/game_configs.h"
#include "game/remote_ads/xml_reader.h"
#include "platform/core/game_object.h"

namespace level_end {

void showCoinBalance(const engine::Ref<engine::Text>& text) {
  engine::Text* t = text.get();
  if (!t) return;
  if (engine::GameObject* panel = t->gameObject().parent()) panel->setActive(true);
  t->text = std::to_string(StaticVariables::TotalCoins());
}

void offerInterstitial() {
  // The network check comes first, so the ad configuration is not asked while offline.
  if (!GameConfigs::isWifi_OR_Data_Availble() || !XMLReader::levelEndAdsOn()) return;
  if (GameConfigs* configs = GameConfigs::instance.get()) configs->ShowAdLoadingPage();
}

void loadLevelAgain(engine::Engine& engine) {
  // The name must be stored before the load, because the loading scene reads it to learn what to
  // open.
  StaticVariables::_sSceneToLoad("InGame");
  engine.scenes().load("Loading");
}

void loadMenu(engine::Engine& engine) {
  engine.scenes().load("MainMenu");
}

}  // namespace level_end
