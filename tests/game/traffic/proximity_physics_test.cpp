// The proximity sphere and the cargo rules on the physics world: trigger and contact reports
// come from simulated bodies here, not from dispatched test events.
#include <gtest/gtest.h>

#include "game/level/enable_goods_in_truck.h"
#include "game/level/game_controller.h"
#include "game/traffic/ai_car_starting_waypoint.h"
#include "game/traffic/sphere_radius.h"
#include "platform/physics/physics.h"
#include "support/level_scene.h"
#include "support/physics_ground.h"
#include "support/traffic_vehicle.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// Simulated seconds per frame, so 50 frames make one second.
constexpr float kStep = 0.02f;

// A bare engine with physics as the one system added here; each test builds its own objects. Log
// echo is off, but messages can still be searched through the log.
struct World : ::testing::Test {
  engine::Engine engine;
  World() {
    engine.log().setEcho(false);
    engine.addSystem<engine::PhysicsSystem>(engine);
  }
  void run(float s) {
    // Adding 0.5 rounds to the nearest frame count, since a float quotient can land just under a
    // whole number and the cast would drop a frame. For example, 0.3 s gives 15 frames.
    for (int i = 0; i < static_cast<int>(s / kStep + 0.5f); ++i)
      engine.runFrame(kStep);
  }
  GameObject& ground() {
    GameObject& g = engine.createObject("Ground");
    g.setTag("Ground");
    g.addComponent<engine::MeshCollider>().mesh = test_support::flatGroundMesh(300, 6);
    return g;
  }
};

TEST_F(World, CargoTouchingTheGroundCountsOnceEach) {
  std::vector<GameObject*> items;
  engine.batch([&] {
    ground();
    GameObject& truck = engine.createObject("Truck");
    truck.addComponent<EnableGoodsInTruck>();
    GameObject& set = engine.createObject("CargoSet", &truck);
    for (int i = 0; i < 2; ++i) {
      GameObject& item = engine.createObject("Item" + std::to_string(i), &set);
      // The items start 4 units apart, at x 0 and 4, so they fall side by side without touching.
      item.transform().setPosition({4.0f * i, 3, 0});
      item.addComponent<engine::BoxCollider>();
      item.addComponent<engine::RigidBody>().mass = 40;
      item.addComponent<Goods>();
      items.push_back(&item);
    }
  });
  // Long enough to fall from height 3 and then lie on the ground for a while, so a count that rose
  // with continued contact would go past 2.
  run(2);
  EXPECT_EQ(EnableGoodsInTruck::instance->noOfGoodsFallenDown, 2) << "resting adds nothing";
  for (GameObject* item : items) {
    EXPECT_TRUE(item->getComponent<Goods>()->isFellDown);
    // A fallen item has been detached from the cargo set it was created under.
    EXPECT_EQ(item->parent(), nullptr);
    // A resting centre at 0.5 is half the height of a unit box above ground level.
    EXPECT_NEAR(item->transform().position().y, 0.5f, 0.05f);
  }
  run(4);
  // There is no HUD in this world, so the level fail is observed through the message it logs.
  EXPECT_TRUE(engine.log().contains("EnableGoodsInTruck: no HUD to show the level fail"));
}

TEST_F(World, SphereWakesNearbyTrafficAndPutsACarThatLeavesToSleep) {
  GameObject* truck = nullptr;
  GameObject* sphere = nullptr;
  GameObject* vehicle = nullptr;
  engine.batch([&] {
    ground();
    engine.createObject("GameController").addComponent<GameController>().isTesting = true;
    truck = &engine.createObject("Truck");
    sphere = &engine.createObject("ProximitySphere");
    sphere->transform().setLocalScale(Vec3::one() * 30);  // reach 15
    sphere->addComponent<engine::SphereCollider>().isTrigger = true;
    // Being kinematic and a trigger, the sphere reports overlaps without falling or pushing the
    // car away.
    sphere->addComponent<engine::RigidBody>().startKinematic = true;
    sphere->addComponent<SphereRadius>().sphereSize = 30;
    GameObject& original = test::aiVehicleTemplate(engine, "Car", false);
    // About 8.5 units from the origin (the root of 36 + 1 + 36), well within the reach of 15.
    vehicle = &engine.instantiate(original, Vec3{6, 1, 6}, engine::Quat());
    // Only the child car is switched off. The parent stays active with its own box collider, which
    // is what the sphere can meet while the car sleeps.
    vehicle->child(0)->setActive(false);  // asleep, as the spawner leaves it at 8 s
  });
  // From here the sphere takes its place from the truck, so the test moves just the truck.
  sphere->getComponent<SphereRadius>()->follow = truck;
  GameObject& car = *vehicle->child(0);
  auto& gate = *car.getComponent<AiCarStartingWaypoint>();

  run(0.5f);
  EXPECT_TRUE(car.activeSelf()) << "its parent collider is inside the sphere";
  EXPECT_TRUE(gate.moveAiNow);
  run(1);  // the car settles on the ground
  // Taken after settling, so the later comparison measures movement caused by going to sleep and
  // not the drop onto the ground.
  const Vec3 carAt = car.transform().position();

  // The truck drives away: the car's trigger leaves the sphere and it sleeps where it stands.
  truck->transform().setPosition({0, 0, 120});
  run(0.1f);
  EXPECT_FALSE(car.activeSelf());
  EXPECT_FALSE(gate.moveAiNow);
  EXPECT_EQ(car.parent(), vehicle);
  EXPECT_LT(engine::distance(car.transform().position(), carAt), 0.1f);
  // The parent is moved to the trigger's position plus (0, 1, 2), while the car keeps its world
  // position although it is a child. With the trigger at (6, 0, 6) the parent would stand at (6,
  // 1, 8), so its collider waits where the car stopped.
  const Vec3 triggerAt = car.findChild("Trigger")->transform().position();
  EXPECT_LT(engine::distance(vehicle->transform().position(), triggerAt + Vec3{0, 1, 2}), 1e-3f);
  // By now the parent's collider is enabled again, but the sphere is over 100 units away, so the
  // car has to stay asleep.
  run(0.3f);
  EXPECT_TRUE(vehicle->getComponent<engine::BoxCollider>()->enabled());
  EXPECT_FALSE(car.activeSelf()) << "nothing near it wakes it";

  // Back again: the moved parent collider is found and the car drives on.
  truck->transform().setPosition({0, 0, 0});
  run(0.2f);
  EXPECT_TRUE(car.activeSelf());
  EXPECT_TRUE(gate.moveAiNow);
}

}  // namespace
