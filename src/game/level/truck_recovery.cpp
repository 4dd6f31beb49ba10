/*
 * Watches the truck on every physics step of a running attempt, and either puts it back on the
 * road or fails the attempt. fixedUpdate() calls watch(), which updates the timers, derives the
 * current trouble from them, and then checks for an automatic reset and for the play area's edge.
 * A manual reset goes through ResetBtnClicked(), which needs the trouble state watch() left
 * behind. Both kinds end in resetToRoad(), which clears that state.
 */
#include "game/level/truck_recovery.h"

#include <algorithm>
#include <cmath>

#include "game/level/fail_reason.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_road.h"
#include "game/traffic/spawn_traffic.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace {

using engine::Vec3;

constexpr float kFailPageAfter = 3;   // s from the caption to the page, as a fail zone's
constexpr float kLandingLift = 0.5f;  // the truck settles onto its wheels from here
constexpr float kLandingStep = 6;     // m along the road between landing places tried
constexpr int kLandingTries = 10;     // each way along the road

float flatDistance(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Right of a horizontal direction, on the ground.
Vec3 rightOf(Vec3 direction) {
  return {direction.z, 0, -direction.x};
}

}  // namespace

// Null unless the level has a line of at least two points; without one there is neither watching
// nor resetting.
const LevelRoad* TruckRecovery::road() const {
  GameController* game = GameController::instance.get();
  engine::GameObject* level = game ? game->currentLevelObj.get() : nullptr;
  const LevelRoad* road = level ? level->getComponent<LevelRoad>() : nullptr;
  return road && road->centre.size() >= 2 ? road : nullptr;
}

bool TruckRecovery::attemptRuns() const {
  IngameUIHandler* hud = IngameUIHandler::instance.get();
  return hud && hud->isStartTimer && !failed_;
}

bool TruckRecovery::offRoad() const {
  const LevelRoad* r = road();
  LevelRoad::Where w;
  // The limit is measured from the centre line: a road 10 m wide with the default margin gives 5 +
  // 2 = 7 m.
  return r && r->locate(transform().position(), w) &&
         std::fabs(w.offset) > 0.5f * r->width + offRoadMargin;
}

void TruckRecovery::fixedUpdate() {
  // Clearing on each idle step means that an attempt starts with no trouble time carried over.
  if (!attemptRuns()) {
    clearTrouble();
    return;
  }
  watch(engine().time().deltaTime());
}

void TruckRecovery::update() {
  if (engine().input().getKeyDown("R")) ResetBtnClicked();
}

void TruckRecovery::watch(float dt) {
  const LevelRoad* r = road();
  if (!r) return;
  const Vec3 p = transform().position();
  LevelRoad::Where w;
  // The index found is kept and handed to the next step's lookup.
  r->locate(p, w, stretch_);
  stretch_ = w.index;

  // Rounding can push the dot product slightly past 1, where acos would give NaN; hence the clamp.
  // Upright is 0 degrees, lying on a side 90.
  const float tilt = std::acos(std::clamp(engine::dot(transform().up(), Vec3::up()), -1.0f, 1.0f)) *
                     engine::kRad2Deg;
  const auto* car = car_.get(*this);
  const bool pedals = car && (car->input.throttle > 0.1f || car->input.brake > 0.1f);
  // The spot stays fixed while the timer runs, so slow creeping adds up and ends the count once
  // the truck is over `stuckReach` away. Releasing the pedals restarts it as well.
  if (pedals && flatDistance(p, stuckSpot_) <= stuckReach) {
    stuckTime_ += dt;
  } else {
    stuckSpot_ = p;
    stuckTime_ = 0;
  }
  flippedTime_ = tilt > flippedTilt ? flippedTime_ + dt : 0;

  // The first match wins, so a truck lying flipped beside the road counts as Flipped, not OffRoad.
  Trouble now = Trouble::None;
  if (p.y < worldFloor)
    now = Trouble::UnderWorld;
  else if (flippedTime_ > 0)
    now = Trouble::Flipped;
  else if (stuckTime_ >= stuckAfter)
    now = Trouble::Stuck;
  else if (std::fabs(w.offset) > 0.5f * r->width + offRoadMargin)
    now = Trouble::OffRoad;
  // With the defaults, a stuck truck is in trouble at 0.5 s, may be reset at about 2.5 s and is
  // reset automatically at 3 s, since `stuckTime_` includes the first half second.
  troubleTime_ = now != Trouble::None ? troubleTime_ + dt : 0;
  trouble_ = now;

  // Returns after the reset because `w` still describes the place the truck has just left.
  if (now == Trouble::UnderWorld || flippedTime_ >= autoAfter || stuckTime_ >= autoAfter) {
    resetToRoad();
    return;
  }

  // The play area's edge.
  const float away = std::fabs(w.offset);
  if (away > failReach) return failOutOfBounds();
  if (away > warnReach) {
    // A negative value means no warning is running. Coming back inside restores it, so the next
    // excursion gets the full time again.
    if (outOfBoundsLeft_ < 0) outOfBoundsLeft_ = outOfBoundsSeconds;
    outOfBoundsLeft_ -= dt;
    if (outOfBoundsLeft_ <= 0) failOutOfBounds();
  } else {
    outOfBoundsLeft_ = -1;
  }
}

void TruckRecovery::ResetBtnClicked() {
  if (attemptRuns() && resetAvailable()) resetToRoad();
}

// Checks neither the attempt nor the trouble time; callers decide when a reset is due.
void TruckRecovery::resetToRoad() {
  const LevelRoad* r = road();
  if (!r) return;
  LevelRoad::Where here;
  r->locate(transform().position(), here);

  // Every traffic car, awake or asleep (a sleeper wakes where its car stopped).
  std::vector<Vec3> cars;
  if (const SpawnTraffic* spawn = SpawnTraffic::instance.get()) {
    for (const auto& v : spawn->ai_vehiclesList) {
      const engine::GameObject* parent = v.get();
      if (!parent) continue;
      cars.push_back(parent->transform().position());
      if (const engine::GameObject* car = parent->child(0))
        cars.push_back(car->transform().position());
    }
  }
  const auto clear = [&](Vec3 at) {
    return std::none_of(cars.begin(), cars.end(),
                        [&](Vec3 c) { return flatDistance(c, at) < laneClearance; });
  };

  // The nearest point first, then farther along and back, in the truck's lane, then the other.
  const float roadStart = r->centre.front().distance, roadEnd = r->centre.back().distance;
  Vec3 direction;
  // The truck's own lane at the nearest point is the fallback, used if every candidate is too
  // close to traffic.
  Vec3 place = r->pointAt(here.distance, &direction);
  place = place + rightOf(direction) * r->lane;
  bool found = false;
  for (int k = 0; k <= 2 * kLandingTries && !found; ++k) {
    // k = 0, 1, 2, 3, 4 gives steps of 0, +6, -6, +12, -12 m, up to 60 m each way. The clamp below
    // keeps candidates on the road, so near an end the same place may be tried repeatedly.
    const float step = static_cast<float>((k + 1) / 2) * kLandingStep * (k % 2 == 1 ? 1.0f : -1.0f);
    Vec3 along;
    const Vec3 centre = r->pointAt(std::clamp(here.distance + step, roadStart, roadEnd), &along);
    for (float lane : {r->lane, -r->lane}) {
      const Vec3 candidate = centre + rightOf(along) * lane;
      if (!clear(candidate)) continue;
      place = candidate;
      direction = along;
      found = true;
      break;
    }
  }
  if (!found)
    engine().log().error("TruckRecovery: no clear lane near the truck; reset in its lane");

  const engine::Quat facing = engine::Quat::lookRotation(direction);
  if (auto* car = getComponent<vehicle::CarController>())
    car->resetTo(place + Vec3{0, kLandingLift, 0}, facing);
  else
    transform().setPositionAndRotation(place + Vec3{0, kLandingLift, 0}, facing);
  // The cargo on the bed rides along with the truck's transform; it must not keep its tumble.
  for (engine::RigidBody* body : gameObject().getComponentsInChildren<engine::RigidBody>()) {
    body->setVelocity({});
    body->setAngularVelocity({});
  }
  // Must follow the move, because clearTrouble() takes the truck's current position as the new
  // stuck spot.
  clearTrouble();
  engine().log().info({"truck reset to the road"});
}

void TruckRecovery::clearTrouble() {
  trouble_ = Trouble::None;
  troubleTime_ = flippedTime_ = stuckTime_ = 0;
  stuckSpot_ = transform().position();
  outOfBoundsLeft_ = -1;
}

void TruckRecovery::failOutOfBounds() {
  // Makes attemptRuns() false, so later steps stop watching and the fail route isn't started
  // again.
  failed_ = true;
  outOfBoundsLeft_ = -1;
  // It stops where the area ends: no driving on under the fail page.
  if (auto* body = getComponent<engine::RigidBody>()) body->setKinematic(true);
  startRoutine(IngameUIHandler::FailRoute(*this, fail_reason::kOutOfBounds, 0, kFailPageAfter));
}
