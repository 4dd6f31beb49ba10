/*
 * Provides three ready-made settings and a simulation that steps a flat list of live particles.
 * update moves and ages them, drops the expired and spawns what the rate owes, while burst spawns
 * outside that schedule; both go through spawn, which enforces the capacity. appendTo copies the
 * list out for drawing and applies the fade only to the copies.
 */
#include "platform/render/particles.h"

#include <algorithm>

namespace engine {

ParticleSettings snowParticles() {
  ParticleSettings s;
  s.rate = 300;
  s.lifetime = 4;
  s.spawnExtents = {25, 6, 25};
  s.velocityMin = {-0.6f, -2.6f, -0.4f};
  s.velocityMax = {0.6f, -1.6f, 0.4f};
  s.sizeMin = 0.06f;
  s.sizeMax = 0.14f;
  // 300 a second living 4 seconds make about 1200 flakes, so the cap does not thin a steady fall.
  s.maxParticles = 1500;
  return s;
}

ParticleSettings confettiParticles() {
  ParticleSettings s;
  s.rate = 120;
  s.lifetime = 3.5f;
  s.spawnExtents = {1.5f, 0.2f, 1.5f};
  s.velocityMin = {-3, 6, -3};
  s.velocityMax = {3, 11, 3};
  // A piece thrown up at 9 slows by 6 a second and turns after 1.5 seconds, well within its life.
  s.gravity = {0, -6, 0};
  s.sizeMin = 0.12f;
  s.sizeMax = 0.22f;
  s.spinMin = -360;
  s.spinMax = 360;
  s.colors = {Color::hex(0xff595e), Color::hex(0xffca3a), Color::hex(0x8ac926),
              Color::hex(0x1982c4), Color::hex(0x6a4c93), Color::white()};
  s.shape = ParticleShape::Square;
  // Steady emission holds about 420 (120 x 3.5), which leaves some 180 for a burst.
  s.maxParticles = 600;
  return s;
}

ParticleSettings sprayParticles() {
  ParticleSettings s;
  s.rate = 150;
  s.lifetime = 1.4f;
  s.spawnExtents = {2, 0.3f, 0.5f};
  s.velocityMin = {-1.5f, 1.5f, -1.5f};
  s.velocityMax = {1.5f, 4, 1.5f};
  s.gravity = {0, -7, 0};
  s.sizeMin = 0.15f;
  s.sizeMax = 0.4f;
  s.colors = {Color(1, 1, 1, 0.55f), Color(0.85f, 0.93f, 1, 0.45f)};
  s.maxParticles = 400;
  return s;
}

ParticleSystem::ParticleSystem(ParticleSettings settings, uint64_t seed)
    : settings_(std::move(settings)), state_(seed * 0x9E3779B97F4A7C15ull + 1) {
  // A negative cap would become a huge size_t in the reserve below and in spawn.
  settings_.maxParticles = std::max(settings_.maxParticles, 0);
  // spawn picks from this list and subtracts 1 from its size, so it must not be empty.
  if (settings_.colors.empty()) settings_.colors.push_back(Color::white());
  live_.reserve(static_cast<size_t>(settings_.maxParticles));
}

float ParticleSystem::random01() {
  // xorshift64*: tiny, fast and the same on every platform, unlike std distributions.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
  // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
  return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::spawn(Vec3 origin) {
  if (live_.size() >= static_cast<size_t>(settings_.maxParticles)) return;
  const ParticleSettings& s = settings_;
  Live p;
  // Braces evaluate left to right, unlike function arguments, so the random numbers reach the same
  // fields with every compiler.
  p.position = origin + Vec3{range(-s.spawnExtents.x, s.spawnExtents.x),
                             range(-s.spawnExtents.y, s.spawnExtents.y),
                             range(-s.spawnExtents.z, s.spawnExtents.z)};
  p.velocity = {range(s.velocityMin.x, s.velocityMax.x), range(s.velocityMin.y, s.velocityMax.y),
                range(s.velocityMin.z, s.velocityMax.z)};
  p.age = 0;
  p.size = range(s.sizeMin, s.sizeMax);
  p.rotation = range(0, 360);
  p.spin = range(s.spinMin, s.spinMax);
  // With six colours, 0.5 picks index 3.
  size_t pick = static_cast<size_t>(random01() * static_cast<float>(s.colors.size()));
  p.color = s.colors[std::min(pick, s.colors.size() - 1)];
  live_.push_back(p);
}

void ParticleSystem::burst(int count, Vec3 origin) {
  for (int i = 0; i < count; ++i)
    spawn(origin);
}

void ParticleSystem::update(float dt, Vec3 origin) {
  if (dt <= 0) return;
  for (Live& p : live_) {
    p.velocity += settings_.gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    p.age += dt;
  }
  // Done before spawning, so the expired make room under the cap for new ones.
  std::erase_if(live_, [&](const Live& p) { return p.age >= settings_.lifetime; });
  if (!emitting_) return;
  // At 120 a second and steps of 0.02, 2.4 are owed: 2 appear and 0.4 carries over. The next step
  // makes 2 of 2.8, the third 3 of 3.2.
  carry_ += settings_.rate * dt;
  int n = static_cast<int>(carry_);
  carry_ -= static_cast<float>(n);
  // New particles start at a random point of this step so a low frame rate does not make them
  // arrive in sheets.
  for (int i = 0; i < n; ++i) {
    size_t before = live_.size();
    spawn(origin);
    // An unchanged count means the list is full; the rest of this step's particles are dropped,
    // not owed to the next.
    if (live_.size() == before) break;
    Live& p = live_.back();
    float head = range(0, dt);
    p.velocity += settings_.gravity * head;
    p.position += p.velocity * head;
    p.age = head;
  }
}

void ParticleSystem::appendTo(std::vector<Particle>& out) const {
  // With a lifetime of 4 the fade starts at 3, and at age 3.5 alpha is halved.
  const float fadeStart = settings_.lifetime * 0.75f;
  for (const Live& p : live_) {
    Color c = p.color;
    if (settings_.fadeOut && p.age > fadeStart)
      c.a *= clamp01(1.0f - (p.age - fadeStart) / (settings_.lifetime - fadeStart));
    out.push_back({p.position, p.size, c, p.rotation, settings_.shape});
  }
}

}  // namespace engine
