#include "game/level/mission_popup.h"

#include <charconv>

#include "game/level/driver_hud.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"
#include "platform/vehicle/car_controller.h"

std::string MissionPopup::GeneralNumber(float value) {
  char buf[32];
  // std::to_chars writes no terminating null, so the string is built up to the returned end; a
  // failed conversion gives an empty string.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

void MissionPopup::setTruckControllable(bool can) {
  GameController* game = GameController::instance.get();
  engine::GameObject* truck = game ? game->playerVehicle.get() : nullptr;
  if (auto* car = truck ? truck->getComponent<vehicle::CarController>() : nullptr)
    car->canControl = can;
}

void MissionPopup::onEnabled() {
  GameController* game = GameController::instance.get();
  LevelDetails* details = game ? game->myLevelDetails.get() : nullptr;
  if (!details) {
    engine().log().error("MissionPopup: no level loaded; the briefing stays blank");
    return;
  }
  if (engine::Text* t = timerText.get()) t->text = GeneralNumber(details->levelTime) + " SEC";
  if (engine::Text* t = rewardText.get()) t->text = std::to_string(details->levelReward);
  if (engine::Text* t = routeText.get()) {
    const auto* road = details->getComponent<LevelRoad>();
    t->text = road ? DriverHud::FormatDistance(road->routeLength()) : std::string("-");
  }
  // The attempt starts at OK: until then the pedals and the wheel do nothing and the handbrake
  // holds the truck, so no metre is driven before the clock runs.
  setTruckControllable(false);
  // The HUD's clock behind the briefing shows the time the briefing offers, not 00:00.
  if (IngameUIHandler* hud = IngameUIHandler::instance.get()) hud->ShowTime(details->levelTime);
}

void MissionPopup::OkayBtnClicked() {
  IngameUIHandler* hud = IngameUIHandler::instance.get();
  GameController* game = GameController::instance.get();
  LevelDetails* details = game ? game->myLevelDetails.get() : nullptr;
  if (!hud || !details) {
    engine().log().error("MissionPopup: no HUD or level to start the countdown for");
    return;
  }
  setTruckControllable(true);
  hud->isStartTimer = true;
  hud->totalTime = details->levelTime;
  refs::setActive(hud->kavoCanvas, true);
  gameObject().setActive(false);
}
