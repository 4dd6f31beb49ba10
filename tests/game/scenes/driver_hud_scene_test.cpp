// The driver's HUD on the shipped levels with the real truck: what it shows follows what the
// truck does, whatever drives it.
#include <gtest/gtest.h>

#include <string>

#include "game/level/enable_goods_in_truck.h"
#include "game/level/ingame_ui_handler.h"
#include "game/scenes/ingame_assets.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/on_screen_controls.h"
#include "support/ingame_world.h"

namespace {

using engine::GameObject;

std::string text(test::InGameWorld& w, const std::string& path) {
  GameObject* o = w.engine.findIncludingInactive("IngameCanvas/" + path);
  auto* t = o ? o->getComponent<engine::Text>() : nullptr;
  return t ? t->text : "<missing>";
}

TEST(DriverHudScene, SpeedProgressCargoAndTheWheelFollowTheTruck) {
  test::InGameWorld w;
  w.start(1, 1);
  // The briefing names the route and shows the load once it is on.
  w.run(0.6f);
  const std::string route = text(w, "MissionPopup/Panel/RouteText");
  EXPECT_NE(route.find(" m"), std::string::npos) << route;
  const std::size_t items = EnableGoodsInTruck::instance->myGoodsList.size();
  ASSERT_GT(items, 0u);
  GameObject& briefingRow = *w.engine.find("IngameCanvas/MissionPopup/Panel/CargoRow");
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(briefingRow.child(i)->activeSelf(), i < items) << i;
  w.acceptBriefing();
  w.run(1);
  const std::string before = text(w, "PlayAreaUI/ProgressPanel/ProgressText");
  EXPECT_EQ(before, route) << "nothing driven yet";

  auto& car = *w.truck()->getComponent<vehicle::CarController>();
  auto& wheel = *w.engine.find("IngameCanvas/KavoCanvas/SteeringWheelSet/SteeringWheel")
                     ->getComponent<vehicle::SteeringWheel>();
  w.engine.input().pressKey("Up");
  w.run(4);
  const int kmh = std::stoi(text(w, "PlayAreaUI/SpeedPanel/SpeedText"));
  EXPECT_NEAR(kmh, std::abs(car.speedKmh()), 1.5f);
  EXPECT_GT(kmh, 15);
  EXPECT_NE(text(w, "PlayAreaUI/ProgressPanel/ProgressText"), before);

  // Keys turn the on-screen wheel as far as the truck's wheels are turned, and it comes back.
  EXPECT_NEAR(wheel.shownDegrees(), 0, 1);
  w.engine.input().pressKey("Right");
  w.run(0.5f);
  EXPECT_GT(car.steerAngle(), 1);
  EXPECT_NEAR(wheel.shownDegrees(),
              car.steerAngle() / car.settings.maxSteerAngle * wheel.maxTurnDegrees, 3);
  EXPECT_GT(wheel.shownDegrees(), 5) << "turned right: clockwise";
  w.engine.input().releaseKey("Right");
  w.engine.input().pressKey("Left");
  w.run(0.5f);
  EXPECT_LT(wheel.shownDegrees(), -5) << "turned left";
  w.engine.input().releaseKey("Left");
  w.engine.input().releaseKey("Up");
  w.run(1.5f);
  EXPECT_NEAR(wheel.shownDegrees(), 0, 1);
  EXPECT_EQ(vehicle::drivingControls(w.engine).wheelSteer, 0) << "the wheel itself asks nothing";
}

}  // namespace
