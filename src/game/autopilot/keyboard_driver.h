// The keyboard driver (--autopilot keys): a driver with a person's limits at the keyboard.
//
// It presses and lets go of the keyboard's digital keys only (Up, Down, Left, Right, Space),
// through the same input a real keyboard reports into, so the truck drives exactly as it does
// under a player's fingers. It decides `rate` times a second, on what it saw `reaction` seconds
// before (and, as people do, reckons on from there by the speed and the turn it saw then); each
// tap it decides on lasts its planned length give or take up to `noise` of it, drawn from its
// own random source seeded by --seed. What it sees is what a player sees: the road ahead (its
// centre line, width and the lane it starts in, up to the finish gate), the truck's speed and
// heading, and whether cargo has gone over the side. It keeps to the lane it starts in, slows for
// the bends it sees coming, and rolls up to the finish gently, as a careful driver with a load
// would.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "game/level/level_road.h"
#include "platform/core/cached_component.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/random.h"

namespace vehicle {
class CarController;
}

namespace scenes {

struct KeyDriverSettings {
  float rate = 8;         // decisions a second
  float reaction = 0.2f;  // s between what happens and what the decision is based on
  float noise = 0.2f;     // a tap lasts its planned length times 1 +- up to this
  uint64_t seed = 1;
};

class KeyboardDriver : public engine::Behaviour {
  ENGINE_COMPONENT(KeyboardDriver)
 public:
  KeyDriverSettings settings;
  engine::Ref<LevelRoad> road;
  // How hard it takes the bends (sideways m/s^2) and its cruising speed (km/h); after a loss
  // it drives more gently still.
  float bendAccel = 1.9f;
  float cruiseKmh = 80;
  ENGINE_REFS(road)

 protected:
  void update() override;
  void onDisabled() override;

 private:
  struct Seen {
    double time;
    engine::Vec3 position;
    float heading;  // radians, 0 along +Z, clockwise seen from above
    float speed;    // m/s along the heading
  };
  struct Key {
    const char* name;
    bool held = false;
    double releaseAt = 0;
  };
  void look(double now, const vehicle::CarController& car);
  void decide(double now, const vehicle::CarController& car);
  void press(Key& key, double now, float seconds);
  void letGo(Key& key);
  float along(engine::Vec3 p);  // how far along the road p is (m)
  engine::Vec3 centreAt(float s) const;
  float bendAhead(float from, float to) const;  // the sharpest curvature between (1/m)
  float tapLength(float planned);               // the planned length, give or take the noise

  engine::CachedComponent<vehicle::CarController> car_;
  std::deque<Seen> seen_;
  std::size_t nearest_ = static_cast<std::size_t>(-1);  // the stretch it was last found on
  double nextDecision_ = 0;
  float steerFelt_ = 0;  // how far the wheels are turned, as the driver feels them (-1..1)
  double feltAt_ = 0;
  Key right_{"Right"}, left_{"Left"}, up_{"Up"}, down_{"Down"}, space_{"Space"};
  engine::Random random_;
  float stuckFor_ = 0;      // s standing still with the throttle down
  double backUpUntil_ = 0;  // reversing out of trouble until then
  bool started_ = false;
};

}  // namespace scenes
