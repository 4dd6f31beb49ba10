// An engine with the tween system, quiet, driven in fixed 1/60 s frames.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"

namespace uitest {

inline constexpr float kFrame = 1.0f / 60.0f;

struct UiFixture : ::testing::Test {
  engine::Engine engine;
  tween::TweenSystem& tweens = engine.addSystem<tween::TweenSystem>();
  UiFixture() { engine.log().setEcho(false); }

  void frames(int n) {
    for (int i = 0; i < n; ++i)
      engine.runFrame(kFrame);
  }
  // Runs frames until `seconds` more of scaled game time have passed.
  void advance(double seconds) {
    const double end = engine.time().time() + seconds - 1e-6;
    while (engine.time().time() < end)
      engine.runFrame(kFrame);
  }
  double now() const { return engine.time().time(); }
};

}  // namespace uitest
