/*
 * Builds and mixes mono sample buffers for synthesised sounds: noise, pitched tones with an
 * envelope, level clean-up and a looping echo. A tone reaches a mix either straight through
 * addTone or through NoteCache, which renders it once into its own buffer and lets mixAt add
 * copies of it. Both paths add to what the buffer already holds, and with wrap set they carry a
 * tail past the end round to the start, so a loop joins up with itself.
 */
#include "detail/synth_dsp.h"

#include <utility>

namespace content::synth {

Buffer noiseBuffer(std::size_t n, std::uint32_t seed) {
  Noise noise(seed);
  Buffer b(n);
  for (float& s : b)
    s = noise.next();
  return b;
}

// Works both ways: a peak of 0.5 with a target of 0.8 multiplies each sample by 1.6, while a
// louder buffer is turned down. Silence returns early, which avoids dividing by zero.
void scaleToPeak(Buffer& b, float peak) {
  float max = 0.0f;
  for (float s : b)
    max = std::max(max, std::fabs(s));
  if (max <= 0.0f) return;
  float k = peak / max;
  for (float& s : b)
    s *= k;
}

// The sum is kept in double because a float total would lose small samples over a long buffer.
void removeDc(Buffer& b) {
  double sum = 0.0;
  for (float s : b)
    sum += s;
  auto mean = static_cast<float>(sum / static_cast<double>(b.size()));
  for (float& s : b)
    s -= mean;
}

// Both ends are faded to exactly zero so that playback neither starts nor stops with a click. In a
// very short buffer the fades shrink to its length and overlap. Scaling comes last, so the peak is
// measured after the fades.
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

// Note 69 gives 440 Hz and each 12 notes double it: 81 gives 880, 57 gives 220.
double midiHz(int note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

namespace {

template <Wave W>
void addToneOf(Buffer& b, double rate, bool wrap, double start, double seconds, double hz,
               const Tone& t) {
  const auto begin = static_cast<std::size_t>(samplesFor(start, rate));
  const int held = samplesFor(seconds, rate);
  const int total = held + samplesFor(t.release, rate);
  const int attack = std::max(1, samplesFor(t.attack, rate));
  // Per-sample factor that brings the decaying part to 1/e after t.decay seconds. With sustain
  // 0.5, the level has then fallen from 1 to about 0.68.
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
    // Droop lowers the pitch linearly, reaching its full depth after `seconds` and holding it
    // through the release.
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

}  // namespace

// Picks the waveform once per tone, so the sample loop is compiled separately for each wave and
// has no branch on it.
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

// Notes match on exact hz and seconds and on the address of the tone, not its contents. A Tone
// passed here must therefore stay alive and unchanged for as long as the cache is used.
void NoteCache::add(Buffer& b, bool wrap, double start, double seconds, double hz,
                    const Tone& tone) {
  const Buffer* note = nullptr;
  for (const Entry& e : entries_)
    if (e.hz == hz && e.seconds == seconds && e.tone == &tone) note = &e.samples;
  if (note == nullptr) {
    // The spare sample leaves room for addToneOf converting the held and release times separately.
    Buffer samples(samplesFor(seconds + tone.release, rate_) + 1, 0.0f);
    addTone(samples, rate_, false, 0.0, seconds, hz, tone);
    entries_.push_back({hz, seconds, &tone, std::move(samples)});
    note = &entries_.back().samples;
  }
  mixAt(b, rate_, wrap, start, *note);
}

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
  // Runs the end of the loop through the delay line without writing it back, so the first samples
  // already carry the echoes of the last ones and the repeat has no seam.
  const std::size_t warm = std::min(n, 8 * delay);  // 0.28^8: the rest is far below hearing
  for (std::size_t i = n - warm; i < n; ++i)
    step(b[i]);
  for (float& s : b)
    s = step(s);
}

}  // namespace content::synth
