/*
 * Plays one attempt at a level without a player and reports how it ended. AutopilotRun is a small
 * state machine stepped each frame: it looks for an outcome page, clicks the briefing away, puts a
 * driver component on the truck after a pause, and gives up once the time limit has passed. Each
 * ending goes through outcome(), which gathers the numbers from the level's singletons, and
 * report(), which passes on the first result only. TruckAutopilot works in the physics step,
 * overriding the controls of its base class when traffic ahead calls for a lower speed.
 */
#include "game/autopilot/autopilot_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/level/enable_goods_in_truck.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_complete.h"
#include "game/level/level_road.h"
#include "game/progress/static_variables.h"
#include "game/traffic/spawn_traffic.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/car_controller.h"

namespace scenes {

using engine::GameObject;
using engine::Vec3;

namespace {

bool shown(const engine::Ref<GameObject>& page) {
  GameObject* o = page.get();
  return o && o->activeInHierarchy();
}

// The level number kept for the current theme, or currentLevelNumber when the theme has no such
// field.
int selectedLevel() {
  const int* field = StaticVariables::themeLevel(StaticVariables::currentThemeNumber);
  return field ? *field : StaticVariables::currentLevelNumber;
}

}  // namespace

// --- TruckAutopilot ---------------------------------------------------------------------------

void TruckAutopilot::fixedUpdate() {
  // The base step runs first because the code below only edits the controls it finds in
  // car->input; run afterwards, it could overwrite the braking.
  Autopilot::fixedUpdate();
  vehicle::CarController* car = this->car();
  SpawnTraffic* traffic = SpawnTraffic::instance.get();
  engine::RigidBody* body = car ? car->body() : nullptr;
  if (!car || !traffic || !body) return;

  const engine::Transform& t = transform();
  const Vec3 forward = engine::normalize(engine::flat(t.forward()));
  if (forward == Vec3{}) return;
  const Vec3 right{forward.z, 0, -forward.x};
  const float v = std::max(0.0f, engine::dot(body->velocity(), forward));

  // The slowest speed that any awake car ahead in the lane allows: its own speed plus what can
  // be shed braking over the free gap.
  float allowed = 1e9f;
  for (const auto& ref : traffic->ai_vehiclesList) {
    GameObject* parent = ref.get();
    GameObject* aiCar = parent ? parent->child(0) : nullptr;
    if (!aiCar || !aiCar->activeInHierarchy()) continue;
    const Vec3 d = aiCar->transform().position() - t.position();
    const float ahead = engine::dot(d, forward), side = engine::dot(d, right);
    // Skips cars behind, too far off, or beside the lane, measured along and across the truck's
    // own heading rather than the road's.
    if (ahead <= 0 || ahead > lookAheadRange || std::abs(side) > laneHalfWidth) continue;
    // Only the few cars in the lane ahead are asked their speed.
    auto* other = aiCar->getComponent<engine::RigidBody>();
    if (!other) continue;
    // Centre to centre, less about half a truck and half a car.
    const float gap = ahead - 5.5f - followGap;
    const float theirs = engine::dot(other->velocity(), forward);
    // With the default settings, a car 34.5 m ahead leaves a gap of 20 m, and sqrt(2 * 2.5 * 20) =
    // 10 m/s can be shed over it; if that car does 5 m/s, 15 m/s is allowed. An oncoming car
    // counts as standing still.
    allowed = std::min(allowed,
                       std::max(0.0f, theirs) + std::sqrt(2 * followDecel * std::max(0.0f, gap)));
  }
  // An empty lane leaves allowed at 1e9 and returns here. Within 0.5 m/s below the allowed speed
  // the throttle is already cut, but over is negative and adds no brake, so the truck coasts.
  if (allowed >= v + 0.5f) return;
  vehicle::Controls c = car->input;
  c.throttle = 0;
  const float over = v - allowed;
  if (v * 3.6f < 3) {
    c.brake = 0;
    c.handbrake = 1;  // a held brake at a standstill would back the truck up
  } else {
    // The brake grows with the excess and is full at 4 m/s over: 17 m/s where 15 is allowed gives
    // 0.5. A harder brake already asked for is kept.
    c.brake = std::max(c.brake, engine::clamp01(over / 4));
  }
  car->input = c;
}

// --- AutopilotRun -----------------------------------------------------------------------------

std::string AutopilotResult::line() const {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "result: %s theme=%d level=%d stars=%d time_left=%.2f cargo_lost=%d",
                complete ? "complete" : "fail", theme, level, stars, timeLeft, cargoLost);
  return buf;
}

// Singletons that are missing leave their fields at the defaults, so this also works for a level
// that never started.
AutopilotResult AutopilotRun::outcome(bool complete) const {
  AutopilotResult r;
  r.complete = complete;
  r.theme = StaticVariables::currentThemeNumber;
  r.level = selectedLevel();
  IngameUIHandler* hud = IngameUIHandler::instance.get();
  r.timeLeft = hud ? std::max(0.0f, hud->totalTime) : 0;
  if (EnableGoodsInTruck* goods = EnableGoodsInTruck::instance.get())
    r.cargoLost = goods->noOfGoodsFallenDown;
  // The stars the level-complete page stored.
  if (const LevelComplete* page = LevelComplete::instance.get(); complete && page)
    r.stars = page->starsCount;
  return r;
}

void AutopilotRun::report(AutopilotResult result) {
  if (reported_) return;
  // Set before the callback runs, so a second report from inside it does nothing.
  reported_ = true;
  GameController* game = GameController::instance.get();
  if (GameObject* truck = game ? game->playerVehicle.get() : nullptr) {
    // Both kinds of driver are looked up, as either may be on the truck. Disabling the keyboard
    // driver also lets go of the keys it still holds.
    if (auto* pilot = truck->getComponent<TruckAutopilot>()) pilot->setEnabled(false);
    if (auto* driver = truck->getComponent<KeyboardDriver>()) driver->setEnabled(false);
  }
  if (onResult) onResult(result);
}

bool AutopilotRun::acceptBriefing() {
  IngameUIHandler* hud = IngameUIHandler::instance.get();
  GameObject* briefing = hud ? hud->missionsObj.get() : nullptr;
  if (!briefing || !briefing->activeInHierarchy()) return false;
  // The briefing's OK, as a player taps it.
  engine::Button* ok = nullptr;
  // The first button found is the fallback; one named OkBtn replaces it.
  for (engine::Button* b : briefing->getComponentsInChildren<engine::Button>())
    if (b->gameObject().name() == "OkBtn" || !ok) ok = b;
  return ok && ok->click();
}

bool AutopilotRun::startDriving() {
  GameController* game = GameController::instance.get();
  GameObject* truck = game ? game->playerVehicle.get() : nullptr;
  GameObject* level = game ? game->currentLevelObj.get() : nullptr;
  auto* line = level ? level->getComponent<AutopilotLine>() : nullptr;
  if (!truck || !truck->getComponent<vehicle::CarController>()) return false;
  // The keyboard driver needs the level's road, the autopilot its driving line; false means that
  // the one needed is absent.
  if (keyDriver) {
    auto* road = level ? level->getComponent<LevelRoad>() : nullptr;
    if (!road) return false;
    auto& driver = truck->addComponent<KeyboardDriver>();
    driver.settings = *keyDriver;
    driver.road = road;
    return true;
  }
  if (!line) return false;
  auto& pilot = truck->addComponent<TruckAutopilot>();
  pilot.setLine(line->points);
  return true;
}

void AutopilotRun::update() {
  if (reported_) return;
  elapsed_ += engine().time().deltaTime();
  IngameUIHandler* hud = IngameUIHandler::instance.get();
  GameController* game = GameController::instance.get();

  if (hud) {
    // The first outcome page decides; the revive offer counts as a fail (no video is watched).
    // A won level is reported once its page has stored the outcome.
    if (shown(hud->levelCompleteObj)) {
      const LevelComplete* page = LevelComplete::instance.get();
      if (page && page->outcomeStored()) return report(outcome(true));
      // Waiting here also skips the time limit below, so a won level is not turned into a fail
      // meanwhile.
      return;
    }
    if (shown(hud->levelFailObj) || shown(hud->skipLevelObj)) return report(outcome(false));
  }

  // A negative okAt_ means the briefing is not accepted yet; a failed click is tried again next
  // frame. Accepted at 0.6 s, the truck gets its driver from 1.4 s on.
  if (okAt_ < 0) {
    if (elapsed_ >= briefingDelay && acceptBriefing()) okAt_ = elapsed_;
  } else if (!driving_ && elapsed_ >= okAt_ + driveDelay) {
    driving_ = startDriving();
    if (!driving_) {
      AutopilotResult r = outcome(false);
      r.error = "the level has no truck, or no driving line or road to follow";
      return report(r);
    }
  }

  LevelDetails* details = game ? game->myLevelDetails.get() : nullptr;
  // Counted from the first update, briefing included: a 120 s level is given up after 180 s, and
  // without level details after 60 s.
  const float limit = (details ? details->levelTime : 0) + overtime;
  if (elapsed_ > limit) {
    AutopilotResult r = outcome(false);
    // Only an attempt that never got going carries an error; one that was driven and ran out of
    // time is a plain fail.
    if (!hud || !details || okAt_ < 0)
      r.error = "the level did not start (no level, HUD or briefing)";
    report(r);
  }
}

}  // namespace scenes
