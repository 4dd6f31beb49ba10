// The autopilot demo (--autopilot): the game plays one attempt on its own, the way a player
// would, and reports how it went.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/autopilot/keyboard_driver.h"
#include "platform/core/component.h"
#include "platform/vehicle/autopilot.h"

namespace scenes {

// On each level object: the line the autopilot drives, from the truck's spawn point past the
// finish, with the speed the level allows at each point.
class AutopilotLine : public engine::Component {
  ENGINE_COMPONENT(AutopilotLine)
 public:
  std::vector<vehicle::DrivingLinePoint> points;
};

// The player's truck on autopilot. On top of the line it keeps its distance from the traffic
// ahead in its lane: it drives no faster than it can stop behind the car in front.
class TruckAutopilot : public vehicle::Autopilot {
  ENGINE_COMPONENT(TruckAutopilot)
 public:
  float followGap = 9;         // m kept free behind the car ahead (bumper to bumper)
  float followDecel = 2.5f;    // m/s^2 the gap is planned to be closed with
  float laneHalfWidth = 2.2f;  // m either side of the truck's heading that counts as its lane
  float lookAheadRange = 90;   // m

 protected:
  void fixedUpdate() override;
};

struct AutopilotResult {
  bool complete = false;
  int theme = 0, level = 0;
  int stars = 0;  // of a completed level, 0 otherwise
  float timeLeft = 0;
  int cargoLost = 0;
  std::string error;  // set when the attempt could not be played (no level, truck or HUD)

  // "result: complete|fail theme=T level=N stars=S time_left=SECONDS cargo_lost=K"
  std::string line() const;
};

// Plays the attempt: accepts the briefing through its OK button, hands the truck to the
// autopilot on the level's line (or, with `keyDriver`, to the keyboard driver), and reports the
// first outcome page shown (level complete, once it has stored the outcome; level fail or the
// revive offer) once. An attempt that outlasts its time by far is reported as failed.
class AutopilotRun : public engine::Behaviour {
  ENGINE_COMPONENT(AutopilotRun)
 public:
  std::function<void(const AutopilotResult&)> onResult;
  std::optional<KeyDriverSettings> keyDriver;
  float briefingDelay = 0.6f;  // s before OK: the briefing has scaled in
  float driveDelay = 0.8f;     // s after OK: the cargo has settled in the bed
  float overtime = 60;         // s past the level time after which the attempt is given up

  bool reported() const { return reported_; }

 protected:
  void update() override;

 private:
  void report(AutopilotResult result);
  bool acceptBriefing();
  bool startDriving();
  AutopilotResult outcome(bool complete) const;

  float elapsed_ = 0;
  float okAt_ = -1;
  bool driving_ = false;
  bool reported_ = false;
};

}  // namespace scenes
