// A small particle simulation for snow, confetti and spray: particles live in world space, move
// with their velocity under gravity, and fade out at the end of their life. Deterministic for a
// given seed and sequence of steps.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render_frame.h"

namespace engine {

struct ParticleSettings {
  float rate = 20;     // particles a second while emitting
  float lifetime = 3;  // seconds
  Vec3 spawnExtents;   // half size of the box around the origin where particles appear
  Vec3 velocityMin{0, -1, 0};
  Vec3 velocityMax{0, -1, 0};
  Vec3 gravity;
  float sizeMin = 0.1f, sizeMax = 0.1f;
  float spinMin = 0, spinMax = 0;             // degrees a second
  std::vector<Color> colors{Color::white()};  // each particle picks one
  ParticleShape shape = ParticleShape::Round;
  bool fadeOut = true;  // alpha falls to 0 over the last quarter of the life
  int maxParticles = 500;
};

// Starting points for the game's three effects; adjust the fields to taste.
// Snow: a box of soft white flakes drifting down, meant to be emitted around the camera.
ParticleSettings snowParticles();
// Confetti: coloured squares thrown up and spinning as they fall; use burst() or a high rate.
ParticleSettings confettiParticles();
// Spray: fine white droplets blown up and out, falling back (waterfalls).
ParticleSettings sprayParticles();

class ParticleSystem {
 public:
  explicit ParticleSystem(ParticleSettings settings, uint64_t seed = 1);

  // Advances the simulation by dt seconds, emitting around `origin` (in world space) while
  // emitting() is on.
  void update(float dt, Vec3 origin);
  // Emits `count` particles at once (a burst), up to the capacity.
  void burst(int count, Vec3 origin);
  void setEmitting(bool on) { emitting_ = on; }
  bool emitting() const { return emitting_; }
  void clear() { live_.clear(); }
  size_t count() const { return live_.size(); }
  // Appends the live particles as draw data.
  void appendTo(std::vector<Particle>& out) const;
  const ParticleSettings& settings() const { return settings_; }

 private:
  struct Live {
    Vec3 position, velocity;
    float age, size, rotation, spin;
    Color color;
  };
  float random01();
  float range(float lo, float hi) { return lo + (hi - lo) * random01(); }
  void spawn(Vec3 origin);

  ParticleSettings settings_;
  std::vector<Live> live_;
  uint64_t state_;
  float carry_ = 0;  // fractional particles owed from earlier steps
  bool emitting_ = true;
};

}  // namespace engine
