// The systems every running game has: physics, tweens, audio, web downloads. The app picks them;
// the engine core knows none of them.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/core/math.h"
#include "platform/web/download.h"
#include "platform/window/game_window.h"

namespace engine {
class AudioDevice;
class Engine;
class GameObject;
class PreferenceStore;
}  // namespace engine

namespace app {

enum class AudioOutput { Silent, Device };
// Whether downloaded pictures are drawn, or only their sizes are kept (a run without a window).
enum class PictureUse { Drawn, SizesOnly };

// Decodes downloaded pictures with the render module's codecs (on the download worker); for
// SizesOnly it reads their headers instead.
web::PictureDecoder pictureDecoder(PictureUse use = PictureUse::Drawn);

// Adds them in frame order, then the web client. With AudioOutput::Device an audio device is opened
// (a silent one stands in when none is available); the engine owns it from then on.
void addStandardSystems(engine::Engine& engine, AudioOutput audio,
                        PictureUse pictures = PictureUse::Drawn);

// Where a blob shadow lands: a ray down onto whatever is below, looking through the shadow's own
// vehicle (the render system's ground probe).
std::function<std::optional<engine::Vec3>(const engine::GameObject&, engine::Vec3)>
physicsGroundProbe(engine::Engine& engine);

// The window backend as the game runs it: its sprites, its fonts, shadows on the physics ground.
engine::GameWindowOptions gameWindowOptions(engine::Engine& engine);

// The preference store in the engine's data folder (made when missing), set on the engine and
// bound to the progress statics. The caller keeps it alive as long as the engine and unbinds the
// statics (`StaticVariables::bindStore(nullptr)`) before it goes.
std::unique_ptr<engine::PreferenceStore> openPreferences(engine::Engine& engine);

// Adds the game's sounds to `device` under their names: synthesized in the background for a
// sound card, as lengths alone for a silent device.
void registerStandardClips(engine::AudioDevice& device);

}  // namespace app
