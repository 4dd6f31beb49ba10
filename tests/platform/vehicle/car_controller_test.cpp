#include "platform/vehicle/car_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/vehicle/on_screen_controls.h"
#include "platform/vehicle/player_input.h"
#include "support/vehicle_rig.h"

using namespace engine;
using namespace test_support;
using vehicle::CarController;
using vehicle::Controls;
using vehicle::DriveType;

namespace {

class CarControllerTest : public ::testing::Test {
 protected:
  CarControllerTest() {
    e.log().setEcho(false);
    e.addSystem<PhysicsSystem>(e);
  }
  CarController& truck(const TruckSheet& sheet = {}, float roadWidth = 40) {
    addRoad(e, 3000, roadWidth);
    CarController& car = addTruck(e, {0, 1.2f, 0}, sheet);
    car.inputSource = vehicle::InputSource::External;
    settle(e);
    return car;
  }
  // Drives with `c` for `seconds`; returns the highest speed seen.
  float drive(CarController& car, Controls c, float seconds) {
    car.input = c;
    float top = -1e9f;
    for (int i = 0; i < static_cast<int>(seconds * 50 + 0.5f); ++i) {
      e.runFrame(0.02f);
      top = std::max(top, car.speedKmh());
    }
    return top;
  }
  static float upright(const CarController& car) { return car.transform().up().y; }
  static Vec3 localOf(const CarController& car, const GameObject& o) {
    return car.transform().inverseTransformPoint(o.transform().position());
  }

  Engine e;
};

TEST_F(CarControllerTest, ReachesButNeverPassesTopSpeedBrakesReversesAndDrivesOnAgain) {
  CarController& car = truck();
  EXPECT_NEAR(car.transform().position().y, 0.75f, 0.05f);  // sits on its springs

  float fastest = drive(car, {1, 0, 0, 0}, 30);
  EXPECT_GT(car.speedKmh(), car.settings.topSpeedKmh - 2);
  EXPECT_LE(fastest, car.settings.topSpeedKmh + 0.5f);
  EXPECT_EQ(car.currentGear(), car.settings.gears);
  EXPECT_NEAR(car.transform().position().x, 0, 0.5f);  // straight on
  EXPECT_GT(upright(car), 0.999f);

  float from = car.transform().position().z;
  car.input = {0, 1, 0, 0};
  int frames = 0;
  while (car.speedKmh() > 0.5f && frames < 1000) {
    e.runFrame(0.02f);
    ++frames;
  }
  EXPECT_LT(car.transform().position().z - from, 75);  // about 5 m/s^2 from 90 km/h
  EXPECT_LT(frames, 300);

  drive(car, {0, 1, 0, 0}, 6);  // held at a standstill: backs up, no faster than allowed
  EXPECT_EQ(car.currentGear(), -1);
  EXPECT_NEAR(car.speedKmh(), -car.settings.reverseTopSpeedKmh, 1);
  drive(car, {1, 0, 0, 0}, 6);  // throttle brakes the backing truck, then drives forward
  EXPECT_EQ(car.currentGear() > 0, true);
  EXPECT_GT(car.speedKmh(), 20);

  // Without control the handbrake holds it.
  car.canControl = false;
  drive(car, {1, 0, 0, 0}, 6);
  EXPECT_NEAR(car.speedKmh(), 0, 0.5f);
}

// Traffic sleeps and wakes: a car switched off with its object keeps its vehicle, and drives on
// from where it was put, starting from rest.
TEST_F(CarControllerTest, SwitchedOffWithItsObjectItDrivesOnFromWhereItWasPut) {
  CarController& car = truck();
  drive(car, {1, 0, 0, 0}, 4);
  ASSERT_GT(car.speedKmh(), 20);
  car.gameObject().setActive(false);
  car.transform().setPosition({0, 1.2f, 500});
  car.gameObject().setActive(true);
  car.input = {};
  e.runFrame(0.02f);
  EXPECT_LT(std::abs(car.speedKmh()), 2);
  settle(e);
  EXPECT_NEAR(car.transform().position().y, 0.75f, 0.05f);  // on its springs again
  drive(car, {1, 0, 0, 0}, 4);
  EXPECT_GT(car.speedKmh(), 20);
  EXPECT_GT(car.transform().position().z, 510);
  EXPECT_GT(upright(car), 0.99f);
}

TEST_F(CarControllerTest, SteersEitherWayAndStaysUprightAtFullLockAtSpeed) {
  CarController& car = truck({}, 2000);
  drive(car, {1, 0, 0, 0}, 14);
  ASSERT_GT(car.speedKmh(), 70);
  struct Case {
    float steer;
    float sign;
  };
  float lowest = 1;
  for (Case c : {Case{1, 1}, Case{-1, -1}}) {
    SCOPED_TRACE(c.steer);
    Vec3 before = car.transform().forward();
    car.input = {1, 0, c.steer, 0};
    for (int i = 0; i < 100; ++i) {
      e.runFrame(0.02f);
      lowest = std::min(lowest, upright(car));
    }
    Vec3 after = car.transform().forward();
    float turned = std::asin(std::clamp(cross(before, after).y, -1.0f, 1.0f)) * kRad2Deg;
    EXPECT_GT(turned * c.sign, 10);  // right is positive
    EXPECT_GT(car.steerAngle() * c.sign, 0);
    EXPECT_LT(std::abs(car.steerAngle()), car.settings.maxSteerAngle / 3);  // narrowed at speed
    drive(car, {1, 0, 0, 0}, 3);
  }
  EXPECT_GT(lowest, 0.97f);  // a held key at 80 km/h leans the truck, never tips it
}

// The keys as a driver feels them: the wheels start turning in the physics step that sees the
// key, reach full lock after a fifth to a third of a second, are straight again within 0.15 s
// of letting go, and full lock narrows with speed to at most 40% of the lock at walking pace.
TEST_F(CarControllerTest, SteeringFollowsTheKeysAtARateAndNarrowsWithSpeed) {
  CarController& car = truck({}, 2000);
  car.inputSource = vehicle::InputSource::Player;
  car.gameObject().addComponent<vehicle::PlayerDriver>();
  Input& in = e.input();
  struct Case {
    const char* key;
    float kmh;  // driven up to this speed first
    float sign;
  };
  float lowLock = 0;
  for (Case c : {Case{"Right", 8, 1}, Case{"Left", 8, -1}, Case{"D", 45, 1}, Case{"A", 88, -1}}) {
    SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.kmh) + " km/h");
    in.pressKey("Up");
    for (int i = 0; i < 2000 && car.speedKmh() < c.kmh; ++i)
      e.runFrame(0.02f);
    in.releaseKey("Up");
    in.pressKey(c.key);
    e.runFrame(0.02f);  // one physics step
    EXPECT_GT(car.steerAngle() * c.sign, 0) << "the key reaches the wheels in its own step";
    int steps = 1;
    while (std::abs(car.steerAngle()) < 0.999f * car.steerLimit() && steps < 100) {
      e.runFrame(0.02f);
      ++steps;
    }
    EXPECT_GE(steps * 0.02f, 0.20f - 1e-4f);
    EXPECT_LE(steps * 0.02f, 0.35f + 1e-4f);
    in.releaseKey(c.key);
    int back = 0;
    while (std::abs(car.steerAngle()) > 1e-4f && back < 100) {
      e.runFrame(0.02f);
      ++back;
    }
    EXPECT_LE(back * 0.02f, 0.15f + 1e-4f);
    if (c.kmh < 10) lowLock = car.steerLimit();
  }
  EXPECT_GT(lowLock, 0.9f * car.settings.maxSteerAngle);
  // The same truck at its top speed.
  in.pressKey("Up");
  for (int i = 0; i < 2000 && car.speedKmh() < car.settings.topSpeedKmh - 1; ++i)
    e.runFrame(0.02f);
  EXPECT_LE(car.steerLimit(), 0.4f * lowLock);
  EXPECT_GT(car.steerLimit(), 0.5f);
}

TEST_F(CarControllerTest, DriveTypeAndTorqueChangesTakeEffect) {
  // Speed after 2 s from a standstill. With grip to spare, torque sets the pace; with far too
  // much torque for the tyres, the number of driven wheels does.
  struct Case {
    const char* name;
    DriveType drive;
    float torque;
    float grip;
  };
  auto speedAfter = [&](const Case& c) {
    Engine local;
    local.log().setEcho(false);
    local.addSystem<PhysicsSystem>(local);
    addRoad(local, 200);
    TruckSheet sheet;
    sheet.torque = c.torque;
    sheet.grip = c.grip;
    CarController& car = addTruck(local, {0, 1.2f, 0}, sheet);
    car.inputSource = vehicle::InputSource::External;
    car.settings.driveType = c.drive;
    settle(local);
    car.input = {1, 0, 0, 0};
    runFrames(local, 100);
    return car.speedKmh();
  };
  float base = speedAfter({"rear", DriveType::RearWheelDrive, 1500, 1.6f});
  float doubled = speedAfter({"rear x2", DriveType::RearWheelDrive, 3000, 1.6f});
  EXPECT_NEAR(doubled / base, 2, 0.25f);
  float rear = speedAfter({"rear", DriveType::RearWheelDrive, 40000, 0.6f});
  float front = speedAfter({"front", DriveType::FrontWheelDrive, 40000, 0.6f});
  float all = speedAfter({"all", DriveType::AllWheelDrive, 40000, 0.6f});
  float biased = speedAfter({"biased", DriveType::BiasedAllWheelDrive, 40000, 0.6f});
  EXPECT_GT(all, 1.4f * rear);
  EXPECT_GT(all, 1.4f * front);
  EXPECT_GT(biased, 1.4f * rear);
  EXPECT_GT(front, 5);

  // At run time, as a speed zone does: the next step drives with the new settings.
  CarController& car = truck({.torque = 40000, .grip = 0.6f});
  car.input = {1, 0, 0, 0};
  runFrames(e, 50);
  float v0 = car.speedKmh();
  runFrames(e, 25);
  float rearGain = car.speedKmh() - v0;
  car.settings.driveType = DriveType::BiasedAllWheelDrive;
  float v1 = car.speedKmh();
  runFrames(e, 25);
  EXPECT_GT(car.speedKmh() - v1, 1.4f * rearGain);
}

TEST_F(CarControllerTest, ClimbsAHillAndHoldsOnIt) {
  CarController& car = truck();
  // A 12 % ramp, 120 m long, starting 20 m ahead.
  Quat tilt = Quat::angleAxis(std::atan(0.12f) * kRad2Deg, Vec3::right());
  if ((tilt * Vec3::forward()).y < 0) tilt = tilt.inverse();
  Vec3 dir = tilt * Vec3::forward(), up = tilt * Vec3::up();
  GameObject& ramp = e.createObject("Ramp");
  ramp.transform().setPositionAndRotation(Vec3{0, 0, 20} + dir * 60 - up * 0.5f, tilt);
  ramp.addComponent<BoxCollider>().size = {20, 1, 120};
  Vec3 top = Vec3{0, 0, 20} + dir * 118;
  car.input = {1, 0, 0, 0};
  for (int i = 0; i < 2000 && car.transform().position().z < top.z; ++i)
    e.runFrame(0.02f);
  EXPECT_NEAR(car.transform().position().y, top.y + 0.75f, 0.3f);  // at the top
  EXPECT_GT(car.speedKmh(), 25);                                   // still pulling

  // Stopped half way up, the handbrake holds it.
  GameObject& hill = car.gameObject();
  car.resetTo(Vec3{0, 0, 20} + dir * 50 + up * 0.9f, tilt);
  drive(car, {0, 0, 0, 1}, 3);
  float z = hill.transform().position().z;
  drive(car, {0, 0, 0, 1}, 3);
  EXPECT_NEAR(hill.transform().position().z, z, 0.05f);
}

TEST_F(CarControllerTest, CargoRidesOutSensibleDrivingAndFallsOffInRoughDriving) {
  CarController& car = truck({}, 2000);
  auto cargo = loadCargo(e, car.gameObject(), 6);
  settle(e, 25);
  auto onBed = [&] {
    int n = 0;
    for (GameObject* c : cargo) {
      Vec3 p = localOf(car, *c);
      n += p.y > 0.5f && std::abs(p.x) < 1.1f && p.z > -2.9f && p.z < 1.3f;
    }
    return n;
  };
  ASSERT_EQ(onBed(), 6);
  drive(car, {0.6f, 0, 0, 0}, 12);    // up to speed
  drive(car, {0.3f, 0, 0.4f, 0}, 4);  // a long bend
  drive(car, {0.3f, 0, -0.4f, 0}, 4);
  car.input = {0, 0.5f, 0, 0};  // a firm stop
  for (int i = 0; i < 1000 && car.speedKmh() > 0.5f; ++i)
    e.runFrame(0.02f);
  drive(car, {0, 0, 0, 1}, 2);
  EXPECT_NEAR(car.speedKmh(), 0, 0.5f);
  EXPECT_EQ(onBed(), 6);

  drive(car, {1, 0, 0, 0}, 15);
  for (int i = 0; i < 4; ++i)
    drive(car, {1, 0, i % 2 ? 1.0f : -1.0f, 0}, 1.5f);  // swerving at full lock
  drive(car, {0, 1, 0, 0}, 4);
  EXPECT_LT(onBed(), 6);
  EXPECT_GT(upright(car), 0.95f);  // the truck itself stays on its wheels
}

TEST_F(CarControllerTest, PlayerDevicesFeedOneInput) {
  CarController& car = truck();
  car.inputSource = vehicle::InputSource::Player;
  car.gameObject().addComponent<vehicle::PlayerDriver>();
  Input& in = e.input();
  struct Case {
    const char* name;
    std::function<void()> press, release;
    Controls want;
  };
  vehicle::DrivingControls& screen = vehicle::drivingControls(e);
  std::vector<Case> cases = {
      {"W", [&] { in.pressKey("W"); }, [&] { in.releaseKey("W"); }, {1, 0, 0, 0}},
      {"Down", [&] { in.pressKey("Down"); }, [&] { in.releaseKey("Down"); }, {0, 1, 0, 0}},
      {"Left", [&] { in.pressKey("Left"); }, [&] { in.releaseKey("Left"); }, {0, 0, -1, 0}},
      {"D", [&] { in.pressKey("D"); }, [&] { in.releaseKey("D"); }, {0, 0, 1, 0}},
      {"Left Shift",
       [&] { in.pressKey("Left Shift"); },
       [&] { in.releaseKey("Left Shift"); },
       {0, 0, 0, 1}},
      {"Space", [&] { in.pressKey("Space"); }, [&] { in.releaseKey("Space"); }, {0, 0, 0, 1}},
      {"gamepad",
       [&] { in.setAxis("Gamepad leftx", 0.5f), in.setAxis("Gamepad lefttrigger", 0.7f); },
       [&] { in.setAxis("Gamepad leftx", 0), in.setAxis("Gamepad lefttrigger", 0); },
       {0, 0.7f, 0.5f, 0}},
      {"screen wheel",
       [&] { screen.wheelSteer = -0.25f, screen.gasHeld = true; },
       [&] { screen.wheelSteer = 0, screen.gasHeld = false; },
       {1, 0, -0.25f, 0}},
      {"screen buttons",
       [&] { screen.setMode(vehicle::ControlMode::TouchButtons), screen.rightHeld = true; },
       [&] { screen.rightHeld = false; },
       {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.press();
    e.runFrame(0.02f);
    EXPECT_NEAR(car.input.throttle, c.want.throttle, 1e-4f);
    EXPECT_NEAR(car.input.brake, c.want.brake, 1e-4f);
    EXPECT_NEAR(car.input.steering, c.want.steering, 1e-4f);
    EXPECT_NEAR(car.input.handbrake, c.want.handbrake, 1e-4f);
    c.release();
    e.runFrame(0.02f);
  }
}

}  // namespace

namespace {

// Wheel meshes spin and steer only where frames are drawn: a headless run skips them.
TEST_F(CarControllerTest, WheelMeshesFollowTheirWheelsOnlyWhenFramesAreDrawn) {
  CarController& car = truck();
  GameObject& mesh = e.createObject("WheelMesh", &car.wheels[0]->gameObject());
  car.wheels[0]->visual = Ref<GameObject>(mesh);
  const Vec3 placed = mesh.transform().localPosition();
  drive(car, {1, 0, 0, 0}, 2);
  EXPECT_EQ(mesh.transform().localPosition(), placed);  // headless: left where it was made

  e.noteFrameDrawn();
  drive(car, {1, 0, 0, 0}, 0.5f);
  // The mesh sits where the wheel does now: above its unloaded hanging point, on the spring.
  EXPECT_GT(mesh.transform().localPosition().y, placed.y + 0.01f);
  EXPECT_GT(std::abs(mesh.transform().localRotation().x), 0.01f);  // and it turns
}

}  // namespace
