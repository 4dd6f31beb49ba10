/*
 * Plays one clip at a time through the engine's AudioBackend and keeps its voice id in voice_,
 * where 0 means no voice; disabling the component stops that voice.
 */
#include "platform/audio/audio_source.h"

#include "platform/core/engine.h"

namespace engine {

AudioBackend* AudioSource::backend() const {
  return engine().system<AudioBackend>();
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) return;
  AudioBackend* b = backend();
  if (!b || clip.empty()) return;
  // Only one id is kept, so a looping voice replaced without this stop could no longer be stopped
  // from here.
  if (voice_) b->stop(voice_);
  voice_ = b->play(clip, volume, pitch, loop);
}

void AudioSource::stop() {
  if (AudioBackend* b = backend(); b && voice_) b->stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  AudioBackend* b = backend();
  return b && voice_ && b->isPlaying(voice_);
}

void AudioSource::refresh() {
  if (AudioBackend* b = backend(); b && voice_) b->setVoice(voice_, volume, pitch);
}

void AudioSource::onEnabled() {
  if (playOnAwake) play();
}

void AudioSource::onDisabled() {
  stop();
}

}  // namespace engine
