#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics_access.h"
#include "support/physics_ground.h"

using namespace engine;

namespace {

constexpr float kPhysicsStep = 0.02f;

// Writes every report its object gets as "kind:other".
struct Recorder : Behaviour {
  ENGINE_COMPONENT(Recorder)
  std::vector<std::string> seen;
  std::function<void(GameObject&)> onEnter;
  void onContactBegin(const Contact& c) override { seen.push_back("contact:" + c.other->name()); }
  void onTriggerEnter(GameObject& o) override {
    seen.push_back("enter:" + o.name());
    if (onEnter) onEnter(o);
  }
  void onTriggerStay(GameObject& o) override { seen.push_back("stay:" + o.name()); }
  void onTriggerExit(GameObject& o) override { seen.push_back("exit:" + o.name()); }
  int count(const std::string& what) const {
    return static_cast<int>(std::count(seen.begin(), seen.end(), what));
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    engine.log().setEcho(false);
    physics = &engine.addSystem<PhysicsSystem>(engine);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i)
      engine.runFrame(kPhysicsStep);
  }
  GameObject& ground() {
    GameObject& g = engine.createObject("Ground");
    g.setTag("Ground");
    g.addComponent<MeshCollider>().mesh = test_support::flatGroundMesh(100, 4);
    return g;
  }
  GameObject& box(std::string name, Vec3 at, float mass, GameObject* parent = nullptr) {
    GameObject& o = engine.createObject(std::move(name), parent);
    o.transform().setPosition(at);
    o.addComponent<BoxCollider>();
    if (mass > 0) o.addComponent<RigidBody>().mass = mass;
    return o;
  }
  std::optional<RaycastHit> down(Vec3 from, float reach = 50) {
    return physics->raycast(from, {0, -1, 0}, reach);
  }

  Engine engine;
  PhysicsSystem* physics;
};

TEST_F(PhysicsTest, DynamicBodiesWriteBackAndMovedStaticsFollowTheirTransforms) {
  ground();
  GameObject& crate = box("Crate", {0, 5, 0}, 10);
  GameObject& pillar = box("Pillar", {3, 0.5f, 0}, 0);
  run(100);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);  // fell and rests on the ground
  auto hit = down({3, 10, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &pillar);
  EXPECT_EQ(hit->rigidBody, nullptr);
  EXPECT_NEAR(hit->point.y, 1, 1e-3f);

  // A static collider moved by code, through its parent, is found at its new place; scale
  // applies to it.
  GameObject& stand = engine.createObject("Stand");
  pillar.setParent(&stand);
  stand.transform().setPosition({-6, 0, 0});
  stand.transform().setLocalScale({1, 3, 1});
  run(1);
  hit = down({-3, 10, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &pillar);
  EXPECT_NEAR(hit->point.y, 3, 1e-3f);
  EXPECT_FALSE(down({3, 10, 0}).has_value() && down({3, 10, 0})->object == &pillar);

  // A dynamic body moved by code is teleported and falls again from there.
  crate.transform().setPosition({10, 3, 0});
  run(1);
  EXPECT_GT(crate.transform().position().y, 2.9f);
  EXPECT_NEAR(crate.transform().position().x, 10, 1e-3f);
  run(100);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, KinematicBodyCarriesWhatStandsOnIt) {
  ground();
  GameObject& lift = box("Lift", {0, 0.5f, 0}, 100);
  lift.transform().setLocalScale({4, 1, 4});
  lift.getComponent<RigidBody>()->setKinematic(true);
  GameObject& crate = box("Crate", {0, 1.6f, 0}, 5);
  run(30);
  for (int i = 0; i < 50; ++i) {
    lift.transform().translate({0.02f, 0, 0});  // 1 m/s
    run(1);
  }
  EXPECT_NEAR(lift.transform().position().x, 1, 1e-4f);
  EXPECT_NEAR(crate.transform().position().x, 1, 0.15f);
  EXPECT_NEAR(lift.transform().position().y, 0.5f, 1e-4f);  // kinematic: no gravity
}

TEST_F(PhysicsTest, DeactivatingRemovesBodiesAndChildCollidersRebuildTheCompound) {
  ground();
  GameObject& truck = box("Truck", {0, 3, 0}, 100);
  truck.getComponent<RigidBody>()->setKinematic(true);
  GameObject& cab = box("Cab", {4, 3, 0}, 0, &truck);  // part of the truck's body
  GameObject& cargo = box("Cargo", {-4, 3, 0}, 0, &truck);
  cargo.addComponent<RigidBody>().setKinematic(true);  // a body of its own
  run(1);

  auto hit = down({4, 10, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &cab);
  EXPECT_EQ(hit->collider, cab.getComponent<Collider>());
  EXPECT_EQ(hit->rigidBody, truck.getComponent<RigidBody>());
  hit = down({-4, 10, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidBody, cargo.getComponent<RigidBody>());

  struct Case {
    const char* what;
    std::function<void(bool)> toggle;
    Vec3 probe;
  };
  std::vector<Case> cases = {
      {"child object off", [&](bool on) { cab.setActive(on); }, {4, 10, 0}},
      {"child collider off",
       [&](bool on) { cab.getComponent<Collider>()->setEnabled(on); },
       {4, 10, 0}},
      {"rigid body off",
       [&](bool on) { truck.getComponent<RigidBody>()->setEnabled(on); },
       {0, 10, 0}},
      {"whole truck off", [&](bool on) { truck.setActive(on); }, {-4, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.toggle(false);
    hit = down(c.probe);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Ground");  // at once, before any step
    c.toggle(true);
    run(1);
    hit = down(c.probe);
    ASSERT_TRUE(hit);
    EXPECT_NE(hit->object->name(), "Ground");
  }

  // Destroying the rigid body alone leaves its colliders behind as static ones.
  engine.destroy(*truck.getComponent<RigidBody>());
  run(2);
  hit = down({4, 10, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &cab);
  EXPECT_EQ(hit->rigidBody, nullptr);
}

TEST_F(PhysicsTest, TriggerReportsReachBothSides) {
  GameObject& zone = engine.createObject("Zone");
  auto& zc = zone.addComponent<BoxCollider>();
  zc.isTrigger = true;
  zc.size = {4, 1, 4};
  auto& zoneLog = zone.addComponent<Recorder>();
  GameObject& ball = engine.createObject("Ball");
  ball.transform().setPosition({0, 3, 0});
  ball.addComponent<SphereCollider>();
  ball.addComponent<RigidBody>();
  auto& ballLog = ball.addComponent<Recorder>();
  run(80);  // falls through the zone

  for (auto [log, other] : {std::pair{&zoneLog, "Ball"}, std::pair{&ballLog, "Zone"}}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(log->count(std::string("enter:") + other), 1);
    EXPECT_EQ(log->count(std::string("exit:") + other), 1);
    EXPECT_GT(log->count(std::string("stay:") + other), 2);
    EXPECT_EQ(log->seen.front(), std::string("enter:") + other);
    EXPECT_EQ(log->seen.back(), std::string("exit:") + other);
  }
}

TEST_F(PhysicsTest, KinematicTriggerSphereMeetsATriggerBoxAndAChildTriggerOfACar) {
  // The proximity sphere: a kinematic body with a trigger sphere that grows by scale.
  GameObject& sphere = engine.createObject("Sphere");
  sphere.addComponent<SphereCollider>().isTrigger = true;
  sphere.addComponent<RigidBody>().startKinematic = true;
  auto& sphereLog = sphere.addComponent<Recorder>();
  // A parked car: a trigger box on its parent, a dynamic body with a child trigger.
  GameObject& parent = engine.createObject("AiParent");
  parent.transform().setPosition({20, 0, 0});
  auto& parentBox = parent.addComponent<BoxCollider>();
  parentBox.isTrigger = true;
  parentBox.size = {2, 2, 4};
  auto& parentLog = parent.addComponent<Recorder>();
  ground();
  GameObject& car = box("Car", {20, 0.5f, 0}, 800, &parent);
  GameObject& carTrigger = engine.createObject("CarTrigger", &car);
  carTrigger.transform().setLocalPosition({0, 0, 0});
  carTrigger.addComponent<BoxCollider>().isTrigger = true;
  auto& carLog = car.addComponent<Recorder>();
  auto& carTriggerLog = carTrigger.addComponent<Recorder>();
  run(5);
  EXPECT_TRUE(sphereLog.seen.empty() ||
              std::none_of(sphereLog.seen.begin(), sphereLog.seen.end(),
                           [](const std::string& s) { return s.find("AiParent") != s.npos; }));

  for (int i = 0; i < 60 && parentLog.count("enter:Sphere") == 0; ++i) {
    Vec3 s = sphere.transform().localScale() + Vec3::one() * 1.5f;
    sphere.transform().setLocalScale(s);
    run(1);
  }
  EXPECT_EQ(sphereLog.count("enter:AiParent"), 1);
  EXPECT_EQ(parentLog.count("enter:Sphere"), 1);
  sphere.transform().setLocalScale(Vec3::one() * 60);
  run(3);
  EXPECT_EQ(sphereLog.count("enter:CarTrigger"), 1);  // the car's own trigger, as itself
  EXPECT_EQ(carTriggerLog.count("enter:Sphere"), 1);
  // The car hears of it twice: through its body and through the trigger riding on it.
  EXPECT_EQ(carLog.count("enter:Sphere"), 2);
  EXPECT_GE(sphereLog.count("stay:AiParent"), 2);

  // The car drives off: its trigger goes with it and leaves the sphere; the parent stays.
  car.getComponent<RigidBody>()->setKinematic(true);
  car.transform().setPosition({200, 0.5f, 0});
  run(2);
  EXPECT_EQ(sphereLog.count("exit:CarTrigger"), 1);
  EXPECT_EQ(sphereLog.count("exit:AiParent"), 0);
  // Switching the parent's box off and on again (as the traffic sleep does) enters anew.
  parentBox.setEnabled(false);
  run(2);
  parentBox.setEnabled(true);
  run(2);
  EXPECT_EQ(sphereLog.count("enter:AiParent"), 2);
  EXPECT_EQ(sphereLog.count("exit:AiParent"), 0);  // leaving the world is not an exit
}

// A collider that moved for a while and then changes hands belongs to its new rigid body: its
// owner is looked up again whenever its chain of parents changes, not only on its first move.
TEST_F(PhysicsTest, MovedCollidersHandedToAnotherBodyBelongToIt) {
  GameObject& gate = engine.createObject("Gate");
  gate.transform().setPosition({0, 1, 30});
  auto& gateBox = gate.addComponent<BoxCollider>();
  gateBox.isTrigger = true;
  gateBox.size = {20, 4, 2};
  auto car = [&](const char* name, float x) -> GameObject& {
    GameObject& c = box(name, {x, 1, 0}, 800);
    c.getComponent<RigidBody>()->setKinematic(true);
    return c;
  };
  GameObject& first = car("First", -5);
  GameObject& second = car("Second", 5);
  auto& firstLog = first.addComponent<Recorder>();
  auto& secondLog = second.addComponent<Recorder>();
  // A trigger far ahead of its car, so that only it reaches the gate; and a plank on a stand.
  GameObject& sense = engine.createObject("Sense", &first);
  sense.transform().setLocalPosition({0, 0, 10});
  sense.addComponent<BoxCollider>().isTrigger = true;
  GameObject& stand = engine.createObject("Stand");
  GameObject& plank = box("Plank", {20, 1, 0}, 0, &stand);
  auto drive = [&](std::initializer_list<GameObject*> moving, int frames) {
    for (int i = 0; i < frames; ++i) {
      for (GameObject* o : moving)
        o->transform().translate({0, 0, 0.2f});
      run(1);
    }
  };
  drive({&first, &stand}, 20);
  sense.setParent(&second, false);
  drive({&second}, 100);  // the trigger enters the gate; neither car's own box comes near it
  EXPECT_EQ(secondLog.count("enter:Gate"), 1);
  EXPECT_EQ(firstLog.count("enter:Gate"), 0);

  plank.setParent(&second, true);
  drive({&second}, 1);
  auto hit = down(plank.transform().position() + Vec3{0, 5, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &plank);
  EXPECT_EQ(hit->rigidBody, second.getComponent<RigidBody>());
}

TEST_F(PhysicsTest, ContactsNameTheChildColliderAndSurviveRemovalDuringDispatch) {
  ground();
  GameObject& cart = box("Cart", {0, 2, 0}, 50);
  GameObject& bumper = box("Bumper", {0, 2, 2}, 0, &cart);
  bumper.setTag("Bumper");
  auto& cartLog = cart.addComponent<Recorder>();
  GameObject& rock = box("Rock", {0, 1, 6}, 0);
  auto& rockLog = rock.addComponent<Recorder>();
  run(60);
  EXPECT_GE(cartLog.count("contact:Ground"), 1);
  cart.getComponent<RigidBody>()->setVelocity({0, 0, 8});
  run(30);
  EXPECT_EQ(rockLog.count("contact:Bumper"), 1);  // the part that touched, not the cart

  // A report that removes the other side mid-dispatch: later reports about it are dropped.
  GameObject& zone = engine.createObject("Zone");
  zone.transform().setPosition({10, 3, 0});
  auto& zoneBox = zone.addComponent<BoxCollider>();
  zoneBox.isTrigger = true;
  zoneBox.size = {6, 2, 2};
  auto& zoneLog = zone.addComponent<Recorder>();
  zoneLog.onEnter = [&](GameObject& o) { o.setActive(false); };
  GameObject& a = box("A", {9, 3, 0}, 1);
  GameObject& b = box("B", {11, 3, 0}, 1);
  auto& aLog = a.addComponent<Recorder>();
  run(3);
  EXPECT_EQ(zoneLog.count("enter:A") + zoneLog.count("enter:B"), 2);
  EXPECT_FALSE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());
  EXPECT_EQ(aLog.count("enter:Zone"), 0);  // it left the world before its side was told
  a.setActive(true);
  run(3);  // back in the world, inside the zone again
  EXPECT_EQ(zoneLog.count("enter:A"), 2);
}

TEST_F(PhysicsTest, CopiesLayersAndChildBodiesKeepTheirOwnPlaces) {
  ground();
  GameObject& crate = box("Crate", {0, 1, 0}, 10);
  run(1);
  GameObject& copy = engine.instantiate(crate);  // a live object copied: a body of its own
  copy.transform().setPosition({5, 1, 0});
  run(1);
  copy.setActive(false);
  auto hit = down({0, 10, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &crate);

  // Layers 8 and 9 do not meet: a box on 9 falls through a floor on 8.
  physics->setLayerCollision(8, 9, false);
  EXPECT_FALSE(physics->layerCollides(9, 8));
  GameObject& floor = box("Floor", {20, 0, 0}, 0);
  floor.transform().setLocalScale({10, 1, 10});
  floor.getComponent<Collider>()->layer = 8;
  floor.getComponent<Collider>()->refresh();
  GameObject& ghost = box("Ghost", {20, 3, 0}, 1);
  ghost.getComponent<Collider>()->layer = 9;
  ghost.getComponent<Collider>()->refresh();
  GameObject& solid = box("Solid", {22, 3, 0}, 1);
  run(60);
  EXPECT_NEAR(ghost.transform().position().y, 0.5f, 0.05f);  // on the ground below the floor
  EXPECT_NEAR(solid.transform().position().y, 1, 0.05f);

  // A dynamic child of a dynamic body keeps its own world pose as both fall; moving the
  // parent by code carries the child along.
  GameObject& slab = box("Slab", {40, -0.5f, 0}, 0);
  slab.transform().setLocalScale({20, 1, 20});
  GameObject& parent = box("Parent", {40, 1.5f, 0}, 10);
  GameObject& child = box("Child", {43, 3, 0}, 1, &parent);
  run(100);
  EXPECT_NEAR(parent.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(child.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(child.transform().position().x, 43, 0.05f);
  parent.transform().translate({0, 0, 10});
  run(1);
  EXPECT_NEAR(child.transform().position().z, 10, 0.05f);
}

TEST_F(PhysicsTest, SceneLoadsTakeTheirBodiesAlong) {
  int built = 0;
  engine.scenes().add("Yard", [&](Engine& e) {
    ++built;
    GameObject& g = e.createObject("Ground");
    g.addComponent<MeshCollider>().mesh = test_support::flatGroundMesh(50, 2);
    for (int i = 0; i < 5; ++i) {
      GameObject& o = e.createObject("Crate");
      o.transform().setPosition({2.0f * i, 3, 0});
      o.addComponent<BoxCollider>();
      o.addComponent<RigidBody>();
    }
  });
  engine.scenes().load("Yard");
  run(30);
  PhysicsWorld& world = PhysicsAccess::world(*physics);
  EXPECT_EQ(world.bodyCount(), 6u);
  engine.scenes().load("Yard");  // a reload replaces every body
  run(30);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(world.bodyCount(), 6u);
  auto hit = down({4, 10, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "Crate");
}

TEST(PhysicsSystemLate, BodiesAlreadyInTheSceneJoinWhenPhysicsIsAdded) {
  Engine engine;
  engine.log().setEcho(false);
  GameObject& crate = engine.createObject("Crate");
  crate.transform().setPosition({0, 3, 0});
  crate.addComponent<BoxCollider>();
  crate.addComponent<RigidBody>();
  auto& physics = engine.addSystem<PhysicsSystem>(engine);
  engine.runFrame(kPhysicsStep);
  EXPECT_LT(crate.transform().position().y, 3);  // falling
  auto hit = physics.raycast({0, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &crate);
}

TEST_F(PhysicsTest, InterpolatedPoseLiesBetweenSteps) {
  GameObject& ball = engine.createObject("Ball");
  ball.addComponent<SphereCollider>();
  auto& rb = ball.addComponent<RigidBody>();
  rb.useGravity = false;
  run(1);
  rb.setVelocity({10, 0, 0});
  engine.runFrame(kPhysicsStep);
  engine.runFrame(kPhysicsStep);
  float after = ball.transform().position().x;
  engine.runFrame(0.01f);  // half a step: no step runs
  EXPECT_EQ(ball.transform().position().x, after);
  EXPECT_NEAR(rb.interpolatedPosition().x, after - 0.1f, 1e-3f);
  EXPECT_NEAR(rb.velocity().x, 10, 1e-3f);  // no gravity, no drag
}

// Switched off, a body keeps its place in the table and comes back as it was, at rest where its
// object now is; a change made meanwhile rebuilds it; only destruction frees it.
TEST_F(PhysicsTest, InactiveBodiesComeBackWhereTheyNowAreOrRebuiltWhenChanged) {
  ground();
  GameObject& crate = box("Crate", {0, 0.5f, 0}, 10);
  GameObject& sensor = engine.createObject("Sensor", &crate);
  sensor.addComponent<SphereCollider>().isTrigger = true;
  GameObject& zone = engine.createObject("Zone");
  zone.transform().setPosition({20, 0.5f, 0});
  zone.addComponent<BoxCollider>().isTrigger = true;
  auto& zoneSeen = zone.addComponent<Recorder>();
  GameObject& pillar = box("Pillar", {-5, 0.5f, 0}, 0);
  RigidBody& rb = *crate.getComponent<RigidBody>();
  PhysicsWorld& world = PhysicsAccess::world(*physics);
  run(5);
  const BodyId first = PhysicsAccess::body(*physics, rb);
  const std::size_t bodies = world.bodyCount();
  rb.setVelocity({5, 0, 0});

  crate.setActive(false);
  EXPECT_EQ(rb.velocity(), Vec3{});  // reads as absent while off
  EXPECT_EQ(down({0, 10, 0})->object->name(), "Ground");
  crate.transform().setPosition({20, 0.5f, 0});
  crate.setActive(true);
  run(1);
  EXPECT_EQ(PhysicsAccess::body(*physics, rb), first);
  EXPECT_EQ(world.bodyCount(), bodies);
  EXPECT_NEAR(crate.transform().position().x, 20, 1e-3f);
  EXPECT_LT(length(rb.velocity()), 0.5f);  // the old speed is gone
  EXPECT_EQ(down({20, 10, 0})->object, &crate);
  EXPECT_GE(zoneSeen.count("enter:Sensor"), 1);  // its riding trigger came back too

  // A trigger joining the body (the proximity sphere under the truck) rides along without
  // rebuilding it.
  GameObject& probe = engine.createObject("Probe", &crate);
  probe.setActive(false);
  probe.addComponent<BoxCollider>().isTrigger = true;
  probe.setActive(true);
  run(2);
  EXPECT_EQ(PhysicsAccess::body(*physics, rb), first);
  EXPECT_GE(zoneSeen.count("enter:Probe"), 1);

  // Resized while off: rebuilt with the new size.
  crate.setActive(false);
  crate.getComponent<BoxCollider>()->size = {1, 3, 1};
  crate.setActive(true);
  EXPECT_NE(PhysicsAccess::body(*physics, rb), first);
  EXPECT_NEAR(down({20, 10, 0})->point.y, 2, 0.05f);

  // A static collider switched off, moved and on again is found at its new place.
  Collider& post = *pillar.getComponent<Collider>();
  post.setEnabled(false);
  pillar.transform().setPosition({-8, 0.5f, 0});
  post.setEnabled(true);
  run(1);
  EXPECT_EQ(down({-8, 10, 0})->object, &pillar);
  EXPECT_EQ(down({-5, 10, 0})->object->name(), "Ground");

  // Destroyed while off, the bodies go.
  crate.setActive(false);
  pillar.setActive(false);
  engine.destroy(crate);
  engine.destroy(pillar);
  run(1);
  EXPECT_EQ(world.bodyCount(), bodies + 1 - 4);  // the probe came; crate, sensor, probe, pillar go
}

}  // namespace
