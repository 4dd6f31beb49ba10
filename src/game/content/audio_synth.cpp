#include "game/content/audio_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <utility>

#include "detail/synth_dsp.h"

// The recipes: each clip made from the sound toolkit in detail/synth_dsp.h.
namespace content {

namespace {

using namespace synth;

constexpr double kRate = kSynthRate;
// Noise textures have nothing worth keeping above 12 kHz: half the rate, half the cost.
constexpr int kAmbientSampleRate = kSynthRate / 2;
constexpr double kAmbientRate = kAmbientSampleRate;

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
