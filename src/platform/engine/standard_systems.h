// The systems every running game has: physics, tweens, audio.
#pragma once

namespace engine {

class Engine;

enum class AudioOutput { Silent, Device };

// Adds them in frame order. With AudioOutput::Device an audio device is opened (a silent one
// stands in when none is available); the engine owns it from then on.
void addStandardSystems(Engine& engine, AudioOutput audio);

}  // namespace engine
