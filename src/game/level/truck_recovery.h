// On the player's truck: the safety net of a drive. It watches where the truck is against the
// road's centre line (LevelRoad on the level) and how it stands:
//
// - Recovery. Flipped (tilted past 70 degrees), stuck (the pedals ask for motion, the truck stays
//   on one spot) or off the road: after 2 s of trouble, of one kind or running into another (off
//   the road, then stuck against a tree), a reset is available (the R key, the HUD's RESET
//   button); flipped or stuck for 3 s resets on its own, and a truck under the world
//   (below `worldFloor`) at once. A reset puts the truck on the nearest point of the road's line,
//   in a lane clear of traffic, upright and facing along the road, at rest; cargo still on the bed
//   rides along, cargo already lost stays where it fell.
// - The play area. Farther than `warnReach` from the road's line a warning counts down
//   `outOfBoundsSeconds`; still out there when it ends, or ever past `failReach`, the attempt
//   fails "OUT OF BOUNDS" (fail_reason::kOutOfBounds) through the fail zone's route, and the truck
//   is held where it stands.
//
// It acts only while the attempt runs (the countdown is on).
#pragma once

#include <cstddef>

#include "platform/core/cached_component.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/vehicle/car_controller.h"

class LevelRoad;

class TruckRecovery final : public engine::Behaviour {
  ENGINE_COMPONENT(TruckRecovery)
 public:
  float availableAfter = 2;  // s in trouble before a reset may be asked for
  float autoAfter = 3;       // s flipped or stuck before the reset comes on its own
  float flippedTilt = 70;    // degrees from upright
  // Stuck: the pedals held and the truck within this many metres of one spot. A truck rocking
  // against a wall or spinning its wheels in the sand moves a little, never away.
  float stuckReach = 1;
  float stuckAfter = 0.5f;  // s on one spot before it counts as stuck
  float offRoadMargin = 2;  // m beyond the paved half width
  float warnReach = 60;     // m from the road's line
  float failReach = 200;    // past it at once (the warning lasts less at top speed)
  float outOfBoundsSeconds = 5;
  float laneClearance = 9;   // m kept from any traffic car where the truck lands
  float worldFloor = -1e9f;  // height below which the truck has fallen out of the world

  enum class Trouble { None, OffRoad, Stuck, Flipped, UnderWorld };
  Trouble trouble() const { return trouble_; }
  bool resetAvailable() const {
    return trouble_ != Trouble::None && troubleTime_ >= availableAfter;
  }
  // Seconds left of the play area's warning; negative while the truck is inside the area.
  float outOfBoundsLeft() const { return outOfBoundsLeft_; }

  // The R key and the RESET button: a reset when one is available.
  void ResetBtnClicked();
  // Puts the truck back on the road now (the revive uses it when the truck was off the road).
  void resetToRoad();
  bool offRoad() const;

 protected:
  void fixedUpdate() override;
  void update() override;

 private:
  const LevelRoad* road() const;
  bool attemptRuns() const;
  void watch(float dt);
  void failOutOfBounds();
  void clearTrouble();

  std::size_t stretch_ = static_cast<std::size_t>(-1);  // nearest at the last look
  Trouble trouble_ = Trouble::None;
  float troubleTime_ = 0;  // s in trouble of any kind, without a break
  float flippedTime_ = 0;
  float stuckTime_ = 0;     // s on one spot with the pedals held
  engine::Vec3 stuckSpot_;  // where that spot is
  float outOfBoundsLeft_ = -1;
  bool failed_ = false;
  engine::CachedComponent<vehicle::CarController> car_;  // looked at every step
};
