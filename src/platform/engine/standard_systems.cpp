#include "platform/engine/standard_systems.h"

#include <memory>

#include "platform/engine/audio_device.h"
#include "platform/engine/audio_synth.h"
#include "platform/engine/audio_system.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"
#include "platform/tween/tween.h"

namespace engine {

namespace {
// Keeps the device alive as long as the engine's systems; the AudioSystem after it only
// borrows it.
struct AudioDeviceOwner : EngineSystem {
  std::unique_ptr<AudioDevice> device;
};
}  // namespace

void addStandardSystems(Engine& engine, AudioOutput audio) {
  engine.addSystem<PhysicsSystem>(engine);
  engine.addSystem<tween::TweenSystem>();
  auto& owner = engine.addSystem<AudioDeviceOwner>();
  owner.device = audio == AudioOutput::Device ? AudioDevice::open(engine.log())
                                              : createSilentAudioDevice(engine.log());
  registerStandardClips(*owner.device);
  engine.addSystem<AudioSystem>(*owner.device);
}

}  // namespace engine
