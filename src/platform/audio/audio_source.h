// Audio sources: a clip played by name on the audio backend.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/component.h"

namespace engine {

// What an audio source plays through; the engine's audio system implements it.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual uint64_t play(const std::string& clip, float volume, float pitch, bool loop) = 0;
  virtual void stop(uint64_t voice) = 0;
  virtual bool isPlaying(uint64_t voice) const = 0;
  virtual void setVoice(uint64_t voice, float volume, float pitch) = 0;
};

class AudioSource : public Component {
  ENGINE_COMPONENT(AudioSource)
 public:
  std::string clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;

  void play();
  void stop();
  bool isPlaying() const;
  // Applies volume and pitch changes to a playing voice.
  void refresh();

 protected:
  void onEnabled() override;
  void onDisabled() override;

 private:
  AudioBackend* backend() const;
  uint64_t voice_ = 0;
};

}  // namespace engine
