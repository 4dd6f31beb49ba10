#include "app/standard_systems.h"

#include <filesystem>
#include <future>
#include <memory>
#include <system_error>
#include <vector>

#include "game/content/audio_synth.h"
#include "game/content/sprites.h"
#include "game/progress/sound_setting.h"
#include "game/progress/static_variables.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/picture_codec.h"
#include "platform/storage/prefs.h"
#include "platform/storage/storage.h"
#include "platform/tween/tween.h"
#include "platform/web/download.h"

namespace app {

using namespace engine;

namespace {
// Keeps the device alive as long as the engine's systems; the AudioSystem after it only
// borrows it.
struct AudioDeviceOwner : EngineSystem {
  std::unique_ptr<AudioDevice> device;
};
}  // namespace

// The returned function keeps a reference to the engine and must not outlive it. It answers with
// `from` itself while there is no physics system, and with nullopt when the ray meets nothing.
std::function<std::optional<Vec3>(const GameObject&, Vec3)> physicsGroundProbe(Engine& engine) {
  // Every shadow asks every frame. Systems live as long as the engine, so the physics system is
  // looked up until it is there and then kept.
  return [&engine, physics = static_cast<PhysicsSystem*>(nullptr)](
             const GameObject& object, Vec3 from) mutable -> std::optional<Vec3> {
    if (!physics) physics = physicsOf(engine);
    if (!physics) return from;
    const RigidBody* own = object.getComponentInParent<RigidBody>();
    // Starting 1.5 above the point also finds ground slightly higher than it. The ray is 12 long,
    // so it ends 10.5 below: from y = 2 it covers 3.5 down to -8.5.
    auto hit = physics->raycast(from + Vec3{0, 1.5f, 0}, {0, -1, 0}, 12, kDefaultRaycastMask, own);
    if (!hit) return std::nullopt;
    return hit->point;
  };
}

GameWindowOptions gameWindowOptions(Engine& engine) {
  GameWindowOptions options;
  options.assetRoot = assetsDir();
  options.render.groundProbe = physicsGroundProbe(engine);
  options.renderer.sprites = content::spriteCataloguePaintedAhead();
  return options;
}

web::PictureDecoder pictureDecoder(PictureUse use) {
  return [use](std::span<const uint8_t> bytes, std::string& error) {
    // The worker thread's own log: the engine's is the main thread's.
    Log log;
    log.setEcho(false);
    std::optional<Bitmap> image =
        use == PictureUse::Drawn ? decodeBitmap(bytes, log) : readBitmapSize(bytes, log);
    if (!image) {
      std::vector<LogLine> lines = log.lines();
      error = lines.empty() ? "not a picture" : lines.back().text;
    }
    return image;
  };
}

std::unique_ptr<PreferenceStore> openPreferences(Engine& engine) {
  // The launch made the folder already (and said so when it could not).
  std::error_code ec;
  if (!std::filesystem::is_directory(engine.dataDir(), ec))
    ensureDir(engine.dataDir(), engine.log());
  auto prefs = PreferenceStore::open(engine.dataDir() / kPrefsFileName, engine.log());
  engine.setPrefs(prefs.get());
  StaticVariables::bindStore(prefs.get());
  // A stored "Off" holds from the first frame of whichever scene comes first (a --level start
  // never passes the menu's sound button).
  engine.setListenerVolume(storedSoundVolume());
  return prefs;
}

void registerStandardClips(AudioDevice& device) {
  // Once the sound card has opened or failed to: the sounds are made only for a card, in the
  // background (the first sound waits for what is left); a device nobody hears takes their
  // lengths, which end and loop the voices as the sounds would.
  device.whenSettled([](AudioDevice& settled) {
    if (settled.silent()) {
      for (content::SynthClip& clip : content::standardClipLengths())
        settled.addSilentClip(std::move(clip.name), clip.frames, clip.sampleRate);
      return;
    }
    auto made = std::make_shared<std::future<std::vector<content::SynthClip>>>(
        std::async(content::synthesizeStandardClips));
    settled.addClipsLater([made](AudioDevice& d) {
      for (content::SynthClip& clip : made->get())
        d.addClip(std::move(clip.name), std::move(clip.samples), clip.sampleRate);
    });
  });
}

void addStandardSystems(Engine& engine, AudioOutput audio, PictureUse pictures) {
  engine.addSystem<PhysicsSystem>(engine);
  engine.addSystem<tween::TweenSystem>();
  auto& owner = engine.addSystem<AudioDeviceOwner>();
  owner.device = audio == AudioOutput::Device ? AudioDevice::open(engine.log())
                                              : createSilentAudioDevice(engine.log());
  registerStandardClips(*owner.device);
  // Before any voice starts: the first sound of the first scene already hears the setting.
  owner.device->setListenerVolume(engine.listenerVolume());
  engine.addSystem<AudioSystem>(*owner.device);
  web::WebOptions webOptions;
  webOptions.decodePicture = pictureDecoder(pictures);
  webOptions.workerExit = releaseBitmapThreadState;
  engine.addSystem<web::WebClient>(std::move(webOptions));
}

}  // namespace app
