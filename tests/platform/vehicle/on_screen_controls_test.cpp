#include "platform/vehicle/on_screen_controls.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/ui_input.h"

using namespace engine;
using vehicle::ControlMode;

namespace {

TEST(OnScreenControlsTest, ShowsTheSetOfTheModeAndReportsHeldWidgets) {
  Engine e;
  e.log().setEcho(false);
  GameObject& hud = e.createObject("Controls");
  GameObject& wheelSet = e.createObject("WheelSet", &hud);
  GameObject& buttonSet = e.createObject("ButtonSet", &hud);
  auto& gas = e.createObject("Gas", &hud).addComponent<Button>();
  auto& left = e.createObject("Left", &buttonSet).addComponent<Button>();
  auto& controls = hud.addComponent<vehicle::OnScreenControls>();
  controls.steeringWheelSet = Ref<GameObject>(wheelSet);
  controls.touchButtonSet = Ref<GameObject>(buttonSet);
  controls.gasButton = Ref<Button>(gas);
  controls.leftButton = Ref<Button>(left);
  vehicle::DrivingControls& dc = vehicle::drivingControls(e);
  EXPECT_EQ(&dc, &vehicle::drivingControls(e));  // one per engine

  e.runFrame(0.02f);
  EXPECT_TRUE(wheelSet.activeSelf());
  EXPECT_FALSE(buttonSet.activeSelf());

  gas.pressed = true;
  left.pressed = true;  // not in the wheel's set: steering comes from the wheel
  e.runFrame(0.02f);
  EXPECT_TRUE(dc.gasHeld);
  EXPECT_FALSE(dc.leftHeld);

  dc.setMode(ControlMode::TouchButtons);
  e.runFrame(0.02f);
  EXPECT_FALSE(wheelSet.activeSelf());
  EXPECT_TRUE(buttonSet.activeSelf());
  EXPECT_TRUE(dc.leftHeld);

  hud.setActive(false);  // hidden controls hold nothing down
  EXPECT_FALSE(dc.leftHeld);
  EXPECT_FALSE(dc.gasHeld);
}

// A 200 x 200 wheel in the middle of a 1280 x 720 canvas, turned through the UI input as a
// finger or the mouse would.
class SteeringWheelTest : public ::testing::Test {
 protected:
  SteeringWheelTest() {
    e.log().setEcho(false);
    GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& w = e.createObject("Wheel", &canvas);
    w.addComponent<RectTransform>().sizeDelta = {200, 200};
    w.addComponent<Image>();
    wheel = &w.addComponent<vehicle::SteeringWheel>();
    wheel->maxTurnDegrees = 90;
    e.runFrame(0.02f);
  }
  // A point at `degrees` (counter-clockwise from the right) and `radius` around the centre.
  static Vec2 at(float degrees, float radius = 80) {
    float a = degrees * kDeg2Rad;
    return {640 + radius * std::cos(a), 360 + radius * std::sin(a)};
  }
  void step() { e.runFrame(0.02f); }

  Engine e;
  vehicle::SteeringWheel* wheel = nullptr;
  UiInputSystem& ui = uiInput(e);
  vehicle::DrivingControls& dc = vehicle::drivingControls(e);
};

TEST_F(SteeringWheelTest, TurnsWithThePointerAroundItsCentreAndLetsGoOnRelease) {
  // Grab the top and drag a quarter clockwise, in several moves: full right lock.
  ui.pointerDown(7, at(90));
  step();
  for (float a : {70.0f, 45.0f, 20.0f, 0.0f}) {
    ui.pointerMove(7, at(a));
    step();
  }
  EXPECT_TRUE(wheel->held());
  EXPECT_NEAR(dc.wheelSteer, 1.0f, 1e-4f);
  EXPECT_NEAR(wheel->transform().localEulerAngles().z, 360 - 90, 0.1f);

  // Further is no further; half back is half lock.
  ui.pointerMove(7, at(-40));
  step();
  EXPECT_NEAR(dc.wheelSteer, 1.0f, 1e-4f);
  ui.pointerMove(7, at(5));
  step();
  EXPECT_NEAR(dc.wheelSteer, 0.5f, 1e-3f);

  // Over the hub nothing turns; let go and it asks for no steering from the next frame on.
  ui.pointerMove(7, at(170, 5));
  step();
  EXPECT_NEAR(dc.wheelSteer, 0.5f, 1e-3f);
  ui.pointerUp(7, at(170, 5));
  step();
  EXPECT_FALSE(wheel->held());
  EXPECT_EQ(dc.wheelSteer, 0);
}

// Not held, the wheel is drawn where the vehicle's steering stands, whatever steers it (keys, a
// pad), and asks for nothing itself; held, it is drawn under the finger.
TEST_F(SteeringWheelTest, ShowsTheVehiclesSteeringUnlessHeld) {
  for (const float shown : {0.5f, -1.0f, 0.0f}) {
    dc.shownSteer = shown;
    step();
    EXPECT_NEAR(wheel->shownDegrees(), shown * 90, 1e-3f) << shown;
    EXPECT_NEAR(std::remainder(wheel->transform().localEulerAngles().z + shown * 90, 360.0f), 0,
                0.1f)
        << shown;
    EXPECT_EQ(dc.wheelSteer, 0);
  }
  dc.shownSteer = -0.5f;
  ui.pointerDown(2, at(90));
  ui.pointerMove(2, at(45));
  step();
  EXPECT_NEAR(wheel->shownDegrees(), 45, 1e-3f) << "the finger's angle, not the vehicle's";
  EXPECT_NEAR(dc.wheelSteer, 0.5f, 1e-3f);
}

TEST_F(SteeringWheelTest, CrossingTheLeftSideTurnsTheShortWayAndHidingLetsGo) {
  // From just above the left to just below it: a small anticlockwise turn (left), not a lap.
  ui.pointerDown(3, at(170));
  ui.pointerMove(3, at(-170));
  step();
  EXPECT_NEAR(dc.wheelSteer, -20.0f / 90, 1e-3f);

  wheel->gameObject().setActive(false);
  EXPECT_EQ(dc.wheelSteer, 0);
  EXPECT_FALSE(wheel->held());
}

}  // namespace
