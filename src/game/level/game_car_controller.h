// The game's hooks in the vehicle package's controllers.
//
// GameCarController adds the off-road rock check: in a level marked off-road, when at least two
// of the vehicle's first four wheels stand over objects tagged "SideRocks" through 5 s of
// physics steps without a break, the pre-fail caption shows and 3 s later the level-fail page.
// The check runs at the end of every frame's update and every physics step's update. Only the
// player's truck carries it: traffic drives on the package's own controller, so a traffic car
// over rocks neither fails the level nor casts the probes.
#pragma once

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/vehicle/car_controller.h"

// The rocks' collider sits on a layer of its own (it meets everything as the default layer
// does), so the rock check can ask about the rocks alone first.
inline constexpr int kSideRocksLayer = 10;

class GameCarController : public vehicle::CarController {
  ENGINE_COMPONENT(GameCarController)
 public:
  // Last probe result under wheels 1 to 4 (the first four of the wheel list).
  bool wheelhitToRock1 = false;
  bool wheelhitToRock2 = false;
  bool wheelhitToRock3 = false;
  bool wheelhitToRock4 = false;
  bool isStartTimer = false;  // two or more wheels over rocks: the fail timer runs
  float timer = 0;            // seconds of physics time counted by the fail timer

  // The rock check: probes 25 units straight down from each of the first four wheels' collider
  // centres (a probe that hits nothing keeps its wheel's last result), then starts or clears
  // the timer. Off unless the running level is off-road. Run once per physics step, after it:
  // the wheels move nowhere else, so probing again each frame found the same ground. Only rocks
  // raise a wheel's flag, so a lowered flag with no rock under the wheel stays down without the
  // full probe (most of the drive): that one is cast only where a rock is below or to lower a
  // raised flag.
  void RaycastFromWheels();
  // Advances the fail timer by one physics step; at 5 s starts LoadLevelFail(0).
  void StartTimer();
  // After `waittime`: the HUD's pre-fail object, and 3 s later its level-fail page.
  engine::Routine LoadLevelFail(float waittime);

 protected:
  void onFixedUpdateEnd() override;

 private:
  bool reportedWheels_ = false;
};
