// The player's bindings, from window events as a keyboard and gamepads send them to the
// controls the player's driver puts on the car.
#include "platform/vehicle/player_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/vehicle/car_controller.h"
#include "platform/window/window_input.h"
#include "support/scene_input.h"

namespace {

using engine::InputEvent;
using engine::InputEventType;
using vehicle::Controls;

// The pad id defaults to 1, so one-pad cases leave it out. Cases with two pads, or one that is
// unplugged, pass ids to say whose button it is.
InputEvent press(std::string_view button, int64_t pad = 1) {
  return test::inputEvent(InputEventType::GamepadButtonDown, button, 0, pad);
}
InputEvent release(std::string_view button, int64_t pad = 1) {
  return test::inputEvent(InputEventType::GamepadButtonUp, button, 0, pad);
}
InputEvent axis(std::string_view name, float value, int64_t pad = 1) {
  return test::inputEvent(InputEventType::GamepadAxis, name, value, pad);
}
// Sends the key going down and nothing else. A key stays held across later frames until a
// FocusLost event or the end of its Rig.
InputEvent key(std::string_view name) {
  return test::inputEvent(InputEventType::KeyDown, name);
}

// One engine with the window input that feeds it. The window is built from a reference to the
// engine, so `e` has to be declared first.
struct Rig {
  Rig() { e.log().setEcho(false); }
  // Applies the events in their order, runs one frame, then reads the controls. Nothing is reset
  // in between: keys and axes from an earlier call still count in the next one.
  Controls after(const std::vector<InputEvent>& events) {
    for (const InputEvent& ev : events)
      window.apply(ev);
    e.runFrame(0.02f);
    return vehicle::readPlayerControls(e);
  }
  engine::Engine e;
  engine::WindowInput window{e};
};

void expectControls(const Controls& got, const Controls& want) {
  EXPECT_NEAR(got.throttle, want.throttle, 1e-5f);
  EXPECT_NEAR(got.brake, want.brake, 1e-5f);
  EXPECT_NEAR(got.steering, want.steering, 1e-5f);
  EXPECT_NEAR(got.handbrake, want.handbrake, 1e-5f);
}

TEST(PlayerInputTest, KeysAndGamepadsReachTheControlsThroughOneSetOfBindings) {
  struct Case {
    const char* name;
    std::vector<InputEvent> events;
    Controls want;  // throttle, brake, steering, handbrake
  };
  // Where inputs compete, the numbers show which one stands: D gives 1 against a stick at -0.5 and
  // the result is 1, yet the same stick beats the d-pad. With two pads, throttle 0.4 comes from
  // pad 1 and brake 1 and steering 0.3 from pad 2. Letting go of "a" on pad 1 leaves throttle at
  // 1, because pad 2 still holds it.
  const std::vector<Case> cases = {
      {"nothing", {}, {0, 0, 0, 0}},
      {"keys", {key("W"), key("Left"), key("Space")}, {1, 0, -1, 1}},
      {"stick", {axis("leftx", -0.6f)}, {0, 0, -0.6f, 0}},
      {"stick in its dead zone", {axis("leftx", 0.1f)}, {0, 0, 0, 0}},
      {"d-pad", {press("dpright")}, {0, 0, 1, 0}},
      {"a moved stick before the d-pad",
       {press("dpright"), axis("leftx", -0.5f)},
       {0, 0, -0.5f, 0}},
      {"a full key before a light stick", {key("D"), axis("leftx", -0.5f)}, {0, 0, 1, 0}},
      {"triggers", {axis("righttrigger", 0.7f), axis("lefttrigger", 0.3f)}, {0.7f, 0.3f, 0, 0}},
      {"a trigger barely touched", {axis("righttrigger", 0.05f)}, {0, 0, 0, 0}},
      {"A and X", {press("a"), press("x")}, {1, 1, 0, 0}},
      {"a shoulder", {press("rightshoulder")}, {0, 0, 0, 1}},
      {"broken values", {axis("leftx", NAN), axis("righttrigger", INFINITY)}, {0, 0, 0, 0}},
      {"two pads add up",
       {axis("righttrigger", 0.4f, 1), press("x", 2), axis("leftx", 0.3f, 2)},
       {0.4f, 1, 0.3f, 0}},
      {"one of two pads lets go", {press("a", 1), press("a", 2), release("a", 1)}, {1, 0, 0, 0}},
      {"a pad unplugged",
       {press("a", 3), axis("leftx", 1, 3),
        test::inputEvent(InputEventType::GamepadRemoved, {}, 0, 3)},
       {0, 0, 0, 0}},
      {"focus lost",
       {key("Up"), press("a"), axis("leftx", 1), test::inputEvent(InputEventType::FocusLost, {})},
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig for each case, or keys held by one case would leak into the next.
    Rig rig;
    expectControls(rig.after(c.events), c.want);
  }
}

// The driver writes the player's controls on its car while the player drives it, before the
// physics steps of the frame: the first step already sees them.
TEST(PlayerInputTest, TheDriverPutsThePlayersControlsOnItsCar) {
  Rig rig;
  engine::GameObject& truck = rig.e.createObject("Truck");
  auto& car = truck.addComponent<vehicle::CarController>();
  auto& driver = truck.addComponent<vehicle::PlayerDriver>();
  // The returned controls are ignored here; what counts is what the driver wrote to the car during
  // the frame.
  rig.after({key("Up"), axis("leftx", 0.5f)});
  expectControls(car.input, {1, 0, 0.5f, 0});

  car.inputSource = vehicle::InputSource::External;  // an autopilot took over
  car.input = {0, 0.25f, 0, 0};
  // The stick moves to -1 while the car listens to External, so 0.25 brake must survive the frame.
  // The window still remembers the -1 for later.
  rig.after({axis("leftx", -1)});
  expectControls(car.input, {0, 0.25f, 0, 0});

  car.inputSource = vehicle::InputSource::Player;
  driver.setEnabled(false);
  rig.after({});
  {
    SCOPED_TRACE("a driver switched off drives nothing");
    expectControls(car.input, {0, 0.25f, 0, 0});
  }
  driver.setEnabled(true);
  // No new events, yet full throttle and left lock come back: Up has been held since the first
  // call and the stick has stood at -1 since the second.
  rig.after({});
  expectControls(car.input, {1, 0, -1, 0});
}

}  // namespace
