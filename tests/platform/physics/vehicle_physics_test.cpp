/*
 * Drives trucks through a real physics world and checks speeds, poses, wheel contacts and log
 * lines. A helper creates a chassis body first and then registers a vehicle on it, and stepping
 * the world is what moves both, as no test advances the vehicles on their own. Driving commands
 * stay in force over the following steps until the next one, so a test sets them once, steps for a
 * while and measures. A truck starts slightly above its rest height, so most measurements need
 * some settling steps first.
 */
#include "platform/physics/vehicle_physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/log.h"
#include "support/physics_ground.h"

using namespace engine;

namespace {

// Fifty steps make one simulated second, so run(50) is 1 s and run(200) is 4 s; the force and
// distance limits in the tests count on this.
constexpr float kVehicleStep = 0.02f;
// Differs from the user values the tests give their other bodies (5 and 100 to 103), so a
// contact's groundUser tells which body was hit.
constexpr uint64_t kGroundUser = 77;

// Holds ids only and owns nothing: letting a Truck go out of scope removes neither the body nor
// the vehicle.
struct Truck {
  BodyId chassis;
  VehicleId vehicle;
};

// A truck 5.6 m long, wheels front-left, front-right, rear-left, rear-right; the front wheels
// steer, the rear ones drive.
Truck addTruck(PhysicsWorld& world, VehiclePhysics& vehicles, Vec3 at, float mass = 4000,
               uint32_t mask = kAllLayers) {
  BodyDesc d;
  d.mass = mass;
  d.mask = mask;
  // Half extents: 2.8 gives the 5.6 m length, and the underside lies 0.4 below the body's
  // position.
  d.shapes = {ShapeDesc::box({1.1f, 0.4f, 2.8f})};
  d.centerOfMass = Vec3{0, -0.3f, 0};
  d.friction = 0.8f;
  d.pose.position = at;
  BodyId chassis = world.addBody(d);
  VehicleDesc v;
  // The nesting fixes the wheel indices: z outside and x inside gives 0 front-left, 1 front-right,
  // 2 rear-left, 3 rear-right. The tests index wheels, mounts and obstacles in this order, so
  // swapping the loops would break them.
  for (float z : {1.9f, -1.9f}) {
    for (float x : {-1.0f, 1.0f}) {
      WheelDesc w;
      w.connectionPoint = {x, -0.2f, z};
      w.steers = z > 0;
      w.driven = z < 0;
      v.wheels.push_back(w);
    }
  }
  return {chassis, vehicles.addVehicle(chassis, v)};
}

class VehiclePhysicsTest : public ::testing::Test {
 protected:
  VehiclePhysicsTest() {
    log.setEcho(false);
    BodyDesc g;
    g.shapes = {ShapeDesc::triangleMesh(test_support::flatGroundMesh(200, 20))};
    g.user = kGroundUser;
    ground = world.addBody(g);
  }
  void run(int steps) {
    for (int i = 0; i < steps; ++i)
      world.step(kVehicleStep);
  }
  // Where `p` lies in the chassis frame.
  Vec3 inChassis(BodyId chassis, Vec3 p) const {
    Pose c = world.pose(chassis);
    // Subtracting before turning undoes the pose in the right order. With an unturned chassis at
    // (0, 1, 10), the point (1, 1, 12) becomes (1, 0, 2).
    return c.rotation.inverse() * (p - c.position);
  }

  // Declaration order matters: the world is built on the log and the vehicles on the world, and
  // they are destroyed in reverse.
  Log log;
  PhysicsWorld world{log};
  VehiclePhysics vehicles{world};
  BodyId ground;
};

TEST_F(VehiclePhysicsTest, AcceleratesForwardAndBrakesToAStop) {
  // Light to heavy trucks, with engine and brake forces in proportion.
  for (float mass : {2000.0f, 4000.0f, 8000.0f}) {
    SCOPED_TRACE(mass);
    Truck t = addTruck(world, vehicles, {0, 1.1f, 0}, mass);
    ASSERT_TRUE(vehicles.contains(t.vehicle));
    run(50);  // settle on the springs
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      WheelContact c = vehicles.wheelContact(t.vehicle, i);
      EXPECT_TRUE(c.inContact);
      EXPECT_EQ(c.ground, ground);
      EXPECT_EQ(c.groundUser, kGroundUser);
      EXPECT_NEAR(c.point.y, 0, 1e-3f);
      EXPECT_NEAR(vehicles.wheelWorldPose(t.vehicle, i).position.y, 0.5f, 0.02f);  // radius
    }
    EXPECT_NEAR(world.pose(t.chassis).position.y, 1.0f, 0.1f);

    // 4 N per kg is at most 4 m/s^2 whatever the mass. Over 4 s that allows 16 m/s (57.6 km/h) and
    // 32 m, so the limits of 40 km/h and 25 m leave room for losses.
    vehicles.drive(t.vehicle, 4 * mass, 0, 0);
    run(200);
    Pose moving = world.pose(t.chassis);
    EXPECT_GT(vehicles.speedKmh(t.vehicle), 40);
    EXPECT_GT(moving.position.z, 25);
    EXPECT_NEAR(moving.position.x, 0, 0.3f);
    EXPECT_NEAR(vehicles.forwardVector(t.vehicle).z, 1, 1e-3f);
    EXPECT_NEAR(moving.position.y, 1.0f, 0.15f);  // no bouncing off or sinking in

    vehicles.drive(t.vehicle, 0, 10 * mass, 0);
    run(150);
    EXPECT_NEAR(vehicles.speedKmh(t.vehicle), 0, 0.5f);
    // A low speed reading alone could hide a slow creep, so the position must also hold within 1
    // cm for another half second.
    float stopped = world.pose(t.chassis).position.z;
    run(25);
    EXPECT_NEAR(world.pose(t.chassis).position.z, stopped, 0.01f);

    // The zero brake argument releases the brakes set above. One second at 2 m/s^2 gives at most
    // 7.2 km/h backwards, hence the limit of 5.
    vehicles.drive(t.vehicle, -2 * mass, 0, 0);  // and backwards
    run(50);
    EXPECT_LT(vehicles.speedKmh(t.vehicle), -5);
    // Clears the start position, since the next mass spawns its truck at the same place in the
    // same world.
    world.removeBody(t.chassis);
  }
}

TEST_F(VehiclePhysicsTest, PositiveSteeringTurnsRight) {
  Truck t = addTruck(world, vehicles, {0, 1.1f, 0});
  run(25);
  // The truck faces +z, so its right is +x; both checks below look for a positive x.
  vehicles.drive(t.vehicle, 8000, 0, 15);
  run(150);
  EXPECT_GT(world.pose(t.chassis).position.x, 1);
  EXPECT_GT(vehicles.forwardVector(t.vehicle).x, 0.2f);
  // The steering wheels show their angle: the front-left wheel's forward leans right.
  Pose wheel = vehicles.wheelWorldPose(t.vehicle, 0);
  // The chassis has itself turned by now, so the wheel's direction is brought back into the
  // chassis frame; otherwise the heading would be added to the steering angle.
  Vec3 wheelForward = world.pose(t.chassis).rotation.inverse() * (wheel.rotation * Vec3::forward());
  EXPECT_NEAR(std::atan2(wheelForward.x, wheelForward.z) * kRad2Deg, 15, 0.5f);
}

TEST_F(VehiclePhysicsTest, DrawnWheelsSitUnderTheirMountsAndRollWithTheGround) {
  Truck t = addTruck(world, vehicles, {0, 1.1f, 0});
  run(50);
  // Settled on flat ground: each wheel centre straight under its mount, one radius up.
  const Vec3 mounts[] = {
      {-1, -0.2f, 1.9f}, {1, -0.2f, 1.9f}, {-1, -0.2f, -1.9f}, {1, -0.2f, -1.9f}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Pose wheel = vehicles.wheelWorldPose(t.vehicle, i);
    Vec3 local = inChassis(t.chassis, wheel.position);
    EXPECT_NEAR(local.x, mounts[i].x, 1e-3f);
    EXPECT_NEAR(local.z, mounts[i].z, 1e-3f);
    // With the chassis near height 1.0 and the wheel centre at 0.5, local y is about -0.5, below
    // the limit of -0.4.
    EXPECT_LT(local.y, mounts[i].y - 0.2f);  // the spring somewhat compressed under the load
    EXPECT_NEAR(wheel.position.y, 0.5f, 0.02f);
  }

  // The angle a rear wheel has turned about its axle, seen from the chassis: positive when its
  // top moves forwards.
  auto spin = [&] {
    // Taking the chassis rotation out keeps the body's pitch on its springs from counting as wheel
    // spin. Wheel 2 does not steer, so what remains is the turn about the axle.
    Quat local =
        world.pose(t.chassis).rotation.inverse() * vehicles.wheelWorldPose(t.vehicle, 2).rotation;
    Vec3 top = local * Vec3::up();
    return std::atan2(top.z, top.y);
  };
  // Forwards and backwards, a short roll (under half a turn) turns the wheel by its distance
  // over its radius.
  for (float engine : {6000.0f, -6000.0f}) {
    SCOPED_TRACE(engine);
    // Brings the truck to rest first; on the second pass it is still rolling forwards from the
    // first.
    vehicles.drive(t.vehicle, 0, 40000, 0);
    run(50);
    float before = spin(), z = world.pose(t.chassis).position.z;
    vehicles.drive(t.vehicle, engine, 0, 0);
    float rolled = 0;
    // Stops at the first step past 0.6 m, which is about 1.2 rad at a radius of 0.5 and so well
    // below the half turn where the angle becomes ambiguous.
    while (std::abs(rolled) < 0.6f) {
      run(1);
      rolled = world.pose(t.chassis).position.z - z;
    }
    // Both readings lie within half a turn of zero and may wrap between them: from 3.0 to -2.08
    // the plain difference is -5.08, which the remainder brings back to 1.20.
    float turned = std::remainder(spin() - before, 2 * kPi);
    // The product is positive only if the wheel turned in the direction of the engine force.
    EXPECT_GT(turned * engine, 0);
    EXPECT_NEAR(turned, rolled / 0.5f, 0.05f);
  }
}

TEST_F(VehiclePhysicsTest, EachWheelStandsOnTheNearestBodyItsChassisMeets) {
  constexpr uint32_t kIgnoredLayer = 5;
  // Clears bit 5 in the chassis mask; the wheels are expected to follow that same mask.
  Truck t = addTruck(world, vehicles, {0, 1.1f, 0}, 4000, kAllLayers & ~(1u << kIgnoredLayer));
  // Under each wheel, on the ground: something to stand on, or something the rays pass through.
  struct Case {
    const char* what;
    float halfHeight;
    bool kinematic, trigger, ignoredLayer;
    bool standsOnIt;
  };
  // Entry i goes under wheel i, so a single truck covers all four cases at once.
  const Case cases[] = {
      {"a kerb", 0.1f, false, false, false, true},
      {"a trigger", 0.3f, false, true, false, false},
      {"a box on a layer the chassis does not meet", 0.3f, false, false, true, false},
      {"a kinematic plank", 0.05f, true, false, false, true},
  };
  const Vec3 under[] = {{-1, 0, 1.9f}, {1, 0, 1.9f}, {-1, 0, -1.9f}, {1, 0, -1.9f}};
  BodyId bodies[4];
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    BodyDesc d;
    d.shapes = {ShapeDesc::box({0.4f, c.halfHeight, 0.4f})};
    d.kinematic = c.kinematic;
    d.trigger = c.trigger;
    d.layer = c.ignoredLayer ? kIgnoredLayer : 0;
    d.user = 100 + static_cast<uint64_t>(i);
    // Raised by its half height, each box rests on y = 0 with its top at twice that: 0.2 for the
    // kerb, 0.1 for the plank.
    d.pose.position = under[i] + Vec3{0, c.halfHeight, 0};
    bodies[i] = world.addBody(d);
  }
  run(50);
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    WheelContact contact = vehicles.wheelContact(t.vehicle, i);
    ASSERT_TRUE(contact.inContact);
    EXPECT_EQ(contact.ground, c.standsOnIt ? bodies[i] : ground);
    EXPECT_EQ(contact.groundUser, c.standsOnIt ? 100 + static_cast<uint64_t>(i) : kGroundUser);
    EXPECT_NEAR(contact.point.y, c.standsOnIt ? 2 * c.halfHeight : 0, 1e-3f);
    EXPECT_NEAR(contact.normal.y, 1, 1e-3f);
  }
}

TEST_F(VehiclePhysicsTest, WheelsStandOnAMeshPlacedAwayFromTheOrigin) {
  // A deck above the ground, turned and sloping sideways: the rays meet it in its own frame.
  BodyDesc d;
  d.shapes = {ShapeDesc::triangleMesh(test_support::flatGroundMesh(20, 4))};
  // The right-hand rotation applies first: the deck is tilted by 8 degrees about its forward axis,
  // then turned by 30 about the vertical.
  d.pose = {{100, 5, 0}, Quat::angleAxis(30, Vec3::up()) * Quat::angleAxis(8, Vec3::forward())};
  d.user = 5;
  BodyId deck = world.addBody(d);
  Truck t = addTruck(world, vehicles, {100, 6.2f, 0});
  // Braked before the first step, so the truck does not roll away on the slope while it settles.
  vehicles.drive(t.vehicle, 0, 40000, 0);
  run(75);
  const Vec3 up = d.pose.rotation * Vec3::up();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    WheelContact c = vehicles.wheelContact(t.vehicle, i);
    ASSERT_TRUE(c.inContact);
    EXPECT_EQ(c.ground, deck);
    EXPECT_LT(distance(c.normal, up), 1e-3f);
    // Distance from the deck's plane, which is zero wherever on the slope the wheel touches.
    EXPECT_NEAR(dot(c.point - d.pose.position, up), 0, 1e-3f);
  }
}

TEST_F(VehiclePhysicsTest, CargoRidesInTheBedGentlyAndSlidesUnderHardBraking) {
  Truck t = addTruck(world, vehicles, {0, 1.1f, 0});
  run(50);
  BodyDesc d;
  d.mass = 200;
  d.friction = 0.8f;
  d.shapes = {ShapeDesc::box({0.4f, 0.4f, 0.4f})};
  Pose chassis = world.pose(t.chassis);
  // 0.8 is the chassis half height plus the cargo's, 0.4 + 0.4, so the faces just touch and the
  // cargo does not drop.
  d.pose = {chassis.position + chassis.rotation * Vec3{0, 0.8f, -1}, chassis.rotation};
  BodyId cargo = world.addBody(d);
  run(25);
  Vec3 seat = inChassis(t.chassis, world.pose(cargo).position);

  vehicles.drive(t.vehicle, 6000, 0, 0);  // about 1.4 m/s^2
  run(150);
  // Without real acceleration the cargo would stay put anyway and the next check would prove
  // nothing.
  ASSERT_GT(vehicles.speedKmh(t.vehicle), 15);
  Vec3 after = inChassis(t.chassis, world.pose(cargo).position);
  EXPECT_LT(distance(after, seat), 0.1f);

  // Builds up speed to lose: 4 m/s^2 for 2 s adds up to 8 m/s before the brakes go on.
  vehicles.drive(t.vehicle, 16000, 0, 0);
  run(100);
  vehicles.drive(t.vehicle, 0, 60000, 0);  // harder than the cargo's grip
  run(50);
  EXPECT_GT(inChassis(t.chassis, world.pose(cargo).position).z - seat.z, 0.5f);
}

TEST_F(VehiclePhysicsTest, VehicleGoesWithItsChassis) {
  Truck t = addTruck(world, vehicles, {0, 1.1f, 0});
  run(50);

  world.setEnabled(t.chassis, false);
  // Given while the chassis is disabled, this force must be kept: nothing repeats it after the
  // chassis is enabled again, yet the truck then has to move over 1 m.
  vehicles.drive(t.vehicle, 16000, 0, 0);
  Pose parked = world.pose(t.chassis);
  run(50);
  EXPECT_TRUE(vehicles.contains(t.vehicle));
  EXPECT_EQ(world.pose(t.chassis).position, parked.position);
  world.setEnabled(t.chassis, true);
  run(50);
  EXPECT_GT(world.pose(t.chassis).position.z, parked.position.z + 1);

  // Asleep it stays put with its wheels untouched; a new engine force wakes it.
  vehicles.drive(t.vehicle, 0, 40000, 0);
  run(100);
  world.sleep(t.chassis);
  Pose asleep = world.pose(t.chassis);
  run(50);
  EXPECT_TRUE(world.isSleeping(t.chassis));
  EXPECT_EQ(world.pose(t.chassis).position, asleep.position);
  EXPECT_TRUE(vehicles.wheelContact(t.vehicle, 2).inContact);
  vehicles.drive(t.vehicle, 16000, 0, 0);
  run(25);
  EXPECT_FALSE(world.isSleeping(t.chassis));
  EXPECT_GT(world.pose(t.chassis).position.z, asleep.position.z + 0.1f);

  // Valid indices are 0 to 3, so 4 is the first one outside.
  vehicles.setEngineForce(t.vehicle, 4, 100);
  EXPECT_TRUE(log.contains("wheel 4 out of range (4 wheels)"));
  EXPECT_FALSE(vehicles.addVehicle(t.chassis, VehicleDesc{{WheelDesc{}}}));
  EXPECT_TRUE(log.contains("already carries a vehicle"));
  EXPECT_FALSE(vehicles.addVehicle(ground, VehicleDesc{{WheelDesc{}}}));
  EXPECT_TRUE(log.contains("must be a live dynamic body"));

  world.removeBody(t.chassis);
  EXPECT_FALSE(vehicles.contains(t.vehicle));
  // Calls with the id of a removed vehicle must do no harm, and queries read zero.
  vehicles.drive(t.vehicle, 100, 0, 0);
  EXPECT_EQ(vehicles.speedKmh(t.vehicle), 0);
  EXPECT_EQ(vehicles.wheelCount(t.vehicle), 0);
  // Steps on to show that the world still runs once the chassis and its vehicle are gone.
  run(5);
}

TEST(VehiclePhysicsLifetime, EitherSideMayGoFirst) {
  Log log;
  log.setEcho(false);
  {
    auto world = std::make_unique<PhysicsWorld>(log);
    VehiclePhysics vehicles(*world);
    Truck t = addTruck(*world, vehicles, {0, 1.1f, 0});
    world->step(kVehicleStep);
    world.reset();  // the world first: the vehicles read as gone
    EXPECT_FALSE(vehicles.contains(t.vehicle));
    // A vehicle that is gone gives a pose at the origin.
    EXPECT_EQ(vehicles.wheelWorldPose(t.vehicle, 0).position, Vec3{});
  }
  {
    PhysicsWorld world(log);
    Truck t;
    {
      VehiclePhysics vehicles(world);
      t = addTruck(world, vehicles, {0, 1.1f, 0});
    }  // the vehicles first: the chassis drops back to a plain body
    world.step(kVehicleStep);
    EXPECT_TRUE(world.contains(t.chassis));
    VehiclePhysics again(world);
    // Succeeds only if the destroyed VehiclePhysics let go of the chassis; a body that still
    // carries a vehicle is refused.
    EXPECT_TRUE(again.addVehicle(t.chassis, VehicleDesc{{WheelDesc{}}}));
  }
}

}  // namespace
