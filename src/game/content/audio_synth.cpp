#include "game/content/audio_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <utility>

namespace content {

namespace {

constexpr double kRate = kSynthRate;
// Noise textures have nothing worth keeping above 12 kHz: half the rate, half the cost.
constexpr int kAmbientSampleRate = kSynthRate / 2;
constexpr double kAmbientRate = kAmbientSampleRate;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

int samplesFor(double seconds, double rate) {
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

Buffer noiseBuffer(std::size_t n, std::uint32_t seed) {
  Noise noise(seed);
  Buffer b(n);
  for (float& s : b)
    s = noise.next();
  return b;
}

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
float lfo(std::size_t i, std::size_t n, int cycles, double phase) {
  return sine(static_cast<double>(cycles) * static_cast<double>(i) / static_cast<double>(n) +
              phase);
}

// Band-limited step correction for the saw and pulse oscillators.
float polyBlep(double t, double dt) {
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

void scaleToPeak(Buffer& b, float peak) {
  float max = 0.0f;
  for (float s : b)
    max = std::max(max, std::fabs(s));
  if (max <= 0.0f) return;
  float k = peak / max;
  for (float& s : b)
    s *= k;
}

void removeDc(Buffer& b) {
  double sum = 0.0;
  for (float s : b)
    sum += s;
  auto mean = static_cast<float>(sum / static_cast<double>(b.size()));
  for (float& s : b)
    s -= mean;
}

// A one-shot starts and ends at silence so it never clicks in or out, and peaks at `peak`.
Buffer finishOneShot(Buffer b, float peak) {
  const std::size_t in = std::min<std::size_t>(32, b.size());
  const std::size_t out = std::min<std::size_t>(240, b.size());
  for (std::size_t i = 0; i < in; ++i)
    b[i] *= static_cast<float>(i) / in;
  for (std::size_t i = 0; i < out; ++i)
    b[b.size() - 1 - i] *= static_cast<float>(i) / out;
  scaleToPeak(b, peak);
  return b;
}

double midiHz(int note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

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

template <Wave W>
void addToneOf(Buffer& b, double rate, bool wrap, double start, double seconds, double hz,
               const Tone& t) {
  const auto begin = static_cast<std::size_t>(samplesFor(start, rate));
  const int held = samplesFor(seconds, rate);
  const int total = held + samplesFor(t.release, rate);
  const int attack = std::max(1, samplesFor(t.attack, rate));
  const auto fall = static_cast<float>(std::exp(-1.0 / (t.decay * rate)));
  const float attackStep = 1.0f / attack;
  const float releaseStep = 1.0f / std::max(1, total - held);
  const double baseDt = hz / rate, invRate = 1.0 / rate, invSeconds = 1.0 / seconds;
  const bool modulated = t.droop > 0.0 || t.vibrato > 0.0;
  float rising = 0.0f, releasing = 1.0f;
  float decay = 1.0f;  // the part above the sustain level, after the attack
  double phase = 0.0, dt = baseDt;
  for (int j = 0; j < total; ++j) {
    std::size_t index = begin + static_cast<std::size_t>(j);
    if (index >= b.size()) {
      if (!wrap) break;
      index %= b.size();
    }
    float env;
    if (j < attack) {
      env = rising;
      rising += attackStep;
    } else {
      env = t.sustain + (1.0f - t.sustain) * decay;
      decay *= fall;
    }
    if (j >= held) {
      env *= releasing;
      releasing -= releaseStep;
    }
    if (modulated && j % 16 == 0) {  // a few kHz of control rate is plenty for a 5.5 Hz wobble
      double time = j * invRate;
      dt = baseDt * (1.0 - t.droop * std::min(1.0, time * invSeconds));
      if (time > t.vibratoDelay)  // vibrato fades in over 0.2 s
        dt *= 1.0 + t.vibrato * std::min(1.0, (time - t.vibratoDelay) * 5.0) * sine(5.5 * time);
    }
    b[index] += env * t.amp * oscillator<W>(phase, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
  }
}

// Adds a note of `seconds` (plus its release) at `start`. In a loop (`wrap`) whatever runs past
// the end continues at the start; in a one-shot it is cut.
void addTone(Buffer& b, double rate, bool wrap, double start, double seconds, double hz,
             const Tone& t) {
  switch (t.wave) {
    case Wave::Square:
      return addToneOf<Wave::Square>(b, rate, wrap, start, seconds, hz, t);
    case Wave::Pulse25:
      return addToneOf<Wave::Pulse25>(b, rate, wrap, start, seconds, hz, t);
    case Wave::Triangle:
      return addToneOf<Wave::Triangle>(b, rate, wrap, start, seconds, hz, t);
    case Wave::Saw:
      return addToneOf<Wave::Saw>(b, rate, wrap, start, seconds, hz, t);
  }
}

// ---------------------------------------------------------------------------------------------

// Four-stroke diesel at idle: one resonant burst per firing at 40 Hz, the four cylinders a
// little uneven (the lumpy 10 Hz beat), over a low body tone. 20 firings fill the loop exactly.
Buffer engineNote() {
  constexpr int kFirings = 20;
  const std::size_t n = samplesFor(0.5, kRate);
  const std::size_t period = n / kFirings;
  const float cylinders[4] = {1.0f, 0.78f, 0.92f, 0.7f};
  Buffer out(n, 0.0f);  // the firing pulses, then the note
  Noise noise(11);
  const float r1 = std::exp(-1.0f / (0.0035f * kRate));
  const float r2 = std::exp(-1.0f / (0.008f * kRate));
  const float r3 = std::exp(-1.0f / (0.0015f * kRate));
  for (int k = 0; k < kFirings; ++k) {
    float d1 = cylinders[k % 4], d2 = d1, d3 = d1;
    // Three periods per burst so its tail has died out (wrapping onto the loop's start).
    for (std::size_t j = 0; j < 3 * period; ++j) {
      double time = j / kRate;
      float v = 0.9f * d1 * sine(165.0 * time) + 0.6f * d2 * sine(82.0 * time) +
                0.35f * d3 * noise.next();
      out[(k * period + j) % n] += v;
      d1 *= r1;
      d2 *= r2;
      d3 *= r3;
    }
  }
  Svf warmth(kRate);
  renderLoop(out, kRate, [&](std::size_t i, bool refresh) {
    if (refresh) warmth.set(1500.0, 0.7);
    double time = i / kRate;
    float body = 0.35f * sine(40.0 * time) + 0.2f * sine(80.0 * time + 0.3) +
                 0.1f * sine(120.0 * time + 0.6);
    return warmth.process(out[i] + body).low;
  });
  removeDc(out);
  scaleToPeak(out, 0.75f);
  return out;
}

// Air horn: two saw-like reeds a minor third apart that scoop up to pitch, through a bell
// resonance; 0.6 s with a soft release.
Buffer hornBlast() {
  const std::size_t n = samplesFor(0.6, kRate);
  Buffer out(n);
  Svf tone(kRate), bell(kRate);
  tone.set(2500.0, 0.8);
  bell.set(1100.0, 2.0);
  Decay flat(0.025, kRate, 0.04f);
  double p1 = 0.0, p2 = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double time = i / kRate;
    double scoop = 1.0 - flat.next();
    double f1 = 247.0 * scoop, f2 = 294.0 * 1.002 * scoop;
    double env = std::min(1.0, time / 0.02);
    if (time > 0.46) env *= 0.5 * (1.0 + std::cos(kPi * std::min(1.0, (time - 0.46) / 0.13)));
    float reeds = oscillator<Wave::Saw>(p1, f1 / kRate) +
                  0.8f * oscillator<Wave::Saw>(p2, f2 / kRate) +
                  0.3f * oscillator<Wave::Square>(p1, f1 / kRate);
    p1 = fraction(p1 + f1 / kRate);
    p2 = fraction(p2 + f2 / kRate);
    float body = tone.process(reeds).low;
    out[i] = static_cast<float>(env) * (body + 0.5f * bell.process(body).band);
  }
  return finishOneShot(std::move(out), 0.8f);
}

// A short tick: a bright decaying ping with a touch of noise on the attack.
Buffer uiClick() {
  const std::size_t n = samplesFor(0.04, kRate);
  Buffer out(n);
  Noise noise(5);
  Decay ping(0.006, kRate), tick(0.0012, kRate);
  float last = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    float white = noise.next();
    float hiss = white - last;  // first difference: the top end only
    last = white;
    out[i] = 0.8f * ping.next() * sine(2200.0 * i / kRate) + 0.5f * tick.next() * hiss;
  }
  return finishOneShot(std::move(out), 0.6f);
}

// Gusts over a loop: a smooth periodic level between 0 and 1.
float gust(std::size_t i, std::size_t n, int slow, int fast, double phase) {
  return 0.5f + 0.5f * (0.7f * lfo(i, n, slow, phase) + 0.3f * lfo(i, n, fast, phase + 0.4));
}

// Desert: a low, soft wind whose band drifts, with a thin whistle on some gusts.
Buffer desertWind() {
  const std::size_t n = samplesFor(8.0, kAmbientRate);
  Buffer out = noiseBuffer(n, 101);  // white noise, filtered in place
  Svf body(kAmbientRate), whistle(kAmbientRate);
  OnePole rumble(120.0, kAmbientRate);
  float level = 0.0f, whistling = 0.0f;
  renderLoop(out, kAmbientRate, [&](std::size_t i, bool refresh) {
    if (refresh) {
      float drift = 0.6f * lfo(i, n, 1, 0.1) + 0.3f * lfo(i, n, 3, 0.7) + 0.1f * lfo(i, n, 7, 0.2);
      body.set(420.0 * std::pow(2.0, 0.6 * drift), 1.2);
      whistle.set(1650.0 * std::pow(2.0, 0.15 * lfo(i, n, 3, 0.5)), 25.0);
      level = 0.55f + 0.45f * gust(i, n, 2, 5, 0.0);
      float w = std::max(0.0f, lfo(i, n, 2, 0.3));
      whistling = 0.5f * w * w;
    }
    float x = out[i];
    return level * body.process(x).band + whistling * whistle.process(x).band +
           0.4f * rumble.process(x);
  });
  scaleToPeak(out, 0.6f);
  return out;
}

// City: traffic rumble, mains hum, cars passing by and a distant horn.
Buffer cityHum() {
  const std::size_t n = samplesFor(8.0, kAmbientRate);
  Buffer out = noiseBuffer(n, 202);  // white noise, filtered in place
  Svf rumble(kAmbientRate), traffic(kAmbientRate), air(kAmbientRate);
  // Mains hum: 50 Hz and two harmonics, one 20 ms period tabulated (the loop holds 400).
  const std::size_t humPeriod = samplesFor(1.0 / 50.0, kAmbientRate);
  Buffer hum(humPeriod);
  for (std::size_t i = 0; i < humPeriod; ++i) {
    double u = static_cast<double>(i) / humPeriod;
    hum[i] = 0.03f * sine(u) + 0.02f * sine(2.0 * u) + 0.01f * sine(3.0 * u);
  }
  // Three cars pass: a raised-cosine swell around each centre (in loop fractions).
  const double cars[3][2] = {{0.15, 0.10}, {0.55, 0.14}, {0.8, 0.08}};
  float swell = 0.0f, rumbling = 0.0f;
  renderLoop(out, kAmbientRate, [&](std::size_t i, bool refresh) {
    if (refresh) {
      double u = static_cast<double>(i) / n;
      swell = 0.0f;
      for (const auto& car : cars) {
        double d = std::fabs(u - car[0]);
        d = std::min(d, 1.0 - d);  // wrapped distance: swells cross the seam smoothly
        if (d < car[1]) swell += static_cast<float>(0.5 + 0.5 * std::cos(kPi * d / car[1]));
      }
      rumbling = 1.4f * (0.8f + 0.2f * lfo(i, n, 1, 0.0));
      rumble.set(90.0, 0.7);
      traffic.set(320.0 + 200.0 * swell, 0.8);
      air.set(3500.0, 0.7);
    }
    float x = out[i];
    return rumbling * rumble.process(x).low + (0.15f + 0.6f * swell) * traffic.process(x).band +
           0.04f * air.process(x).high + hum[i % humPeriod];  // humPeriod divides n
  });
  Tone beep{Wave::Square, 0.03f, 0.01, 0.2, 0.8f, 0.04};
  addTone(out, kAmbientRate, true, 5.1, 0.18, 415.0, beep);
  addTone(out, kAmbientRate, true, 5.1, 0.18, 523.0, beep);
  scaleToPeak(out, 0.55f);
  return out;
}

// Snow: hissing drift and a howling resonance that rises with the gusts.
Buffer snowWind() {
  const std::size_t n = samplesFor(8.0, kAmbientRate);
  Buffer out = noiseBuffer(n, 303);  // white noise, filtered in place
  Svf hiss(kAmbientRate), howl(kAmbientRate);
  OnePole low(200.0, kAmbientRate);
  float g = 0.0f;
  renderLoop(out, kAmbientRate, [&](std::size_t i, bool refresh) {
    if (refresh) {
      g = gust(i, n, 3, 7, 0.25);
      hiss.set(2800.0 * std::pow(2.0, 0.5 * lfo(i, n, 2, 0.6)), 0.9);
      howl.set(480.0 * std::pow(2.0, 0.35 * lfo(i, n, 2, 0.1) + 0.15 * lfo(i, n, 5, 0.9) + 0.3 * g),
               12.0);
    }
    float x = out[i];
    return (0.25f + 0.75f * g) * 0.5f * hiss.process(x).band + 1.6f * g * g * howl.process(x).band +
           0.3f * low.process(x);
  });
  scaleToPeak(out, 0.6f);
  return out;
}

// One bird call: a run of rising chirps, or a two-note whistle.
void addBirdCall(Buffer& b, double start, bool chirps, float amp, Noise& noise) {
  const std::size_t n = b.size();
  auto place = [&](double at, double seconds, double from, double to, double vibrato) {
    const int count = samplesFor(seconds, kAmbientRate);
    const auto begin = static_cast<std::size_t>(samplesFor(at, kAmbientRate));
    double phase = 0.0;
    for (int j = 0; j < count; ++j) {
      double u = static_cast<double>(j) / count;
      double f = from + (to - from) * u;
      if (vibrato > 0.0) f *= 1.0 + vibrato * sine(28.0 * j / kAmbientRate);
      float env = sine(0.5 * u);  // half a sine: rises and falls to zero
      b[(begin + j) % n] += amp * env * env * sine(phase);
      phase += f / kAmbientRate;
    }
  };
  if (chirps) {
    int count = 3 + static_cast<int>(noise.unit() * 3.0f);
    double base = 3000.0 + 800.0 * noise.unit();
    for (int k = 0; k < count; ++k)
      place(start + k * 0.1, 0.06, base, base * 1.35, 0.0);
  } else {
    place(start, 0.16, 1450.0, 1400.0, 0.01);
    place(start + 0.22, 0.2, 1150.0, 1100.0, 0.01);
  }
}

// Forest and hills: rustling leaves in a light breeze, birds calling now and then.
Buffer forestBirds() {
  const std::size_t n = samplesFor(8.0, kAmbientRate);
  Buffer out = noiseBuffer(n, 404);  // white noise, filtered in place
  Buffer flutter = noiseBuffer(n, 405);
  Svf leaves(kAmbientRate), breeze(kAmbientRate);
  OnePole rustle(6.0, kAmbientRate);
  float breath = 0.0f;
  renderLoop(out, kAmbientRate, [&](std::size_t i, bool refresh) {
    if (refresh) {
      leaves.set(3500.0, 0.6);
      breeze.set(300.0, 0.7);
      breath = 0.6f + 0.4f * gust(i, n, 1, 3, 0.3);
    }
    float x = out[i];
    float r = std::min(1.0f, 40.0f * std::fabs(rustle.process(flutter[i])));
    return (0.05f + 0.35f * r) * breath * leaves.process(x).band + 0.5f * breeze.process(x).low;
  });
  Noise calls(406);
  for (int k = 0; k < 7; ++k) {
    double at = (k + 0.2 + 0.6 * calls.unit()) * (8.0 / 7.0);
    addBirdCall(out, at, k % 3 != 1, 0.12f + 0.1f * calls.unit(), calls);
  }
  scaleToPeak(out, 0.55f);
  return out;
}

// Falling water: a dense roar with a low rumble and a slow, bubbling unevenness.
Buffer waterfallRoar() {
  const std::size_t n = samplesFor(4.0, kAmbientRate);
  Buffer out = noiseBuffer(n, 505);  // white noise, filtered in place
  Buffer wobble = noiseBuffer(n, 506);
  Svf hiss(kAmbientRate), mid(kAmbientRate), rumble(kAmbientRate);
  OnePole bubbles(8.0, kAmbientRate);
  renderLoop(out, kAmbientRate, [&](std::size_t i, bool refresh) {
    if (refresh) {
      hiss.set(2500.0, 0.7);
      mid.set(600.0, 0.7);
      rumble.set(120.0, 0.7);
    }
    float x = out[i];
    float level = 1.0f + 8.0f * bubbles.process(wobble[i]);
    return level * (0.6f * hiss.process(x).low + 0.7f * mid.process(x).band) +
           1.2f * rumble.process(x).low;
  });
  scaleToPeak(out, 0.6f);
  return out;
}

// Drum voices for the music loop.
// Adds `sound` at `start` seconds; in a loop (`wrap`) its end continues at the start.
void mixAt(Buffer& b, double rate, bool wrap, double start, const Buffer& sound) {
  std::size_t index = static_cast<std::size_t>(samplesFor(start, rate)) % b.size();
  for (float s : sound) {
    b[index] += s;
    if (++index == b.size()) {
      if (!wrap) return;
      index = 0;
    }
  }
}

// Drum hits, each rendered once and mixed in wherever it plays, as a drum machine would.
Buffer kickHit() {
  Buffer hit(samplesFor(0.25, kRate));
  Decay level(0.12, kRate), drop(0.03, kRate);
  double phase = 0.0;
  for (float& s : hit) {
    s = 0.5f * level.next() * sine(phase);
    phase += (50.0 + 100.0 * drop.next()) / kRate;
  }
  return hit;
}

// Bright noise with an optional drum-head tone: hats, snares, cymbals.
Buffer noiseHit(double seconds, double tau, float amp, double toneHz, std::uint32_t seed) {
  Buffer hit(samplesFor(seconds, kRate));
  Noise noise(seed);
  Decay env(tau, kRate);
  float last = 0.0f;
  for (std::size_t j = 0; j < hit.size(); ++j) {
    float white = noise.next();
    float bright = white - last;
    last = white;
    float body = toneHz > 0.0 ? 0.6f * sine(toneHz * j / kRate) : 0.0f;
    hit[j] = amp * env.next() * (0.5f * bright + body);
  }
  return hit;
}

// A song repeats its notes exactly: each distinct one is rendered once and mixed in as a copy.
class NoteCache {
 public:
  explicit NoteCache(double rate) : rate_(rate) {}
  void add(Buffer& b, bool wrap, double start, double seconds, double hz, const Tone& tone) {
    const Buffer* note = nullptr;
    for (const Entry& e : entries_)
      if (e.hz == hz && e.seconds == seconds && e.tone == &tone) note = &e.samples;
    if (note == nullptr) {
      Buffer samples(samplesFor(seconds + tone.release, rate_) + 1, 0.0f);
      addTone(samples, rate_, false, 0.0, seconds, hz, tone);
      entries_.push_back({hz, seconds, &tone, std::move(samples)});
      note = &entries_.back().samples;
    }
    mixAt(b, rate_, wrap, start, *note);
  }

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
void echoLoop(Buffer& b, std::size_t delay, float feedback) {
  const std::size_t n = b.size();
  Buffer line(delay, 0.0f);  // the last `delay` outputs
  std::size_t at = 0;
  auto step = [&](float dry) {
    float wet = dry + feedback * line[at];
    line[at] = wet;
    if (++at == delay) at = 0;
    return wet;
  };
  const std::size_t warm = std::min(n, 8 * delay);  // 0.28^8: the rest is far below hearing
  for (std::size_t i = n - warm; i < n; ++i)
    step(b[i]);
  for (float& s : b)
    s = step(s);
}

// The menu song: 8 bars at 150 BPM in C, C G Am F then C G F G, with the melody answering
// itself the second time round.
namespace song {
constexpr double kBeat = 60.0 / 150.0;
constexpr double kEighth = kBeat / 2.0, kSixteenth = kBeat / 4.0, kBar = 4.0 * kBeat;
constexpr int kBars = 8;
constexpr int kRoots[kBars] = {48, 43, 45, 41, 48, 43, 41, 43};  // bass octave
constexpr int kChords[kBars][4] = {{60, 64, 67, 72}, {55, 59, 62, 67}, {57, 60, 64, 69},
                                   {53, 57, 60, 65}, {60, 64, 67, 72}, {55, 59, 62, 67},
                                   {53, 57, 60, 65}, {55, 59, 62, 67}};
constexpr int kArpeggio[16] = {0, 1, 2, 3, 2, 1, 0, 1, 0, 1, 2, 3, 2, 1, 2, 1};
// The lead in eighths: a MIDI note, kHold to extend the previous one, kRest for silence.
constexpr int kHold = -1, kRest = 0;
constexpr int kMelody[kBars][8] = {
    {76, kHold, 79, kHold, 84, kHold, 79, 76}, {74, kHold, 71, 74, 79, kHold, kHold, kRest},
    {72, kHold, 76, kHold, 81, kHold, 79, 76}, {77, kHold, 76, 74, 72, kHold, kHold, kRest},
    {76, 79, 84, 79, 76, 79, 84, 86},          {83, kHold, 79, kHold, 74, kHold, 79, 83},
    {81, kHold, 77, kHold, 72, 77, 81, 84},    {83, kHold, kHold, 86, kHold, kHold, 79, kHold}};

std::size_t length() {
  return samplesFor(kBars * kBar, kRate);
}

// Pulse lead with a dotted-eighth echo.
Buffer lead() {
  const Tone tone{Wave::Pulse25, 0.16f, 0.005, 0.3, 0.6f, 0.04, 0.006};
  Buffer out(length(), 0.0f);
  NoteCache notes(kRate);
  for (int bar = 0; bar < kBars; ++bar) {
    for (int e = 0; e < 8; ++e) {
      int note = kMelody[bar][e];
      if (note <= 0) continue;
      int held = 1;
      while (e + held < 8 && kMelody[bar][e + held] == kHold)
        ++held;
      notes.add(out, true, bar * kBar + e * kEighth, held * kEighth * 0.9, midiHz(note), tone);
    }
  }
  echoLoop(out, static_cast<std::size_t>(samplesFor(3 * kSixteenth, kRate)), 0.28f);
  return out;
}

// Triangle bass, square arpeggios and drums.
Buffer backing() {
  const Tone bass{Wave::Triangle, 0.38f, 0.003, 0.15, 0.6f, 0.02};
  const Tone arp{Wave::Square, 0.07f, 0.002, 0.05, 0.25f, 0.015};
  Buffer out(length(), 0.0f);
  NoteCache notes(kRate);
  const Buffer kick = kickHit();
  const Buffer hat = noiseHit(0.05, 0.012, 0.12f, 0.0, 606);
  const Buffer snare = noiseHit(0.18, 0.05, 0.3f, 190.0, 607);
  const Buffer roll = noiseHit(0.1, 0.03, 0.2f, 190.0, 608);
  for (int bar = 0; bar < kBars; ++bar) {
    double t0 = bar * kBar;
    for (int e = 0; e < 8; ++e) {
      int note = kRoots[bar] + (e % 4 == 2 ? 12 : 0);
      notes.add(out, true, t0 + e * kEighth, kEighth * 0.8, midiHz(note), bass);
    }
    for (int s = 0; s < 16; ++s)
      notes.add(out, true, t0 + s * kSixteenth, kSixteenth * 0.6,
                midiHz(kChords[bar][kArpeggio[s]]), arp);
    mixAt(out, kRate, true, t0, kick);
    mixAt(out, kRate, true, t0 + 2 * kBeat, kick);
    if (bar % 4 == 3) mixAt(out, kRate, true, t0 + 2.5 * kBeat, kick);
    for (int s = 0; s < 16; s += 2)
      mixAt(out, kRate, true, t0 + s * kSixteenth, hat);
    mixAt(out, kRate, true, t0 + kBeat, snare);
    mixAt(out, kRate, true, t0 + 3 * kBeat, snare);
    if (bar == kBars - 1)
      for (int s = 13; s < 16; ++s)
        mixAt(out, kRate, true, t0 + s * kSixteenth, roll);
  }
  return out;
}
}  // namespace song

Buffer menuMusic() {
  // The lead is the longer half to render; it is made alongside the backing.
  std::future<Buffer> lead = std::async(song::lead);
  Buffer mix = song::backing();
  const Buffer melody = lead.get();
  OnePole soften(7000.0, kRate);
  renderLoop(mix, kRate, [&](std::size_t i, bool) { return soften.process(mix[i] + melody[i]); });
  removeDc(mix);
  scaleToPeak(mix, 0.8f);
  return mix;
}

Buffer coinJingle() {
  Buffer out(samplesFor(0.45, kRate), 0.0f);
  const Tone blip{Wave::Square, 0.3f, 0.002, 0.12, 0.0f, 0.02};
  addTone(out, kRate, false, 0.0, 0.07, midiHz(83), blip);   // B5
  addTone(out, kRate, false, 0.07, 0.33, midiHz(88), blip);  // E6
  return finishOneShot(std::move(out), 0.7f);
}

// A till's "ka-ching": the drawer's knock, then a bright two-note bell over falling coins.
Buffer purchaseChime() {
  Buffer out(samplesFor(0.9, kRate), 0.0f);
  const Tone bell{Wave::Triangle, 0.3f, 0.002, 0.1, 0.5f, 0.4, 0.004, 0.3};
  const Tone blip{Wave::Square, 0.12f, 0.002, 0.05, 0.0f, 0.02};
  mixAt(out, kRate, false, 0.0, noiseHit(0.08, 0.02, 0.35f, 0.0, 911));
  addTone(out, kRate, false, 0.06, 0.5, midiHz(91), bell);  // G6
  addTone(out, kRate, false, 0.06, 0.5, midiHz(96), bell);  // C7
  for (int k = 0; k < 5; ++k)
    addTone(out, kRate, false, 0.2 + 0.06 * k, 0.05, midiHz(k % 2 == 0 ? 88 : 86), blip);
  return finishOneShot(std::move(out), 0.75f);
}

// Rising arpeggio into a held major chord, with a cymbal and a sparkle on top.
Buffer winJingle() {
  Buffer out(samplesFor(2.2, kRate), 0.0f);
  const Tone step{Wave::Pulse25, 0.25f, 0.003, 0.2, 0.6f, 0.03};
  const Tone held{Wave::Pulse25, 0.22f, 0.005, 0.6, 0.5f, 0.35, 0.008, 0.25};
  const Tone pad{Wave::Square, 0.1f, 0.01, 0.6, 0.5f, 0.35};
  const Tone bass{Wave::Triangle, 0.35f, 0.005, 0.5, 0.6f, 0.35};
  const Tone sparkle{Wave::Square, 0.06f, 0.001, 0.05, 0.0f, 0.02};
  const int run[4] = {72, 76, 79, 84};
  for (int k = 0; k < 4; ++k)
    addTone(out, kRate, false, 0.11 * k, 0.1, midiHz(run[k]), step);
  addTone(out, kRate, false, 0.44, 1.35, midiHz(84), held);
  addTone(out, kRate, false, 0.44, 1.35, midiHz(79), pad);
  addTone(out, kRate, false, 0.44, 1.35, midiHz(76), pad);
  addTone(out, kRate, false, 0.44, 1.35, midiHz(48), bass);
  for (int k = 0; k < 6; ++k)
    addTone(out, kRate, false, 0.5 + 0.07 * k, 0.04, midiHz(k % 2 == 0 ? 100 : 103), sparkle);
  mixAt(out, kRate, false, 0.44, noiseHit(0.9, 0.25, 0.25f, 0.0, 707));
  mixAt(out, kRate, false, 0.44, kickHit());
  return finishOneShot(std::move(out), 0.8f);
}

// "Wah wah wah waah": three falling steps and a long drooping, wobbling last note.
Buffer failSting() {
  Buffer notes(samplesFor(1.6, kRate), 0.0f);
  const Tone step{Wave::Saw, 0.3f, 0.01, 0.2, 0.7f, 0.04};
  const Tone last{Wave::Saw, 0.3f, 0.01, 0.5, 0.7f, 0.12, 0.025, 0.1, 0.06};
  const Tone bass{Wave::Triangle, 0.3f, 0.01, 0.3, 0.6f, 0.1};
  const int steps[3] = {67, 66, 65};  // G4 F#4 F4
  for (int k = 0; k < 3; ++k) {
    addTone(notes, kRate, false, 0.26 * k, 0.22, midiHz(steps[k]), step);
    addTone(notes, kRate, false, 0.26 * k, 0.22, midiHz(steps[k] - 24), bass);
  }
  addTone(notes, kRate, false, 0.78, 0.65, midiHz(64), last);
  addTone(notes, kRate, false, 0.78, 0.65, midiHz(40), bass);
  Svf muted(kRate);
  muted.set(1800.0, 0.9);
  Buffer out(notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i)
    out[i] = muted.process(notes[i]).low;
  return finishOneShot(std::move(out), 0.8f);
}

}  // namespace

namespace {

struct Recipe {
  const char* name;
  bool loop;
  int sampleRate;
  double seconds;  // the length its maker gives it
  Buffer (*make)();
};

constexpr Recipe kRecipes[] = {
    {"engine", true, kSynthRate, 0.5, engineNote},
    {"horn", false, kSynthRate, 0.6, hornBlast},
    {"click", false, kSynthRate, 0.04, uiClick},
    {"ambient_1", true, kAmbientSampleRate, 8.0, desertWind},
    {"ambient_2", true, kAmbientSampleRate, 8.0, cityHum},
    {"ambient_3", true, kAmbientSampleRate, 8.0, snowWind},
    {"ambient_4", true, kAmbientSampleRate, 8.0, forestBirds},
    {"waterfall", true, kAmbientSampleRate, 4.0, waterfallRoar},
    {"menu_music", true, kSynthRate, song::kBars* song::kBar, menuMusic},
    {"coin", false, kSynthRate, 0.45, coinJingle},
    {"purchase", false, kSynthRate, 0.9, purchaseChime},
    {"win", false, kSynthRate, 2.2, winJingle},
    {"fail", false, kSynthRate, 1.6, failSting},
};

}  // namespace

std::vector<SynthClip> synthesizeStandardClips() {
  // Every clip has its own seeds and state, so they are made side by side and start-up waits
  // for the slowest one (the music) rather than for all of them. Where no thread can be
  // started, std::async runs the job on this thread when it is collected.
  std::vector<std::future<Buffer>> jobs;
  for (const Recipe& recipe : kRecipes)
    jobs.push_back(std::async(recipe.make));
  std::vector<SynthClip> clips;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const Recipe& r = kRecipes[i];
    clips.push_back({r.name, r.loop, r.sampleRate, jobs[i].get(), 0});
    clips.back().frames = clips.back().samples.size();
  }
  return clips;
}

std::vector<SynthClip> standardClipLengths() {
  std::vector<SynthClip> clips;
  for (const Recipe& r : kRecipes)
    clips.push_back({r.name,
                     r.loop,
                     r.sampleRate,
                     {},
                     static_cast<std::size_t>(samplesFor(r.seconds, r.sampleRate))});
  return clips;
}

}  // namespace content
