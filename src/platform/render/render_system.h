// The render system: in the render pass of every frame it turns the scene into a RenderFrame and
// hands it to the renderer (beginFrame, draw, endFrame).
//
// What it reads:
//   world   the live Camera with the highest depth (its world pose, field of view, clip planes);
//           RenderSettings fog, ambient light and sky (the `skybox` material by name, else a
//           gradient made from the fog colour); every live MeshRenderer, the static ones merged
//           into one StaticBatch (rebuilt only when the set of live static renderers changes, so
//           static objects must not move); BlobShadows, laid on the ground below their object by
//           a ray cast; ParticleEmitters, simulated here in scaled time from a fixed seed each.
//   UI      canvases by sorting order (ties in scene order), each widget tree depth first, so a
//           later sibling covers an earlier one. Images (sprite, colour, fill), texts and button
//           looks (pressed and disabled tints on the button's own image) follow the widget's
//           scale and z rotation, so tweens and spinners show.
//
// The lists of what the scene holds are rebuilt when Engine::sceneVersion moves; the frame is
// kept and refilled, so a steady scene renders without touching the heap.
#pragma once

#include <functional>
#include <optional>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/sprite_sink.h"
#include "platform/render/particles.h"
#include "platform/render/render_components.h"
#include "platform/render/render_frame.h"
#include "platform/ui/ui.h"

namespace engine {

class Renderer;
class StaticBatch;

struct RenderSystemOptions {
  // Static geometry is also split by square cells of this size (metres) so the renderer can skip
  // far ones; 0: one group per material.
  float staticCellSize = 160;
  // Where a blob shadow lands: the ground below `from` seen from the shadow's object (which may
  // look through its own vehicle), or nothing to skip the shadow this frame. Unset: shadows stay
  // where their objects are. The app wires it to the physics world.
  std::function<std::optional<Vec3>(const GameObject& shadowObject, Vec3 from)> groundProbe{};
};

class RenderSystem : public EngineSystem, public SpriteSink {
 public:
  explicit RenderSystem(Renderer& renderer, RenderSystemOptions options = {});
  ~RenderSystem() override;

  // Pictures made while the game runs go to the renderer.
  bool addSprite(std::string_view name, const Bitmap& image) override;
  SpriteUpload uploadSprite(std::string_view name,
                            std::shared_ptr<const MipChain> picture) override;
  std::optional<SpriteInfo> spriteInfo(std::string_view name) const override;

  void onRender(Engine& engine) override;
  void onSceneUnloading(Engine& engine) override;

  // The frame handed to the renderer last.
  const RenderFrame& frame() const { return frame_; }
  Renderer* renderer() const { return renderer_; }
  // Null: nothing is drawn (the window is closing while the engine lives on).
  void setRenderer(Renderer* renderer);
  void setOptions(RenderSystemOptions options) { options_ = std::move(options); }

  struct Counts {
    int rescans = 0;      // times the scene lists were rebuilt
    int batchBuilds = 0;  // times the static batch was rebuilt
    int staticRenderers = 0;
    int batchGroups = 0;
  };
  const Counts& counts() const { return counts_; }

 private:
  struct Emitter {
    Ref<ParticleEmitter> component;
    std::unique_ptr<ParticleSystem> system;
    bool wasLive = false;
  };

  void rescan(Engine& engine);
  void collect(GameObject& object);
  void rebuildStaticBatch(Engine& engine);
  void fillWorld(Engine& engine);
  void fillShadows(Engine& engine);
  void fillParticles(Engine& engine);
  void fillUi(Engine& engine);
  void widget(const GameObject& object, const WidgetFrame& frame, float k);

  Renderer* renderer_;
  RenderSystemOptions options_;
  RenderFrame frame_;
  Counts counts_;

  uint64_t seenVersion_ = ~0ull;
  std::vector<Ref<Camera>> cameras_;
  std::vector<Ref<MeshRenderer>> dynamic_;
  std::vector<Ref<MeshRenderer>> static_;
  std::vector<Ref<BlobShadow>> shadows_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Emitter> emitters_;
  std::vector<Ref<ParticleEmitter>> foundEmitters_;

  // The live static set the batch was built from (renderer, mesh, place), to tell when it
  // changed; the place tells a new renderer from an old one at a reused address.
  std::vector<uint64_t> batchKey_, scratchKey_;
  std::shared_ptr<StaticBatch> batch_;
  uint64_t emitterSeed_ = 1;
};

}  // namespace engine
