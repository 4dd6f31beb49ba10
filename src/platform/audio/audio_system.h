// The engine's audio system: audio sources play through it on an AudioDevice.
//
// At the end of every frame it gives the device the engine's listener volume and the frame's
// unscaled time (the silent device's clock). Sounds run on unscaled time: a time scale of 0
// does not hold them; the pause page mutes them through the listener volume instead.
// The device must outlive the engine (objects' sources stop their voices as they go).
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

namespace engine {

class AudioSystem : public EngineSystem, public AudioBackend {
 public:
  explicit AudioSystem(AudioDevice& device) : device_(device) {}

  AudioDevice& device() { return device_; }

  // Voice ids are the device's VoiceId values; 0 (no voice) for an unknown clip name.
  uint64_t play(const std::string& clip, float volume, float pitch, bool loop) override;
  void stop(uint64_t voice) override { device_.stop(VoiceId{voice}); }
  bool isPlaying(uint64_t voice) const override { return device_.isPlaying(VoiceId{voice}); }
  void setVoice(uint64_t voice, float volume, float pitch) override;

  void onEndFrame(Engine& engine) override;

 private:
  AudioDevice& device_;
};

}  // namespace engine
