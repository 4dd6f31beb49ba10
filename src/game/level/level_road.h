// The level's road as a driver sees it: the centre line with its direction and its distance from
// the road's start, the road's width, and where the truck starts and the finish lies along it.
// The HUD reads progress and "off the road / wrong way" from it.
//
// Sits on the level object beside LevelDetails; the scene builder fills it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

class LevelRoad final : public engine::Component {
  ENGINE_COMPONENT(LevelRoad)
 public:
  struct Point {
    engine::Vec3 position;   // on the centre line
    engine::Vec3 direction;  // unit, along the road
    float distance = 0;      // metres from the road's start
  };
  std::vector<Point> centre;  // in road order, a few metres apart
  float width = 10;           // kerb to kerb
  float lane = 0;             // the truck's lane: metres right of the centre line, where it starts
  float startDistance = 0;    // where the truck starts
  float finishDistance = 0;   // where the finish lies

  // Where a place stands to the road: the nearest stretch of the centre line.
  struct Where {
    std::size_t index = 0;   // of the centre point that starts the stretch
    float distance = 0;      // along the road, metres
    float offset = 0;        // metres from its nearest point: + right of the road's direction
    engine::Vec3 direction;  // the road's direction there (horizontal, unit)
    engine::Vec3 point;      // that nearest point of the centre line
  };
  // The nearest stretch to `p` (height ignored). `hint` is the index an earlier call returned:
  // the search walks on from it while the road comes nearer, so a hairpin's other leg is never
  // taken for this one; a place that ends up far from the road is looked up over all of it.
  // False when the road has fewer than two points.
  bool locate(engine::Vec3 p, Where& where, std::size_t hint = kNoHint) const;

  // The centre line's point `distance` along the road (clamped to its ends), and the road's
  // direction there (horizontal, unit).
  engine::Vec3 pointAt(float distance, engine::Vec3* direction = nullptr) const;

  // Metres from the start to the finish.
  float routeLength() const {
    return finishDistance > startDistance ? finishDistance - startDistance : 0;
  }
  // 0 at the start, 1 at the finish, clamped.
  float progress(float distance) const;

  static constexpr std::size_t kNoHint = static_cast<std::size_t>(-1);

 private:
  // The nearest stretch among stretches [first, last); its squared horizontal distance.
  float nearestIn(engine::Vec3 p, std::size_t first, std::size_t last, Where& where) const;
};
