/*
 * Turns the truck's trigger contacts into level events. A zone is recognised by its tag for finish
 * and fail, and by its object name for speed and waterfall sound. Finish and fail are passed to
 * the HUD, while a speed zone rewrites the truck's drive settings. Apart from the triggers, a
 * delayed call from start() wakes the proximity sphere.
 */
#include "game/level/player_trigger_events.h"

#include "game/level/fail_reason.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/truck_speed_trigger.h"
#include "game/traffic/spawn_traffic.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"
#include "platform/vehicle/car_controller.h"

namespace {

constexpr float kSphereDelay = 5;
constexpr float kZoneFailPage = 3;

}  // namespace

void PlayerTriggerEvents::start() {
  invoke(&PlayerTriggerEvents::EnableSphere, kSphereDelay);
}

void PlayerTriggerEvents::EnableSphere() {
  // Only a level with traffic needs the sphere that wakes it.
  if (SpawnTraffic::instance) refs::setActive(sphere, true);
}

void PlayerTriggerEvents::onContactBegin(const engine::Contact& contact) {
  if (contact.other) engine().log().info({"truck Collideed to ::", contact.other->name()});
}

void PlayerTriggerEvents::onTriggerEnter(engine::GameObject& other) {
  engine().log().info({"triggered to ::", other.name()});
  // Independent rules: more than one may act on the same zone.
  if (other.compareTag("LCTrigger")) {
    if (IngameUIHandler* hud = IngameUIHandler::instance.get()) hud->LoadLevelComplete();
  }
  if (other.compareTag("LFTrigger")) {
    // A zone may carry its own reason; without the component, or with an empty reason, the general
    // fail-zone text is used.
    const auto* named = other.getComponent<LevelFailReason>();
    startRoutine(
        LoadLevelFail(0, named && !named->reason.empty() ? named->reason : fail_reason::kFailZone));
  }
  // These comparisons need the exact object name, so renaming a zone object in the scene
  // disconnects its rule.
  if (other.name() == "TruckSpeedTrigger") enterSpeedZone(other);
  if (other.name() == "WaterfallEnterTrigger") refs::setActive(waterFallSound, true);
  if (other.name() == "WaterfallExitTrigger") refs::setActive(waterFallSound, false);
}

void PlayerTriggerEvents::enterSpeedZone(engine::GameObject& zone) {
  // The settings come from the zone, the car controller from this truck's own object; if either is
  // absent the drive stays unchanged.
  auto* settings = zone.getComponent<TruckSpeedTrigger>();
  auto* car = getComponent<vehicle::CarController>();
  if (!settings || !car) {
    engine().log().error(std::string("PlayerTriggerEvents: speed zone '") + zone.path() +
                         (settings ? "' met a truck without a car controller"
                                   : "' has no TruckSpeedTrigger settings"));
    return;
  }
  car->settings.driveType = settings->isSpeedIncreaseTrigger
                                ? vehicle::DriveType::BiasedAllWheelDrive
                                : vehicle::DriveType::RearWheelDrive;
  // Drive type and torque stay as set once the truck has left the zone's volume: this class keeps
  // no earlier values to return to.
  car->settings.maxEngineTorque = settings->speedVal;
}

engine::Routine PlayerTriggerEvents::LoadLevelFail(float waittime, std::string reason) {
  return IngameUIHandler::FailRoute(*this, std::move(reason), waittime, kZoneFailPage);
}
