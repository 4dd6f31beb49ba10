/*
 * Starts tweens on objects of a real engine, runs fixed frames and reads the transforms
 * afterwards. The easing curves are checked on their own; the other tests share a fixture whose
 * advance() turns seconds of game time into whole frames. Free functions start a tween from named
 * arguments, frames carry it along, and it lands exactly on its target once its time is up.
 * Complaints about arguments are read back from the engine's log.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using tween::Args;
using tween::Ease;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct TweenFixture : ::testing::Test {
  Engine engine;
  // Must stay below engine: members are built in order, and this reference binds to a system added
  // to it.
  tween::TweenSystem& tweens = engine.addSystem<tween::TweenSystem>();
  TweenFixture() { engine.log().setEcho(false); }

  // Runs frames until `seconds` more of scaled game time have passed.
  void advance(double seconds) {
    // The small allowance absorbs rounding: thirty frames of 1/60 may sum to just under 0.5, which
    // would otherwise cost a 31st frame.
    const double end = engine.time().time() + seconds - 1e-6;
    // Ends only if scaled time moves, so a test that sets the time scale to 0 has to run its
    // frames itself.
    while (engine.time().time() < end)
      engine.runFrame(kFrame);
  }
  GameObject& object(Vec3 position = {}) {
    GameObject& o = engine.createObject("Part");
    o.transform().setPosition(position);
    return o;
  }
};

TEST(Ease, CurvesMatchTheirFormulasAtSamplePoints) {
  struct Case {
    Ease ease;
    float t, f;
  };
  // Spring passes its target on the way, hence values above 1. The others can be worked by hand:
  // easeOutExpo is 1 - 2^(-10t), so 0.5 gives 1 - 1/32 = 0.96875.
  const Case cases[] = {
      {Ease::linear, 0.25f, 0.25f},        {Ease::linear, 0.9f, 0.9f},
      {Ease::spring, 0.1f, 0.31288f},      {Ease::spring, 0.25f, 0.66334f},
      {Ease::spring, 0.5f, 1.05102f},      {Ease::spring, 0.75f, 0.98635f},
      {Ease::spring, 0.9f, 1.00422f},      {Ease::easeOutCirc, 0.1f, 0.43589f},
      {Ease::easeOutCirc, 0.5f, 0.86603f}, {Ease::easeOutCirc, 0.9f, 0.99499f},
      {Ease::easeOutExpo, 0.1f, 0.5f},     {Ease::easeOutExpo, 0.25f, 0.82322f},
      {Ease::easeOutExpo, 0.5f, 0.96875f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(tween::evaluate(c.ease, c.t), c.f, 1e-4)
        << static_cast<int>(c.ease) << " t=" << c.t;
  // The ends are compared exactly because a bare formula can miss them: easeOutExpo at 1 would
  // give 1 - 2^-10, about 0.999.
  for (Ease e : {Ease::linear, Ease::spring, Ease::easeOutCirc, Ease::easeOutExpo}) {
    EXPECT_EQ(tween::evaluate(e, 0), 0);
    EXPECT_EQ(tween::evaluate(e, 1), 1);  // a finished tween stands on its target
  }
  EXPECT_EQ(tween::easeNamed("EASEOUTCIRC"), Ease::easeOutCirc);
  EXPECT_EQ(tween::easeNamed("bounce"), std::nullopt);
}

TEST_F(TweenFixture, NamesIgnoreCaseAndWholeNumbersCountAsFloats) {
  GameObject& o = object({0, 7, 0});
  // Whole numbers for the value, the time and the delay; names in assorted cases.
  tween::moveTo(o, {{"X", 10}, {"TIME", 1}, {"Delay", 0}, {"EaseType", "LINEAR"}});
  advance(0.5);
  EXPECT_NEAR(o.transform().position().x, 5, 0.01f);
  EXPECT_EQ(o.transform().position().y, 7);  // axes not named are left alone
  advance(0.6);
  EXPECT_EQ(o.transform().position().x, 10);
  EXPECT_FALSE(tween::isTweening(o));
  // An empty log shows that neither the odd casing nor the whole numbers drew a warning.
  EXPECT_TRUE(engine.log().lines().empty());
}

TEST_F(TweenFixture, MoveFromWaitsAtItsStartThroughTheDelayThenSlidesHome) {
  GameObject& o = object({12, 34, 0});
  tween::moveFrom(o, {{"x", 3000}, {"time", 0.25f}, {"delay", 1}, {"easetype", "spring"}});
  EXPECT_EQ(o.transform().position(), (Vec3{3000, 34, 0}));  // at once, before any frame
  advance(0.98);
  EXPECT_EQ(o.transform().position().x, 3000);
  // About half way through the slide. Spring is near 1.051 there, so x is around 3000 - 2988 *
  // 1.051 = -140, already past home; that is why the check below is "not 12" rather than "above
  // 12".
  advance(0.02 + 0.125);
  float mid = o.transform().position().x;
  EXPECT_LT(mid, 3000);
  EXPECT_NE(mid, 12);
  advance(0.15);
  EXPECT_EQ(o.transform().position(), (Vec3{12, 34, 0}));
}

TEST_F(TweenFixture, LocalAndWorldSpaceMoves) {
  GameObject& parent = engine.createObject("Parent");
  parent.transform().setPosition({100, 0, 0});
  GameObject& child = engine.createObject("Child", &parent);
  child.transform().setLocalPosition({-2500, 5, 0});
  // Local x 0 is world x 100 under this parent, so a mix-up of the two spaces would show in the
  // result.
  tween::moveTo(child, {{"x", 0}, {"time", 0.35f}, {"islocal", true}});
  advance(0.4);
  EXPECT_EQ(child.transform().localPosition(), (Vec3{0, 5, 0}));
  tween::moveTo(child, {{"position", Vec3{1, 2, 3}}, {"z", 9}, {"time", 0.1f}});
  advance(0.15);
  EXPECT_EQ(child.transform().position(), (Vec3{1, 2, 9}));  // world; "z" overrides the vector
}

TEST_F(TweenFixture, ScaleAndRotateFromStartAtTheGivenValueAndReturn) {
  GameObject& icon = object();
  icon.transform().setLocalScale({2, 3, 4});
  tween::scaleFrom(icon, {{"x", 0}, {"y", 0}, {"time", 0.35f}, {"easetype", "spring"}});
  EXPECT_EQ(icon.transform().localScale(), (Vec3{0, 0, 4}));
  tween::rotateFrom(icon, {{"z", 180}, {"time", 0.5f}, {"easetype", Ease::spring}});
  EXPECT_NEAR(icon.transform().eulerAngles().z, 180, 1e-3);
  advance(0.25);
  // Half way, spring has overshot by about 5 percent of 180, which leaves the icon some 9 degrees
  // beyond its resting rotation.
  EXPECT_GT(angleBetween(icon.transform().rotation(), Quat{}), 1);
  advance(0.3);
  EXPECT_EQ(icon.transform().localScale(), (Vec3{2, 3, 4}));
  EXPECT_LT(angleBetween(icon.transform().rotation(), Quat{}), 0.01f);
}

TEST_F(TweenFixture, TimeScaleZeroFreezesTweensMidFlight) {
  GameObject& o = object();
  tween::moveTo(o, {{"x", 100}, {"time", 1}, {"easetype", "linear"}});
  advance(0.5);
  engine.time().setTimeScale(0);
  float frozen = o.transform().position().x;
  // Two seconds' worth of frames, twice the whole tween, so any progress on unscaled time would
  // show.
  for (int i = 0; i < 120; ++i)
    engine.runFrame(kFrame);
  EXPECT_EQ(o.transform().position().x, frozen);
  engine.time().setTimeScale(1);
  advance(0.55);
  EXPECT_EQ(o.transform().position().x, 100);
}

TEST_F(TweenFixture, TweenEndsWithItsDestroyedObject) {
  GameObject& o = object();
  GameObject& other = object();
  tween::moveTo(o, {{"x", 100}, {"time", 1}});
  // Still waiting in its delay when the object is destroyed at 0.2 s, so both a running and a
  // pending tween have to go.
  tween::scaleTo(o, {{"x", 2}, {"time", 1}, {"delay", 0.5f}});
  tween::moveTo(other, {{"x", 100}, {"time", 1}});
  advance(0.2);
  engine.destroy(o);
  advance(1.5);  // the sanitizer build checks that nothing touches the freed object
  EXPECT_EQ(tweens.count(), 0u);
  EXPECT_EQ(other.transform().position().x, 100);
}

TEST_F(TweenFixture, PingPongSwingsForeverAndSpeedSetsTheDuration) {
  GameObject& b = object();
  b.transform().setLocalScale({1, 1, 0.5f});
  const double t0 = engine.time().time();
  tween::scaleTo(b, {{"x", 1.1f},
                     {"y", 1.1f},
                     {"looptype", "pingPong"},
                     {"speed", 0.5f},
                     {"easetype", "linear"}});
  // One half swing covers sqrt(0.1^2 + 0.1^2) = 0.1414 at 0.5 a second: 0.2828 s.
  const double half = std::sqrt(0.02) / 0.5;
  for (int frame = 0; frame < 150; ++frame) {  // 2.5 s: about nine half swings
    engine.runFrame(kFrame);
    // Even passes climb and odd ones fall back. At 1.25 passes, whole is 1 and part 0.25, so wave
    // is 0.75 and x should be 1.075.
    double passes = (engine.time().time() - t0) / half;
    double whole = std::floor(passes), part = passes - whole;
    double wave = std::fmod(whole, 2.0) < 1 ? part : 1 - part;
    const Vec3 s = b.transform().localScale();
    ASSERT_NEAR(s.x, 1 + 0.1 * wave, 1e-3) << "frame " << frame;
    ASSERT_EQ(s.x, s.y);
    ASSERT_EQ(s.z, 0.5f);
  }
  EXPECT_TRUE(tween::isTweening(b));
  // A ping-pong loop has no end of its own, so it runs until stopped.
  tween::stop(b);
  advance(0.1);
  EXPECT_FALSE(tween::isTweening(b));
}

TEST_F(TweenFixture, DefaultEaseIsOutExponential) {
  GameObject& o = object();
  const double t0 = engine.time().time();
  tween::moveTo(o, {{"x", 100}, {"time", 1}});
  // 55 frames are about 0.917 s, short of the end on purpose: at 1 s the tween jumps from about
  // 99.9 to exactly 100 and leaves the formula.
  for (int frame = 0; frame < 55; ++frame) {
    engine.runFrame(kFrame);
    double e = engine.time().time() - t0;
    ASSERT_NEAR(o.transform().position().x, 100 * (1 - std::pow(2.0, -10 * e)), 1e-3);
  }
  advance(0.2);
  EXPECT_EQ(o.transform().position().x, 100);
}

TEST_F(TweenFixture, OverlappingTweensResolveWithoutStackingOrLosingHome) {
  // The same loop started again (a button enabled twice) keeps the first one.
  GameObject& b = object();
  Args pulse{{"x", 1.05f}, {"y", 1.05f}, {"time", 0.35f}, {"looptype", "pingpong"}};
  tween::scaleTo(b, pulse);
  advance(0.2);
  // Had this restarted the loop, the check at 1.05 s would fall 0.85 / 0.35 = 2.4 half swings in,
  // not at the top of the third.
  tween::scaleTo(b, pulse);
  advance(0.1);
  EXPECT_EQ(tweens.count(b), 1u);
  advance(0.75);  // the top of the first loop's third half swing, where it set out to go
  EXPECT_NEAR(b.transform().localScale().x, 1.05f, 0.002f);

  // A newer move on the same axis takes over; another axis keeps its own tween.
  GameObject& m = object();
  tween::moveTo(m, {{"x", 100}, {"y", 50}, {"time", 1}, {"easetype", "linear"}});
  advance(0.5);
  // The first tween must give up x but finish y: if it kept x, it would pull the object on to 100
  // by the end of its second.
  tween::moveTo(m, {{"x", -10}, {"time", 0.2f}, {"easetype", "linear"}});
  advance(0.6);
  EXPECT_EQ(m.transform().position(), (Vec3{-10, 50, 0}));

  // An entrance replayed while the part still waits off-screen brings it home, not to where the
  // first entrance had parked it.
  GameObject& part = object({5, 0, 0});
  tween::moveFrom(part, {{"x", 3000}, {"time", 0.25f}, {"delay", 0.5f}});
  advance(0.2);
  tween::moveFrom(part, {{"x", 3000}, {"time", 0.25f}, {"delay", 1}});
  // 1.1 s after the first call. The first entrance would have been home at 0.75 s, so still
  // standing at 3000 proves that the second replaced it.
  advance(0.9);
  EXPECT_EQ(part.transform().position().x, 3000);  // waiting through the second delay
  advance(0.4);
  EXPECT_EQ(part.transform().position().x, 5);
}

TEST_F(TweenFixture, BadParametersAreReportedNotFatal) {
  GameObject& o = object();
  EXPECT_EQ(tween::moveTo(o, {{"time", 1}}), 0u);  // no axis: nothing to do
  EXPECT_TRUE(engine.log().contains("nothing to tween"));
  // One valid axis among four bad entries: each of the four is reported, and the tween still runs
  // on default values.
  tween::moveTo(o, {{"x", 1}, {"tiem", 2}, {"speed", 0}, {"time", "slow"}, {"easetype", "bouncy"}});
  EXPECT_TRUE(engine.log().contains("unknown parameter \"tiem\""));
  EXPECT_TRUE(engine.log().contains("\"speed\" must be above 0"));
  EXPECT_TRUE(engine.log().contains("\"time\" is not a number"));
  EXPECT_TRUE(engine.log().contains("unknown \"easetype\""));
  advance(1.05);  // the default second
  EXPECT_EQ(o.transform().position().x, 1);

  // The fixture always adds a TweenSystem, so a second engine is needed to see a call without one
  // return 0.
  Engine bare;
  bare.log().setEcho(false);
  EXPECT_EQ(tween::moveTo(bare.createObject("Lonely"), {{"x", 1}}), 0u);
  EXPECT_TRUE(bare.log().contains("no TweenSystem"));
}

}  // namespace
