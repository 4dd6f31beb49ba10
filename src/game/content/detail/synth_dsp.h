// The sound toolkit the game's clips are made with (audio_synth.cpp holds the recipes): noise,
// oscillators, filters, envelopes, notes and mixing, private to content. What runs once per
// sample is inline here, so the recipes' inner loops stay as fast as if it were written in them;
// what runs once per note or clip is in synth_dsp.cpp. Everything is deterministic: the same
// clip on every run and platform.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace content::synth {

constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

inline int samplesFor(double seconds, double rate) {
  return static_cast<int>(std::lround(seconds * rate));
}

// xorshift32: the same noise on every platform, unlike the standard distributions.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 1) {}
  // Uniform in [-1, 1).
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }
  float unit() { return 0.5f * (next() + 1.0f); }

 private:
  std::uint32_t state_;
};

// n samples of Noise(seed).
Buffer noiseBuffer(std::size_t n, std::uint32_t seed);

// The fractional part; std::floor is a library call on the baseline x86-64 target.
[[gnu::always_inline]] inline double fraction(double x) {
  double f = x - static_cast<double>(static_cast<std::int64_t>(x));
  return f < 0.0 ? f + 1.0 : f;
}

// Sine of a phase given in cycles; a refined parabola, within 0.1 % and much cheaper than sin.
[[gnu::always_inline]] inline float sine(double cycles) {
  double x = fraction(cycles);
  auto w = static_cast<float>(x < 0.5 ? 2.0 * x : 2.0 * x - 2.0);  // [-1, 1): one period
  float y = 4.0f * w * (1.0f - std::fabs(w));
  return 0.225f * (y * std::fabs(y) - y) + y;
}

// A slow modulator with a whole number of cycles over a loop of n samples, so it is periodic.
inline float lfo(std::size_t i, std::size_t n, int cycles, double phase) {
  return sine(static_cast<double>(cycles) * static_cast<double>(i) / static_cast<double>(n) +
              phase);
}

// Band-limited step correction for the saw and pulse oscillators.
inline float polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0f;
}

enum class Wave { Square, Pulse25, Triangle, Saw };

// One sample of a waveform at `phase` (cycles, [0, 1)) advancing `dt` cycles per sample.
template <Wave W>
float oscillator(double phase, double dt) {
  if constexpr (W == Wave::Saw) {
    return static_cast<float>(2.0 * phase - 1.0) - polyBlep(phase, dt);
  } else if constexpr (W == Wave::Triangle) {
    return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
  } else {
    constexpr double kDuty = W == Wave::Square ? 0.5 : 0.25;
    float v = phase < kDuty ? 1.0f : -1.0f;
    double fall = phase - kDuty;
    if (fall < 0.0) fall += 1.0;
    return v + polyBlep(phase, dt) - polyBlep(fall, dt);
  }
}

// Topology-preserving state-variable filter: stays stable while its frequency moves.
class Svf {
 public:
  struct Out {
    float low, band, high;
  };
  explicit Svf(double rate) : rate_(rate) {}
  void set(double hz, double q) {
    hz = std::clamp(hz, 10.0, 0.45 * rate_);
    g_ = static_cast<float>(std::tan(kPi * hz / rate_));
    k_ = static_cast<float>(1.0 / q);
    a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
  }
  Out process(float v0) {
    float v3 = v0 - ic2_;
    float v1 = a1_ * ic1_ + a2_ * v3;
    float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    return {v2, v1, v0 - k_ * v1 - v2};
  }

 private:
  double rate_;
  float g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
  float ic1_ = 0, ic2_ = 0;
};

struct OnePole {
  float a = 1.0f;
  float y = 0.0f;
  OnePole(double hz, double rate) : a(static_cast<float>(1.0 - std::exp(-2.0 * kPi * hz / rate))) {}
  float process(float x) { return y += a * (x - y); }
};

// Exponential decay with time constant tau, one sample at a time.
struct Decay {
  float value;
  float factor;
  Decay(double tau, double rate, float start = 1.0f)
      : value(start), factor(static_cast<float>(std::exp(-1.0 / (tau * rate)))) {}
  float next() {
    float v = value;
    value *= factor;
    return v;
  }
};

// Runs `step(i, refresh)` over a loop, first over its last quarter second to warm the filters
// up (their memory is far shorter), so the real pass starts in the state the loop ends in and the
// seam is continuous. The real pass stores each result in b[i] (step may read b[i] first: it is
// still the input). Slow modulators and filter coefficients are worked out from the index alone
// when `refresh` is set: every 128 samples (~5 ms at 24 kHz; the sweeps take seconds) and on
// the first sample of each pass.
template <class Step>
void renderLoop(Buffer& b, double rate, Step&& step) {
  const std::size_t n = b.size();
  const auto warmUp = static_cast<std::size_t>(rate / 4);
  std::size_t warm = n > warmUp ? n - warmUp : 0;
  constexpr std::size_t kRefresh = 128;
  warm -= warm % kRefresh;
  for (std::size_t i = warm; i < n; ++i)
    step(i, i == warm || i % kRefresh == 0);
  for (std::size_t i = 0; i < n; ++i)
    b[i] = step(i, i % kRefresh == 0);
}

// Scales the clip so its loudest sample is `peak`; silence stays silent.
void scaleToPeak(Buffer& b, float peak);
// Takes away the mean, so a loop has no offset.
void removeDc(Buffer& b);
// A one-shot starts and ends at silence so it never clicks in or out, and peaks at `peak`.
Buffer finishOneShot(Buffer b, float peak);
// The frequency of a MIDI note number (69: A at 440 Hz).
double midiHz(int note);

// A synthesized note: envelope, optional vibrato and pitch droop.
struct Tone {
  Wave wave = Wave::Square;
  float amp = 0.2f;
  double attack = 0.004;
  double decay = 0.25;  // time constant towards the sustain level
  float sustain = 0.5f;
  double release = 0.03;
  double vibrato = 0.0;  // depth as a fraction of the frequency
  double vibratoDelay = 0.12;
  double droop = 0.0;  // fraction of the pitch lost by the end of the note
};

// Adds a note of `seconds` (plus its release) at `start`. In a loop (`wrap`) whatever runs past
// the end continues at the start; in a one-shot it is cut.
void addTone(Buffer& b, double rate, bool wrap, double start, double seconds, double hz,
             const Tone& t);

// Adds `sound` at `start` seconds; in a loop (`wrap`) its end continues at the start.
void mixAt(Buffer& b, double rate, bool wrap, double start, const Buffer& sound);

// A song repeats its notes exactly: each distinct one is rendered once and mixed in as a copy.
class NoteCache {
 public:
  explicit NoteCache(double rate) : rate_(rate) {}
  void add(Buffer& b, bool wrap, double start, double seconds, double hz, const Tone& tone);

 private:
  struct Entry {
    double hz;
    double seconds;
    const Tone* tone;
    Buffer samples;
  };
  double rate_;
  std::vector<Entry> entries_;
};

// Feedback echo over a loop, in place. The delay line is first run over the loop's last few
// echoes (each one `feedback` quieter), so the echoes of the end carry on across the seam.
void echoLoop(Buffer& b, std::size_t delay, float feedback);

}  // namespace content::synth
