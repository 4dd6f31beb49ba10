// The software mixer behind every audio device: voices over mono clips, mixed to stereo float.
//
// Two sides, each used by one thread:
// - the control side (play, stop, set*, isPlaying) runs on the game's main thread and only
//   posts commands into a fixed-size single-producer/single-consumer queue;
// - the render side (render) runs on the sound card's callback thread, or on the main thread
//   for the silent device. It drains the queue, mixes, and publishes voice ends through
//   per-slot atomics. It never allocates, locks or logs.
// Voices advance by the samples the render side consumes, so a voice ends when its samples
// have been mixed, whoever drives the rendering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

// Mono samples in [-1, 1] at their own rate. Must stay alive and unchanged while any voice
// may play it (devices keep their clips until they are destroyed). A clip without samples is
// silence `silentFrames` long: output nobody hears needs only how long each sound lasts.
struct AudioClip {
  std::vector<float> samples;
  int sampleRate = 48000;
  std::size_t silentFrames = 0;  // the length when there are no samples

  std::size_t frames() const { return samples.empty() ? silentFrames : samples.size(); }
  double seconds() const {
    return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
  }
};

// Non-finite values fall back to the defaults; finite ones are clamped to the ranges below.
struct VoiceParams {
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback-rate factor, 0.05..8
  bool loop = false;
  float pan = 0.0f;  // -1 left .. 1 right; 0 plays at full level on both sides
};

// One playback. The id goes stale when the voice ends or is stopped; stale ids are ignored.
struct VoiceId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(VoiceId, VoiceId) = default;
};

class AudioMixer {
 public:
  static constexpr int kMaxVoices = 64;
  static constexpr int kQueueCapacity = 1024;

  explicit AudioMixer(int outputRate);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  int outputRate() const { return outputRate_; }

  // Control side. play returns an empty id when every voice is busy or the queue is full.
  VoiceId play(const AudioClip& clip, const VoiceParams& params);
  void stop(VoiceId id);
  bool isPlaying(VoiceId id) const;
  // Volume changes ramp over a few milliseconds; pitch glides (about 40 ms time constant) so a
  // note following the engine's revs never steps.
  void setVolume(VoiceId id, float volume);
  void setPitch(VoiceId id, float pitch);
  // Global gain over every voice, 0..1, applied from the next rendered block (short ramp).
  void setListenerVolume(float volume);
  float listenerVolume() const { return listenerVolume_; }
  // Paused voices hold their place and the output is silent.
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  // Commands lost to a full queue since construction (the render side is not keeping up).
  std::uint64_t droppedCommands() const { return dropped_; }

  // Render side: fills `interleavedStereo` (left, right, ...) with the mix, soft-limited to
  // (-1, 1). Zero frames only applies the pending commands.
  void render(std::span<float> interleavedStereo);
  // Render side, for output nobody hears: what render() would do to the voices over `frames`
  // frames (positions, ends, loops, ramps), without mixing a sample.
  void advance(std::size_t frames);

 private:
  enum class CommandKind : std::uint8_t;
  struct Command;
  struct Shared;
  struct RenderState;
  struct Slot {
    std::uint32_t generation = 0;
    bool active = false;
  };

  void applyCommands();
  bool post(const Command& command);
  // Posts a command to a live voice and returns its slot; -1 for a stale id.
  int postToVoice(VoiceId id, CommandKind kind, float value);
  // Slot index of a live id, or -1.
  int liveSlot(VoiceId id) const;

  int outputRate_;
  // Control side.
  Slot slots_[kMaxVoices];
  int nextSlot_ = 0;
  std::uint32_t nextGeneration_ = 1;
  float listenerVolume_ = 1.0f;
  bool paused_ = false;
  std::uint64_t dropped_ = 0;
  // The command queue and the voice-end flags (both sides), then the render side's own state.
  std::unique_ptr<Shared> shared_;
  std::unique_ptr<RenderState> render_;
};

}  // namespace engine
