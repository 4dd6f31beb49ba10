#include "platform/vehicle/driving_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/vehicle_rig.h"

using namespace engine;
using namespace test_support;

namespace {

TEST(DrivingCameraTest, FollowsEvenlyAt60FramesOverPhysicsAt50Steps) {
  Engine e;
  e.log().setEcho(false);
  e.addSystem<PhysicsSystem>(e);
  addRoad(e, 2000);
  auto& car = addTruck(e, {0, 1.2f, 0});
  car.inputSource = vehicle::InputSource::External;
  GameObject& rig = e.createObject("KavoCamera");
  auto& cam = rig.addComponent<vehicle::DrivingCamera>();
  cam.target = Ref<GameObject>(car.gameObject());
  settle(e);
  car.input = {1, 0, 0, 0};
  runFrames(e, 350);  // up to speed
  ASSERT_GT(car.speedKmh(), 40);

  // Per-frame travel of the camera and of the truck's own transform over two seconds.
  std::vector<float> camera, body;
  Vec3 lastCam = rig.transform().position(), lastBody = car.transform().position();
  for (int i = 0; i < 120; ++i) {
    e.runFrame(1.0f / 60);
    camera.push_back(distance(rig.transform().position(), lastCam));
    body.push_back(distance(car.transform().position(), lastBody));
    lastCam = rig.transform().position();
    lastBody = car.transform().position();
  }
  // Jitter: the largest change of travel from one frame to the next, against the mean travel.
  auto jitter = [](const std::vector<float>& v) {
    float worst = 0, sum = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      sum += v[i];
      if (i > 0) worst = std::max(worst, std::abs(v[i] - v[i - 1]));
    }
    return worst / (sum / static_cast<float>(v.size()));
  };
  EXPECT_GT(jitter(body), 0.9f);     // the body stands still one frame in six
  EXPECT_LT(jitter(camera), 0.05f);  // the camera does not

  // Behind and above, looking ahead at the truck.
  Vec3 offset = rig.transform().position() - car.transform().position();
  EXPECT_NEAR(std::hypot(offset.x, offset.z), cam.distance, 0.6f);
  EXPECT_NEAR(offset.y, cam.height, 0.3f);
  EXPECT_LT(offset.z, 0);
  EXPECT_GT(rig.transform().forward().z, 0.9f);

  // After a reset the camera jumps with the truck when snapped.
  car.resetTo({50, 1, 300}, Quat::euler(0, 90, 0));
  runFrames(e, 2);
  cam.snap();
  offset = rig.transform().position() - car.transform().position();
  EXPECT_NEAR(offset.x, -cam.distance, 0.6f);  // behind a truck facing +X
  EXPECT_NEAR(offset.z, 0, 0.6f);
}

}  // namespace
