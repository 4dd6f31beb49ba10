/*
 * Fails the level when the truck stays on the rocks too long. After a physics step, the ground
 * under the wheels is probed into four flags, then time is counted while at least two are raised.
 * The two halves share isStartTimer and timer: the probe starts or clears them, and the count ends
 * by starting the HUD's fail routine.
 */
#include "game/level/game_car_controller.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "game/level/fail_reason.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_details.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace {

constexpr float kProbeLength = 25.0f;
constexpr float kFailAfter = 5.0f;
constexpr float kPageDelay = 3.0f;
// Also sizes the flag array below: a larger count without another flag member would leave null
// entries that the loops dereference.
constexpr std::size_t kProbedWheels = 4;

}  // namespace

void GameCarController::onFixedUpdateEnd() {
  // Probing comes first so that the timer counts this step's flags, not the previous step's.
  RaycastFromWheels();
  StartTimer();
}

void GameCarController::RaycastFromWheels() {
  GameController* game = GameController::instance.get();
  LevelDetails* level = game ? game->myLevelDetails.get() : nullptr;
  if (!level || !level->isOffroadLevel) return;
  engine::PhysicsSystem* physics = engine::physicsOf(engine());
  if (!physics) return;

  // Only wheels that exist are probed; with fewer than four the missing ones keep their flag.
  std::size_t probed = std::min(kProbedWheels, wheels.size());
  if (probed < kProbedWheels && !reportedWheels_) {
    reportedWheels_ = true;
    engine().log().error("rock check: '" + gameObject().name() + "' has " +
                         std::to_string(wheels.size()) +
                         " wheels; it needs four, so only those are probed");
  }
  bool* flags[kProbedWheels] = {&wheelhitToRock1, &wheelhitToRock2, &wheelhitToRock3,
                                &wheelhitToRock4};
  const engine::Vec3 down{0, -1, 0};
  auto probe = [&](engine::Vec3 from) {
    return physics->raycast(from, down, kProbeLength, engine::kDefaultRaycastMask, body());
  };
  std::string_view lastTag;  // the tag under wheel 4, empty when its probe hit nothing
  bool lastProbed = false;   // whether wheel 4's full probe was cast
  for (std::size_t i = 0; i < probed; ++i) {
    vehicle::Wheel* wheel = wheels[i].get();
    if (!wheel) continue;
    const engine::Vec3 from = wheel->colliderCenterWorld();
    // The full probe's nearest hit is a rock only if the rocks alone are hit along it.
    if (!*flags[i] &&
        !physics->raycast(from, down, kProbeLength, engine::layerBit(kSideRocksLayer)))
      continue;
    auto hit = probe(from);
    if (i == kProbedWheels - 1) lastProbed = true;
    if (!hit) continue;
    *flags[i] = hit->object->compareTag("SideRocks");
    if (i == kProbedWheels - 1) lastTag = hit->object->tag();
  }

  // Counts all four flags, including those kept from an earlier step.
  int onRocks = 0;
  for (bool* f : flags)
    onRocks += *f ? 1 : 0;
  if (onRocks >= 2) {
    // Wheel 4 may have skipped its full probe with its flag down, so it is cast here to give the
    // log line its tag.
    if (!lastProbed && probed == kProbedWheels && wheels[kProbedWheels - 1].get()) {
      auto hit = probe(wheels[kProbedWheels - 1]->colliderCenterWorld());
      if (hit) lastTag = hit->object->tag();
    }
    engine().log().error({"wheel collider hit to ::", lastTag});
    isStartTimer = true;
  } else {
    isStartTimer = false;
    // One step below two wheels loses the whole count: 4.9 s on the rocks starts again from 0.
    timer = 0;
  }
}

void GameCarController::StartTimer() {
  if (!isStartTimer) return;
  timer += engine().time().deltaTime();  // the physics step, in scaled time
  if (timer >= kFailAfter) {
    // Cleared before the routine starts, so the next step cannot start a second one straight away.
    timer = 0;
    isStartTimer = false;
    startRoutine(LoadLevelFail(0));
  }
}

engine::Routine GameCarController::LoadLevelFail(float waittime) {
  return IngameUIHandler::FailRoute(*this, fail_reason::kStuckOnRocks, waittime, kPageDelay);
}
