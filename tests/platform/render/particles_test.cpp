/*
 * Steps particle systems at 60 frames a second and checks the live particles they hand out.
 * Covered are repeatability by seed, the number alive, motion and fading over time, and the state
 * at birth. Most checks go through a helper that moves the emitter while updating, whereas the
 * birth test reads a burst before any update. Expected values come from simple formulas, with
 * tolerances for stepwise integration and whole particles.
 */
#include "platform/render/particles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

ParticleSettings straightDown() {
  ParticleSettings s;
  s.rate = 50;
  s.lifetime = 10;
  s.spawnExtents = {5, 1, 5};
  s.velocityMin = {-1, -3, -1};
  s.velocityMax = {1, -1, 1};
  s.maxParticles = 1000;
  return s;
}

// The emitter slides 0.1 along x per frame and starts again at 0 on each call, while the system
// keeps its particles and their ages between calls.
std::vector<Particle> run(ParticleSystem& system, int frames, float dt) {
  for (int i = 0; i < frames; ++i)
    system.update(dt, Vec3{0.1f * i, 0, 0});
  std::vector<Particle> out;
  system.appendTo(out);
  return out;
}

TEST(ParticleSystem, SameSeedGivesTheSameParticlesAndAnotherSeedDoesNot) {
  ParticleSystem a(confettiParticles(), 7), b(confettiParticles(), 7), c(confettiParticles(), 8);
  auto pa = run(a, 90, 1.0f / 60), pb = run(b, 90, 1.0f / 60), pc = run(c, 90, 1.0f / 60);
  ASSERT_FALSE(pa.empty());
  ASSERT_EQ(pa.size(), pb.size());
  for (size_t i = 0; i < pa.size(); ++i) {
    EXPECT_EQ(pa[i].position, pb[i].position);
    EXPECT_EQ(pa[i].color, pb[i].color);
    EXPECT_EQ(pa[i].rotation, pb[i].rotation);
  }
  // Different counts already prove a difference; the loop below runs only when they are equal,
  // which also keeps the index into pc in range.
  bool differs = pa.size() != pc.size();
  for (size_t i = 0; !differs && i < pa.size(); ++i)
    differs = !(pa[i].position == pc[i].position);
  EXPECT_TRUE(differs);
}

TEST(ParticleSystem, LiveCountFollowsRateLifetimeAndCapacity) {
  struct Case {
    float rate, lifetime;
    int maxParticles;
    float seconds;
    size_t expected;
  } cases[] = {
      {50, 10, 1000, 1.0f, 50},    // still filling up
      {30, 0.5f, 1000, 3.0f, 15},  // steady state: rate x lifetime
      {200, 10, 20, 2.0f, 20},     // capped
  };
  for (const Case& c : cases) {
    ParticleSettings s = straightDown();
    s.rate = c.rate;
    s.lifetime = c.lifetime;
    s.maxParticles = c.maxParticles;
    ParticleSystem system(s, 3);
    run(system, static_cast<int>(c.seconds * 60 + 0.5f), 1.0f / 60);
    EXPECT_NEAR(static_cast<double>(system.count()), static_cast<double>(c.expected), 1.0)
        << "rate " << c.rate << " lifetime " << c.lifetime;
  }
}

TEST(ParticleSystem, ParticlesMoveUnderGravityAndFadeAtTheEnd) {
  ParticleSettings s;
  s.velocityMin = s.velocityMax = {1, 0, 0};
  s.gravity = {0, -10, 0};
  s.lifetime = 1.6f;  // fades from 1.2 s on
  ParticleSystem system(s, 1);
  // With emission off, the burst particle is the only one, so out[0] is known to be it.
  system.setEmitting(false);
  system.burst(1, {0, 100, 0});
  std::vector<Particle> out = run(system, 60, 1.0f / 60);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].position.x, 1.0f, 1e-3f);
  // Adding up 60 steps instead of integrating exactly can miss the 5 units by about 10 / (2 x 60)
  // = 0.083, hence the wide tolerance.
  EXPECT_NEAR(out[0].position.y, 100 - 5.0f, 0.15f);  // half g t^2
  EXPECT_FLOAT_EQ(out[0].color.a, 1.0f);
  out = run(system, 30, 1.0f / 60);  // 1.5 s
  ASSERT_EQ(out.size(), 1u);
  // The fade runs from 1.2 s to 1.6 s, so at 1.5 s a quarter is left: 0.1 / 0.4.
  EXPECT_NEAR(out[0].color.a, 0.25f, 0.05f);
  EXPECT_TRUE(run(system, 12, 1.0f / 60).empty());  // past its life
}

TEST(ParticleSystem, ColoursComeFromThePaletteAndStartInsideTheSpawnBox) {
  ParticleSettings s = confettiParticles();
  // Without velocity or gravity, and with no update before the read, positions are exactly where
  // the burst put them.
  s.velocityMin = s.velocityMax = {};
  s.gravity = {};
  ParticleSystem system(s, 11);
  system.burst(200, {10, 0, -10});
  std::vector<Particle> out;
  system.appendTo(out);
  ASSERT_EQ(out.size(), 200u);
  for (const Particle& p : out) {
    EXPECT_NE(std::find(s.colors.begin(), s.colors.end(), p.color), s.colors.end());
    EXPECT_LE(std::fabs(p.position.x - 10), s.spawnExtents.x);
    EXPECT_LE(std::fabs(p.position.z + 10), s.spawnExtents.z);
    EXPECT_EQ(p.shape, ParticleShape::Square);
  }
}

}  // namespace
}  // namespace engine
