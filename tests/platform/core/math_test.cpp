/*
 * Checks the rotation and matrix maths against known directions and by undoing a transform,
 * comparing vectors axis by axis within a small tolerance because trigonometry rounds.
 */
#include "platform/core/math.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerTurnsAxesTheEditorWay) {
  // 90 degrees about Y turns forward into right; about X turns forward into down.
  expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
  expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3{0, -1, 0});
  expectNear(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up());
}

TEST(Math, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {30, 0, 200}};
  for (Vec3 e : cases) {
    Quat q = Quat::euler(e);
    // Different angles can describe the same turn, so the two rotations are compared rather than
    // the six numbers.
    Quat back = Quat::euler(q.eulerAngles());
    EXPECT_LT(angleBetween(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Math, LookRotationFacesTarget) {
  Vec3 dir = normalize(Vec3{3, 0, 4});
  expectNear(Quat::lookRotation(dir) * Vec3::forward(), dir);
  expectNear(Quat::lookRotation(Vec3{0, 0, -1}) * Vec3::up(), Vec3::up());
}

TEST(Math, MatrixInverseUndoesTrs) {
  // The scale differs on each axis, so undoing scale and rotation in the wrong order would not
  // bring p back.
  Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(10, 50, -20), {2, 3, 0.5f});
  Vec3 p{4, -5, 6};
  expectNear(m.inverse().transformPoint(m.transformPoint(p)), p);
}
