#include "game/ui/attention_animations.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "game/ui/ui_fixture.h"

using namespace engine;

using AttentionFixture = uitest::UiFixture;

TEST_F(AttentionFixture, PingPongAnimBreathesAfterItsDelayAndDoesNotStackWhenReEnabled) {
  GameObject& btn = engine.createObject("PlayBtn");
  PingPongAnim* made = nullptr;
  engine.batch([&] {  // fields set as a scene sets them, before the first enable
    btn.transform().setLocalScale({1, 1, 0.3f});
    made = &btn.addComponent<PingPongAnim>();
    made->AnimSpeed = 0.5f;
    made->delay = 0.3f;
  });
  PingPongAnim& anim = *made;
  anim.setEnabled(false);
  anim.setEnabled(true);  // enabled twice before the first swing: still one loop
  const double enabled = now();
  advance(0.27);
  EXPECT_FALSE(tween::isTweening(btn));
  // A half swing covers sqrt(0.1^2 + 0.1^2) = 0.141 at 0.5 a second: about 0.28 s.
  const double half = std::sqrt(0.02) / 0.5;
  for (int top : {1, 3, 5}) {
    advance(enabled + 0.3 + top * half - now());
    const Vec3 s = btn.transform().localScale();
    EXPECT_NEAR(s.x, 1.1f, 1e-3) << "top " << top;
    EXPECT_EQ(s.y, s.x);
    EXPECT_EQ(s.z, 0.3f);
  }
  EXPECT_EQ(tweens.count(btn), 1u);
}

TEST_F(AttentionFixture, PingPongRandomBtnsAnimatesOneButtonTwoSecondsAfterEnabling) {
  GameObject& holder = engine.createObject("Buttons");
  auto& rb = holder.addComponent<PingPongRandomBtns>();
  std::array<GameObject*, 3> btns{};
  for (std::size_t i = 0; i < btns.size(); ++i) {
    btns[i] = &engine.createObject("Btn" + std::to_string(i), &holder);
    rb.randBtns.push_back(btns[i]);
  }
  advance(1.98);
  EXPECT_EQ(tweens.count(), 0u);
  advance(0.05);
  ASSERT_GE(rb.randNum, 0);
  ASSERT_LT(rb.randNum, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(tween::isTweening(*btns[static_cast<std::size_t>(i)]), i == rb.randNum) << i;
  // Each half swing takes 0.35 s to 1.05 on x and y.
  advance(0.35 * 3 - 0.05);
  EXPECT_NEAR(btns[static_cast<std::size_t>(rb.randNum)]->transform().localScale().y, 1.05f, 1e-3);

  // Uniform choice: every button comes up about a third of the time.
  std::array<int, 3> picks{};
  for (int i = 0; i < 600; ++i) {
    rb.AnimateRandBtns();
    ++picks[static_cast<std::size_t>(rb.randNum)];
  }
  for (int n : picks) {
    EXPECT_GT(n, 150);
    EXPECT_LT(n, 250);
  }
}

TEST_F(AttentionFixture, PingPongRandomBtnsWithNothingToPickAnimatesNothing) {
  auto& rb = engine.createObject("None").addComponent<PingPongRandomBtns>();
  advance(2.1);
  rb.randBtns.push_back({});  // an entry whose button is gone
  rb.AnimateRandBtns();
  EXPECT_EQ(rb.randNum, 0);
  EXPECT_EQ(tweens.count(), 0u);
}
