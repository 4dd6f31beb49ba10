/*
 * Checks a set of small, unrelated components, each on objects of its own: a spinner, a scrolling
 * texture, a timed removal, a hidden mesh, confetti and a canvas scale factor. Time is moved by
 * frames or advance, at 60 frames a second. Setting the time scale to 0 shows that the spinner and
 * the texture follow game time.
 */
#include "game/ui/small_behaviours.h"

#include <gtest/gtest.h>

#include "game/ui/ui_fixture.h"
#include "platform/ui/ui.h"

using namespace engine;

using SmallFixture = uitest::UiFixture;

TEST_F(SmallFixture, RotateObjTurnsThirtyDegreesASecondBackwardsInGameTime) {
  GameObject& spinner = engine.createObject("Spinner");
  spinner.addComponent<RotateObj>();
  // One frame turns it by 30 / 60 = 0.5 degrees backwards, and -0.5 reads back as 359.5.
  frames(1);  // started; its first update turns it too
  EXPECT_NEAR(spinner.transform().localEulerAngles().z, 359.5f, 1e-3);
  frames(359);  // 6 s in all
  EXPECT_NEAR(angleBetween(spinner.transform().localRotation(), Quat::euler(0, 0, 180)), 0, 0.05f);
  engine.time().setTimeScale(0);
  // These frames would add 30 degrees if the turn ignored the time scale, and the full turn
  // checked below would then be missed.
  frames(60);
  engine.time().setTimeScale(1);
  frames(360);  // 12 s of game time: one full turn
  EXPECT_NEAR(angleBetween(spinner.transform().localRotation(), Quat{}), 0, 0.05f);
}

TEST_F(SmallFixture, MatOffsetScrollsTheTextureAlongUAndStopsWithGameTime) {
  GameObject& road = engine.createObject("Water");
  auto& mesh = road.addComponent<MeshRenderer>();
  road.addComponent<MatOffset>();
  // An offset of 5 after 10 s means half a texture width per second.
  advance(10);
  EXPECT_NEAR(mesh.material.uvOffset.x, 5.0f, 1e-3);
  EXPECT_EQ(mesh.material.uvOffset.y, 0);
  engine.time().setTimeScale(0);
  frames(30);
  EXPECT_NEAR(mesh.material.uvOffset.x, 5.0f, 1e-3);

  engine.createObject("Bare").addComponent<MatOffset>();
  frames(2);
  EXPECT_TRUE(engine.log().contains("MatOffset::no mesh renderer on Bare"));
}

TEST_F(SmallFixture, DestroyObjGoesThreeTenthsAndAHalfAfterStart) {
  // A Ref turns false once its object is destroyed, which a plain reference could not show.
  Ref<GameObject> fx(engine.createObject("Puff"));
  fx->addComponent<DestroyObj>();
  frames(1);
  advance(0.3);
  EXPECT_TRUE(fx);
  // Removal is due 0.35 s after the start: the check above falls before it, this one after it.
  advance(0.07);
  EXPECT_FALSE(fx);
}

TEST_F(SmallFixture, DisableItHidesTheMeshButKeepsTheObjectActive) {
  GameObject& zone = engine.createObject("FailZone");
  auto& mesh = zone.addComponent<MeshRenderer>();
  auto& d = zone.addComponent<DisableIt>();
  EXPECT_FALSE(mesh.enabled());
  EXPECT_TRUE(zone.activeSelf());
  // Switched on by hand first, so the last check proves that the second enable hid the mesh again.
  mesh.setEnabled(true);
  d.setEnabled(false);
  d.setEnabled(true);  // every enable switches it off again
  EXPECT_FALSE(mesh.enabled());
  engine.createObject("NoMesh").addComponent<DisableIt>();  // nothing to switch off: no harm
}

TEST_F(SmallFixture, EnableConfettiHidesItsEffectsUntilCalled) {
  GameObject& c = engine.createObject("Confetti");
  GameObject& left = engine.createObject("Left", &c);
  GameObject& right = engine.createObject("Right", &c);
  auto& conf = c.addComponent<EnableConfetti>();
  // The empty entry sits in the middle, so `right` is reached only if the loop skips it and
  // carries on.
  conf.particles = {&left, {}, &right};
  EXPECT_EQ(EnableConfetti::instance.get(), &conf);
  frames(1);
  EXPECT_FALSE(left.activeSelf());
  EXPECT_FALSE(right.activeSelf());
  EnableConfetti::instance->EnableConfettiParticles();
  // The second call must leave the effects showing, not toggle them off.
  EnableConfetti::instance->EnableConfettiParticles();
  frames(1);
  EXPECT_TRUE(left.activeSelf());
  EXPECT_TRUE(right.activeSelf());
}

TEST_F(SmallFixture, AdjustCanvasToResolutionWorksOutTheScalersFactor) {
  using Mode = Canvas::ScreenMatchMode;
  struct Case {
    Mode mode;
    float match;
    float factor;  // on a 1080 x 1920 screen from 1280 x 720: sx = 0.84375, sy = 2.6667
  };
  // A match of 0.5 gives the geometric mean, sqrt(0.84375 * 2.66667) = 1.5, where a plain average
  // would give about 1.755. Expand takes the smaller ratio and Shrink the larger, without blending
  // them.
  const Case cases[] = {
      {Mode::MatchWidthOrHeight, 0, 0.84375f}, {Mode::MatchWidthOrHeight, 1, 2.66667f},
      {Mode::MatchWidthOrHeight, 0.5f, 1.5f},  {Mode::Expand, 0.5f, 0.84375f},
      {Mode::Shrink, 0.5f, 2.66667f},
  };
  engine.setScreenSize({1080, 1920});
  for (const Case& c : cases) {
    GameObject& o = engine.createObject("Canvas");
    auto& canvas = o.addComponent<Canvas>();
    canvas.referenceResolution = {1280, 720};
    canvas.screenMatchMode = c.mode;
    canvas.matchWidthOrHeight = c.match;
    auto& adjust = o.addComponent<AdjustCanvasToResolution>();
    frames(1);
    EXPECT_NEAR(adjust.scaleFactor, c.factor, 1e-4) << static_cast<int>(c.mode) << " " << c.match;
  }
  // Must come before the odd canvas below, which does write to the log.
  EXPECT_TRUE(engine.log().lines().empty());

  GameObject& odd = engine.createObject("OddCanvas");
  // 7 is none of the modes, so the factor stays at 1 and the value is named in the log.
  odd.addComponent<Canvas>().screenMatchMode = static_cast<Mode>(7);
  auto& adjust = odd.addComponent<AdjustCanvasToResolution>();
  frames(1);
  EXPECT_EQ(adjust.scaleFactor, 1);
  EXPECT_TRUE(engine.log().contains(
      "AdjustCanvasToResolution::argument out of range: screen match mode 7"));
}
