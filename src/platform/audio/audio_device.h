// The audio device: named clips and the voices that play them, on the sound card or silent.
//
// open() tries the system's audio output (SDL2, float stereo 48 kHz, ~10 ms buffer). When
// there is none (no device, CI, SDL_AUDIODRIVER=dummy) it returns a silent device instead and
// says so in one info line. Both kinds behave the same for the caller: voices start, end and
// report isPlaying identically; the silent one moves the voices on without mixing.
//
// open() returns at once: the card opens on a thread of its own, and until update() finds it
// open the device runs as the silent one does (the voices move on, nothing is heard).
//
// Timing: a voice ends when the mixer has consumed its samples. The sound card consumes them in
// real time on its own thread; the silent device consumes them in update(), which the caller
// runs every frame with the unscaled frame time. update() is harmless on the real device.
//
// Every call is for the main thread. Bad ids and values never crash: unknown clips are logged
// as errors, stale voice ids are ignored, non-finite volumes and pitches are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/core/log.h"

namespace engine {

struct ClipId {
  std::uint32_t value = 0;  // 0: no clip
  explicit operator bool() const { return value != 0; }
  friend bool operator==(ClipId, ClipId) = default;
};

class AudioDevice {
 public:
  static constexpr int kSampleRate = 48000;

  static std::unique_ptr<AudioDevice> open(Log& log);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // No sound card, and none being opened.
  bool silent() const { return output_ == nullptr && !opening_.valid(); }

  // Registers a mono clip. Fails (error line, empty id) for an empty or taken name, no samples
  // or a sample rate outside 8000..192000. Non-finite samples become 0, the rest are clamped to
  // [-1, 1]. Clips live as long as the device.
  ClipId addClip(std::string name, std::vector<float> monoSamples, int sampleRate);
  // A clip that is silence `frames` long, refused as addClip refuses: all a device nobody hears
  // needs, since its voices end and loop by length alone.
  ClipId addSilentClip(std::string name, std::size_t frames, int sampleRate);
  // Clips still being made: `fill` adds them, run once just before anything first looks a clip
  // up or plays one, so that making them overlaps whatever start-up does meanwhile.
  void addClipsLater(std::function<void(AudioDevice&)> fill);
  // Runs `then` once it is known whether the card opened (silent() then tells): at once when
  // that is known already, else in the update() that finds out, or at the first clip lookup,
  // which waits for it.
  void whenSettled(std::function<void(AudioDevice&)> then);
  // Empty id when no clip has that name.
  ClipId findClip(std::string_view name) const;
  // Length at pitch 1; 0 for an unknown id.
  double clipSeconds(ClipId clip) const;

  // Empty id (and an error line) for an unknown clip or when all voices are busy.
  VoiceId play(ClipId clip, const VoiceParams& params = {});
  VoiceId play(std::string_view clipName, const VoiceParams& params = {});
  void stop(VoiceId voice) { mixer_->stop(voice); }
  bool isPlaying(VoiceId voice) const { return mixer_->isPlaying(voice); }
  void setVolume(VoiceId voice, float volume) { mixer_->setVolume(voice, volume); }
  void setPitch(VoiceId voice, float pitch) { mixer_->setPitch(voice, pitch); }

  // The global listener volume, 0..1, over every voice (sound setting, pause page).
  void setListenerVolume(float volume) { mixer_->setListenerVolume(volume); }
  float listenerVolume() const { return mixer_->listenerVolume(); }
  // Holds every voice where it is (the app going to the background).
  void pauseAll() { mixer_->setPaused(true); }
  void resumeAll() { mixer_->setPaused(false); }

  // Once per frame with the unscaled frame time.
  void update(double seconds);

 private:
  class Output;
  friend std::unique_ptr<AudioDevice> createSilentAudioDevice(Log& log);

  explicit AudioDevice(Log& log);

  struct Clip {
    std::string name;
    std::unique_ptr<const AudioClip> clip;
  };
  const Clip* clipEntry(ClipId id) const;
  ClipId add(std::string name, AudioClip clip);
  void fillPending() const;

  struct Opened {
    std::uint32_t id = 0;  // the SDL device; 0 when it did not open
    std::string error;
  };
  // Takes the card in once it has opened (or says why not); `wait` waits for it.
  void attachOutput(bool wait);

  Log& log_;
  std::unique_ptr<AudioMixer> mixer_;
  std::unique_ptr<Output> output_;  // null: silent
  std::future<Opened> opening_;     // the card being opened beside start-up
  std::string driver_;
  std::vector<Clip> clips_;
  std::function<void(AudioDevice&)> pending_;  // clips to add at the first lookup
  std::function<void(AudioDevice&)> settled_;  // to run once the card's open is settled
  double pendingFrames_ = 0.0;
  std::uint64_t droppedReported_ = 0;
};

// A device without output, for headless runs and tests.
std::unique_ptr<AudioDevice> createSilentAudioDevice(Log& log);

}  // namespace engine
