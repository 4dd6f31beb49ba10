#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {

constexpr double kRampSeconds = 0.005;   // volume changes, stops, mute, pause: no clicks
constexpr double kGlideSeconds = 0.040;  // pitch time constant
constexpr float kLimiterKnee = 0.8f;     // the mix is untouched below this level

float sanitized(float value, float lo, float hi, float fallback) {
  return std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
}

// Linear below the knee, then bends smoothly (matching slope) towards 1 without reaching it.
float softLimit(float x) {
  float a = std::fabs(x);
  if (a <= kLimiterKnee) return x;
  float over = (a - kLimiterKnee) / (1.0f - kLimiterKnee);
  return std::copysign(kLimiterKnee + (1.0f - kLimiterKnee) * over / (1.0f + over), x);
}

// A gain that moves linearly to its target over a fixed number of frames and lands exactly.
struct Ramp {
  float value = 0.0f;
  float target = 0.0f;
  float step = 0.0f;
  int remaining = 0;

  void jump(float v) {
    value = target = v;
    remaining = 0;
  }
  void moveTo(float t, int frames) {
    target = t;
    remaining = frames;
    step = (t - value) / static_cast<float>(frames);
  }
  float next() {
    if (remaining > 0) {
      value += step;
      if (--remaining == 0) value = target;
    }
    return value;
  }
  bool restingAt(float v) const { return remaining == 0 && value == v; }
  // Where `frames` calls of next() would leave it.
  void skip(std::size_t frames) {
    if (remaining == 0) return;
    if (frames >= static_cast<std::size_t>(remaining)) {
      jump(target);
      return;
    }
    value += step * static_cast<float>(frames);
    remaining -= static_cast<int>(frames);
  }
};

std::uint64_t packId(int slot, std::uint32_t generation) {
  return (static_cast<std::uint64_t>(generation) << 32) | static_cast<std::uint32_t>(slot);
}

}  // namespace

enum class AudioMixer::CommandKind : std::uint8_t { Play, Stop, Volume, Pitch, Listener, Pause };

struct AudioMixer::Command {
  using Kind = CommandKind;
  Kind kind = Kind::Stop;
  int slot = 0;
  std::uint32_t generation = 0;
  const AudioClip* clip = nullptr;
  float value = 0.0f;  // volume, pitch, listener volume, or 1 for pause
  VoiceParams params;
};

struct AudioMixer::Shared {
  // Single producer (control side), single consumer (render side).
  Command commands[kQueueCapacity];
  std::atomic<std::uint32_t> head{0};  // written by the producer
  std::atomic<std::uint32_t> tail{0};  // written by the consumer
  // Generation of the last voice that finished in each slot, written by the render side.
  std::atomic<std::uint32_t> ended[kMaxVoices] = {};

  bool push(const Command& c) {
    std::uint32_t h = head.load(std::memory_order_relaxed);
    if (h - tail.load(std::memory_order_acquire) == kQueueCapacity) return false;
    commands[h % kQueueCapacity] = c;
    head.store(h + 1, std::memory_order_release);
    return true;
  }
  bool pop(Command& c) {
    std::uint32_t t = tail.load(std::memory_order_relaxed);
    if (t == head.load(std::memory_order_acquire)) return false;
    c = commands[t % kQueueCapacity];
    tail.store(t + 1, std::memory_order_release);
    return true;
  }
};

struct AudioMixer::RenderState {
  struct Voice {
    const AudioClip* clip = nullptr;  // null: idle
    std::uint32_t generation = 0;
    double position = 0.0;  // in clip samples
    double rateRatio = 1.0;
    float pitch = 1.0f;
    float targetPitch = 1.0f;
    Ramp gain;
    float left = 1.0f;
    float right = 1.0f;
    bool loop = false;
    bool stopping = false;

    // Moves on by one output frame (after its sample and gain step), the pitch gliding by
    // `glide` first; true once it has ended: a clip that ran out, or a stop that has faded to
    // silence.
    bool step(double length, float glide) {
      pitch += (targetPitch - pitch) * glide;
      position += pitch * rateRatio;
      if (position >= length) {
        if (!loop) return true;
        position = std::fmod(position, length);
      }
      return stopping && gain.restingAt(0.0f);
    }
  };

  Voice voices[kMaxVoices];
  Ramp listener;
  Ramp pause;  // 1 playing, 0 paused
  int rampFrames = 1;
  float glide = 1.0f;
  double outputRate = 48000.0;

  // How many of `frames` the voices run for. Pausing lets them run only through the fade-out,
  // then they hold their positions.
  std::size_t audibleFrames(std::size_t frames) const {
    return pause.target == 0.0f ? std::min<std::size_t>(frames, pause.remaining) : frames;
  }
  // Frees the slot of a voice that has ended and tells the control side.
  void end(int slot, Shared& shared) {
    voices[slot].clip = nullptr;
    shared.ended[slot].store(voices[slot].generation, std::memory_order_release);
  }
};

AudioMixer::AudioMixer(int outputRate)
    : outputRate_(outputRate > 0 ? outputRate : 48000),
      shared_(std::make_unique<Shared>()),
      render_(std::make_unique<RenderState>()) {
  RenderState& r = *render_;
  r.outputRate = outputRate_;
  r.rampFrames = std::max(1, static_cast<int>(kRampSeconds * outputRate_));
  r.glide = static_cast<float>(1.0 - std::exp(-1.0 / (kGlideSeconds * outputRate_)));
  r.listener.jump(1.0f);
  r.pause.jump(1.0f);
}

AudioMixer::~AudioMixer() = default;

bool AudioMixer::post(const Command& command) {
  if (shared_->push(command)) return true;
  ++dropped_;
  return false;
}

int AudioMixer::liveSlot(VoiceId id) const {
  auto slot = static_cast<std::uint32_t>(id.value & 0xffffffffu);
  auto generation = static_cast<std::uint32_t>(id.value >> 32);
  if (generation == 0 || slot >= kMaxVoices) return -1;
  const Slot& s = slots_[slot];
  if (!s.active || s.generation != generation) return -1;
  if (shared_->ended[slot].load(std::memory_order_acquire) == generation) return -1;
  return static_cast<int>(slot);
}

VoiceId AudioMixer::play(const AudioClip& clip, const VoiceParams& params) {
  if (clip.frames() == 0 || clip.sampleRate <= 0) return {};
  // Round-robin from the last slot used, so a slot that is still fading out after a stop is
  // the last one to be taken again.
  for (int i = 0; i < kMaxVoices; ++i) {
    int slot = (nextSlot_ + i) % kMaxVoices;
    Slot& s = slots_[slot];
    bool free = !s.active || shared_->ended[slot].load(std::memory_order_acquire) == s.generation;
    if (!free) continue;
    std::uint32_t generation = nextGeneration_++;
    if (nextGeneration_ == 0) nextGeneration_ = 1;  // 0 means "no voice"
    Command c;
    c.kind = Command::Kind::Play;
    c.slot = slot;
    c.generation = generation;
    c.clip = &clip;
    c.params.volume = sanitized(params.volume, 0.0f, 1.0f, 1.0f);
    c.params.pitch = sanitized(params.pitch, 0.05f, 8.0f, 1.0f);
    c.params.pan = sanitized(params.pan, -1.0f, 1.0f, 0.0f);
    c.params.loop = params.loop;
    if (!post(c)) return {};
    s = {generation, true};
    nextSlot_ = (slot + 1) % kMaxVoices;
    return VoiceId{packId(slot, generation)};
  }
  return {};
}

int AudioMixer::postToVoice(VoiceId id, CommandKind kind, float value) {
  int slot = liveSlot(id);
  if (slot < 0) return -1;
  Command c;
  c.kind = kind;
  c.slot = slot;
  c.generation = slots_[slot].generation;
  c.value = value;
  post(c);
  return slot;
}

void AudioMixer::stop(VoiceId id) {
  int slot = postToVoice(id, CommandKind::Stop, 0.0f);
  if (slot >= 0) slots_[slot].active = false;
}

bool AudioMixer::isPlaying(VoiceId id) const {
  return liveSlot(id) >= 0;
}

void AudioMixer::setVolume(VoiceId id, float volume) {
  if (std::isfinite(volume)) postToVoice(id, CommandKind::Volume, std::clamp(volume, 0.0f, 1.0f));
}

void AudioMixer::setPitch(VoiceId id, float pitch) {
  if (std::isfinite(pitch)) postToVoice(id, CommandKind::Pitch, std::clamp(pitch, 0.05f, 8.0f));
}

void AudioMixer::setListenerVolume(float volume) {
  if (!std::isfinite(volume)) return;
  listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
  Command c;
  c.kind = Command::Kind::Listener;
  c.value = listenerVolume_;
  post(c);
}

void AudioMixer::setPaused(bool paused) {
  paused_ = paused;
  Command c;
  c.kind = Command::Kind::Pause;
  c.value = paused ? 1.0f : 0.0f;
  post(c);
}

void AudioMixer::applyCommands() {
  RenderState& r = *render_;
  Shared& shared = *shared_;
  Command c;
  while (shared.pop(c)) {
    RenderState::Voice& v = r.voices[c.slot];
    bool same = v.clip != nullptr && v.generation == c.generation;
    switch (c.kind) {
      case Command::Kind::Play:
        v.clip = c.clip;
        v.generation = c.generation;
        v.position = 0.0;
        v.rateRatio = c.clip->sampleRate / r.outputRate;
        v.pitch = v.targetPitch = c.params.pitch;
        v.gain.jump(c.params.volume);
        // Balance law: centre is full level on both sides, a side pan fades the other one.
        v.left = std::min(1.0f, 1.0f - c.params.pan);
        v.right = std::min(1.0f, 1.0f + c.params.pan);
        v.loop = c.params.loop;
        v.stopping = false;
        break;
      case Command::Kind::Stop:
        if (same && !v.stopping) {
          v.stopping = true;
          v.gain.moveTo(0.0f, r.rampFrames);
        }
        break;
      case Command::Kind::Volume:
        if (same && !v.stopping) v.gain.moveTo(c.value, r.rampFrames);
        break;
      case Command::Kind::Pitch:
        if (same) v.targetPitch = c.value;
        break;
      case Command::Kind::Listener:
        r.listener.moveTo(c.value, r.rampFrames);
        break;
      case Command::Kind::Pause:
        r.pause.moveTo(c.value > 0.5f ? 0.0f : 1.0f, r.rampFrames);
        break;
    }
  }
}

void AudioMixer::render(std::span<float> out) {
  RenderState& r = *render_;
  Shared& shared = *shared_;
  applyCommands();

  std::fill(out.begin(), out.end(), 0.0f);
  const std::size_t frames = out.size() / 2;
  const std::size_t audible = r.audibleFrames(frames);
  if (audible == 0) return;

  for (int slot = 0; slot < kMaxVoices; ++slot) {
    RenderState::Voice& v = r.voices[slot];
    if (v.clip == nullptr) continue;
    const float* data = v.clip->samples.data();
    const std::size_t size = v.clip->samples.size();
    const double length = static_cast<double>(v.clip->frames());
    for (std::size_t f = 0; f < audible; ++f) {
      const float gain = v.gain.next();
      if (size != 0) {  // a clip without samples is silence that only moves on
        auto index = static_cast<std::size_t>(v.position);
        float frac = static_cast<float>(v.position - static_cast<double>(index));
        float s0 = data[index];
        float s1 = index + 1 < size ? data[index + 1] : (v.loop ? data[0] : 0.0f);
        float sample = (s0 + (s1 - s0) * frac) * gain;
        out[2 * f] += sample * v.left;
        out[2 * f + 1] += sample * v.right;
      }
      if (v.step(length, r.glide)) {
        r.end(slot, shared);
        break;
      }
    }
  }

  for (std::size_t f = 0; f < audible; ++f) {
    float g = r.listener.next() * r.pause.next();
    out[2 * f] = softLimit(out[2 * f] * g);
    out[2 * f + 1] = softLimit(out[2 * f + 1] * g);
  }
}

// As render() without the samples: voices move on (pitch glides, ramps, ends, loops) by the
// frames that would have been mixed. A voice that is not stopping moves in one step.
void AudioMixer::advance(std::size_t frames) {
  RenderState& r = *render_;
  Shared& shared = *shared_;
  applyCommands();
  const std::size_t audible = r.audibleFrames(frames);
  if (audible == 0) return;
  for (int slot = 0; slot < kMaxVoices; ++slot) {
    RenderState::Voice& v = r.voices[slot];
    if (v.clip == nullptr) continue;
    const double length = static_cast<double>(v.clip->frames());
    bool finished = false;
    if (!v.stopping) {
      // The pitch glide in closed form: after k frames p = T + (p0 - T) q^k, q = 1 - glide,
      // and the position moves by the sum of those pitches (each frame glides, then steps).
      const double k = static_cast<double>(audible), g = r.glide, q = 1.0 - g;
      const double p0 = v.pitch, target = v.targetPitch, qk = std::pow(q, k);
      const double sum = g > 0 ? k * target + (p0 - target) * q * (1.0 - qk) / g : k * p0;
      v.pitch = static_cast<float>(g > 0 ? target + (p0 - target) * qk : p0);
      v.gain.skip(audible);
      v.position += sum * v.rateRatio;
      if (v.position >= length) {
        if (v.loop)
          v.position = std::fmod(v.position, length);
        else
          finished = true;
      }
    } else {
      for (std::size_t f = 0; f < audible && !finished; ++f) {
        v.gain.next();
        finished = v.step(length, r.glide);
      }
    }
    if (finished) r.end(slot, shared);
  }
  r.listener.skip(audible);
  r.pause.skip(audible);
}

}  // namespace engine
