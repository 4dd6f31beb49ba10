/*
 * Passes voice calls on to the AudioDevice, converting between its VoiceId and the plain uint64_t
 * of AudioBackend, and updates the device at each frame's end.
 */
#include "platform/audio/audio_system.h"

namespace engine {

uint64_t AudioSystem::play(const std::string& clip, float volume, float pitch, bool loop) {
  return device_.play(clip, {.volume = volume, .pitch = pitch, .loop = loop}).value;
}

void AudioSystem::setVoice(uint64_t voice, float volume, float pitch) {
  device_.setVolume(VoiceId{voice}, volume);
  device_.setPitch(VoiceId{voice}, pitch);
}

void AudioSystem::onEndFrame(Engine& engine) {
  device_.setListenerVolume(engine.listenerVolume());
  device_.update(engine.time().unscaledDeltaTime());
}

}  // namespace engine
