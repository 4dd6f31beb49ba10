/*
 * Checks the sphere that follows the truck, grows to full size, and wakes or puts to sleep the
 * traffic cars around it. The tests hand trigger events straight to the engine with
 * dispatchTrigger, so no real overlap is needed. Stay with a vehicle's parent wakes its car; Exit
 * with the car's tagged trigger puts it to sleep and brings the parent to it. The parent's
 * collider comes back only after a delay, so those tests must run frames before checking it.
 */
#include "game/traffic/sphere_radius.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/level/game_controller.h"
#include "game/traffic/ai_car_starting_waypoint.h"
#include "platform/physics/physics.h"
#include "support/level_scene.h"
#include "support/traffic_vehicle.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
using Phase = engine::Engine::TriggerPhase;

struct Sphere : ::testing::Test {
  engine::Engine engine;
  GameObject* truck = nullptr;
  GameObject* sphere = nullptr;
  SphereRadius* radius = nullptr;
  engine::GameObject* carTemplate = nullptr;

  Sphere() { engine.log().setEcho(false); }
  // With `withGame` false there is no GameController and `follow` stays null, so the sphere has
  // neither a level nor a target.
  void build(bool withGame) {
    engine.batch([&] {
      if (withGame)
        engine.createObject("GameController").addComponent<GameController>().isTesting = true;
      truck = &engine.createObject("Truck");
      truck->transform().setPosition({5, 0, 5});
      sphere = &engine.createObject("ProximitySphere");
      sphere->addComponent<engine::SphereCollider>().isTrigger = true;
      radius = &sphere->addComponent<SphereRadius>();
      carTemplate = &test::aiVehicleTemplate(engine, "Car");
    });
    frame();
    if (withGame) radius->follow = truck;
  }
  void frame() { engine.runFrame(test::kFrame); }
  void run(float s) {
    for (int i = 0; i < static_cast<int>(std::ceil(s / test::kFrame - 1e-3f)); ++i)
      frame();
  }
  // A traffic vehicle whose car has driven to `carAt`, heading `yaw` degrees.
  GameObject& vehicleAt(Vec3 carAt, float yaw) {
    // The parent stays at (0, 2, 0) while only its child is moved, as after a drive. The sleep
    // tests rely on this gap to see the parent being brought to the car.
    GameObject& v = engine.instantiate(*carTemplate, Vec3{0, 2, 0}, Quat());
    GameObject& car = *v.child(0);
    car.transform().setPosition(carAt);
    car.transform().setRotation(Quat::euler(0, yaw, 0));
    return v;
  }
  bool colliderOn(GameObject& aiParent) {
    return aiParent.getComponent<engine::BoxCollider>()->enabled();
  }
  AiCarStartingWaypoint& gate(GameObject& aiParent) {
    return *aiParent.child(0)->getComponent<AiCarStartingWaypoint>();
  }
};

TEST_F(Sphere, FollowsTheTruckAndGrowsOnceToItsSize) {
  build(true);
  frame();
  EXPECT_EQ(sphere->transform().position(), truck->transform().position());
  // 249 scale units at 30 a second: about 8.3 s.
  run(8.2f);
  const float x = sphere->transform().localScale().x;
  EXPECT_LT(x, 250);
  EXPECT_NEAR(x, 1 + 30 * 8.2f, 1.0f);
  EXPECT_TRUE(radius->isSphereIncrease);
  run(0.15f);
  EXPECT_EQ(sphere->transform().localScale(), (Vec3{250, 250, 250}));
  EXPECT_FALSE(radius->isSphereIncrease);
  truck->transform().setPosition({-40, 3, 90});
  run(2);
  EXPECT_EQ(sphere->transform().localScale(), (Vec3{250, 250, 250}));
  EXPECT_EQ(sphere->transform().position(), (Vec3{-40, 3, 90}));
}

TEST_F(Sphere, WithoutALevelItNeitherMovesNorGrows) {
  build(false);
  run(3);
  EXPECT_EQ(sphere->transform().localScale(), Vec3::one());
  EXPECT_EQ(sphere->transform().position(), Vec3{});
}

TEST_F(Sphere, WakesVehiclesWhoseParentColliderIsInside) {
  build(true);
  GameObject& v = vehicleAt({0, 2, 0}, 0);
  // Puts the car to sleep by hand: inactive and with its gate closed, the two things waking must
  // undo.
  v.child(0)->setActive(false);
  gate(v).moveAiNow = false;
  // Other colliders inside change nothing.
  engine.dispatchTrigger(*sphere, *v.child(0)->findChild("Trigger"), Phase::Stay);
  engine.dispatchTrigger(*sphere, *truck, Phase::Stay);
  EXPECT_FALSE(v.child(0)->activeSelf());
  engine.dispatchTrigger(*sphere, v, Phase::Stay);
  EXPECT_TRUE(v.child(0)->activeSelf());
  EXPECT_TRUE(gate(v).moveAiNow);
  // A second Stay finds the car already awake and must leave its gate open.
  engine.dispatchTrigger(*sphere, v, Phase::Stay);
  EXPECT_TRUE(gate(v).moveAiNow);
}

TEST_F(Sphere, ACarLeavingSleepsWhereItStoppedWithItsParentColliderBesideIt) {
  build(true);
  GameObject& v = vehicleAt({30, 1, 40}, 45);  // heading north-east
  GameObject& car = *v.child(0);
  GameObject& trigger = *car.findChild("Trigger");
  // World poses are saved before the exit, because moving the parent would carry the child along
  // unless its world pose is kept.
  const Vec3 carAt = car.transform().position();
  const Quat carTurn = car.transform().rotation();
  const Vec3 triggerAt = trigger.transform().position();
  const Quat triggerTurn = trigger.transform().rotation();

  // A collider leaving without the car trigger's tag changes nothing.
  engine.dispatchTrigger(*sphere, v, Phase::Exit);
  EXPECT_TRUE(car.activeSelf());

  engine.dispatchTrigger(*sphere, trigger, Phase::Exit);
  EXPECT_FALSE(car.activeSelf());
  EXPECT_FALSE(gate(v).moveAiNow);
  EXPECT_EQ(radius->go.get(), &v);
  // The car must still be child 0 of the same parent, since the gate and the wake-up checks reach
  // it that way.
  EXPECT_EQ(car.parent(), &v);
  EXPECT_EQ(v.child(0), &car);
  const auto near = [](Vec3 a, Vec3 b) { return engine::distance(a, b) < 1e-3f; };
  EXPECT_TRUE(near(car.transform().position(), carAt)) << "the car stays where it stopped";
  EXPECT_LT(engine::angleBetween(car.transform().rotation(), carTurn), 0.01f);
  // The 45 degree heading makes this check count: 2 units along the car's own forward would add
  // about 1.41 to both x and z, not 2 to z alone.
  EXPECT_TRUE(near(v.transform().position(), triggerAt + Vec3{0, 1, 2}))
      << "1 up and 2 along world z, whatever the heading";
  EXPECT_LT(engine::angleBetween(v.transform().rotation(), triggerTurn), 0.01f);
  EXPECT_FALSE(colliderOn(v));
  // The collider is still off after 0.15 s and on again after 0.25 s in all.
  run(0.15f);
  EXPECT_FALSE(colliderOn(v));
  run(0.1f);
  EXPECT_TRUE(colliderOn(v));

  // Back near that place, the sphere wakes it and it drives on.
  engine.dispatchTrigger(*sphere, v, Phase::Stay);
  EXPECT_TRUE(car.activeSelf());
  EXPECT_TRUE(gate(v).moveAiNow);
}

TEST_F(Sphere, EverySleeperGetsItsOwnColliderBack) {
  build(true);
  GameObject& a = vehicleAt({10, 0, 10}, 0);
  GameObject& b = vehicleAt({-10, 0, 30}, 180);
  engine.dispatchTrigger(*sphere, *a.child(0)->findChild("Trigger"), Phase::Exit);
  run(0.1f);
  engine.dispatchTrigger(*sphere, *b.child(0)->findChild("Trigger"), Phase::Exit);
  EXPECT_EQ(radius->go.get(), &b);
  // Now 0.22 s after a's exit and 0.12 s after b's. `go` already points to b, so giving a its
  // collider back cannot depend on `go`.
  run(0.12f);
  EXPECT_TRUE(colliderOn(a));
  EXPECT_FALSE(colliderOn(b));
  run(0.1f);
  EXPECT_TRUE(colliderOn(b));
}

TEST_F(Sphere, ATriggerOutsideAnAiVehicleIsReportedNotFollowed) {
  build(true);
  GameObject& stray = engine.createObject("Stray");
  // The tag alone gets past the first check, but this object has no AI vehicle above it, so it
  // must be logged and left active.
  stray.setTag("Ai_VehicleChildTrigger");
  engine.dispatchTrigger(*sphere, stray, Phase::Exit);
  EXPECT_TRUE(engine.log().contains("SphereRadius: 'Stray' is not inside an AI vehicle"));
  EXPECT_TRUE(stray.activeSelf());
}

}  // namespace
