/*
 * Turns the live scene into one RenderFrame and hands it to the renderer. A walk of the object
 * tree sorts enabled components into lists by kind, and is repeated only when the engine's scene
 * version differs from the last one seen. Between walks the fill functions read the listed
 * components' current values, testing again that they are live. Each frame is cleared, then filled
 * with world, shadows, particles and UI; the world goes first because it decides whether shadows
 * and particles are wanted. Static meshes are merged into a batch that outlives a walk while its
 * key stays the same.
 */
#include "platform/render/render_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/render/renderer.h"
#include "platform/render/static_batch.h"

namespace engine {

namespace {

Color operator*(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Alpha is set to 1, not blended, so the alpha of the fog colour does not reach the sky made from
// it.
Color mix(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), 1};
}

// Takes null, so what a Ref gives back can be tested directly.
bool live(const Component* c) {
  return c && c->isActiveAndEnabled();
}

// The sky of the scene's settings: its own material, a built-in one, or one made from the fog.
Sky skyFor(const RenderSettings& rs) {
  std::string_view name = rs.skybox;
  if (!name.empty()) {
    for (const SkyMaterial& m : rs.skyMaterials)
      if (m.name == name) return {m.top, m.horizon};
    if (auto sky = skyPreset(name)) return *sky;
    // A name that is no preset as it stands is tried without its prefix: "sky_dusk" as "dusk". If
    // that fails too, the fog-made sky below is used.
    if (name.starts_with("sky_"))
      if (auto sky = skyPreset(name.substr(4))) return *sky;
  }
  // A clear sky over the haze: the fog colour at the horizon, deepening to blue overhead.
  const Color haze = rs.fogColor;
  return {mix(haze, Color::hex(0x2f6fc0), 0.55f), mix(haze, Color::white(), 0.1f)};
}

ParticleSettings settingsFor(const ParticleEmitter& e) {
  ParticleSettings s;
  switch (e.kind) {
    case ParticleEmitter::Kind::Snow:
      s = snowParticles();
      break;
    case ParticleEmitter::Kind::Confetti:
      s = confettiParticles();
      break;
    case ParticleEmitter::Kind::Spray:
      s = sprayParticles();
      break;
  }
  // The emitter's own numbers win; the preset gives the look (colours, shape, spin, capacity).
  s.rate = std::max(0.0f, e.rate);
  s.lifetime = std::max(0.05f, e.lifetime);
  // `area` is the full size of the box and spawnExtents half of it: 10 across becomes 5 to each
  // side.
  s.spawnExtents = e.area * 0.5f;
  // Jitter goes both ways: a velocity of -2 with a jitter of 0.5 ranges from -2.5 to -1.5.
  s.velocityMin = e.velocity - e.velocityJitter;
  s.velocityMax = e.velocity + e.velocityJitter;
  s.gravity = {0, -e.gravity, 0};
  s.sizeMin = e.size * 0.7f;
  s.sizeMax = e.size * 1.3f;
  for (Color& c : s.colors)
    c = c * e.color;
  // Enough room for a full life at the emitter's rate.
  s.maxParticles = std::clamp(static_cast<int>(s.rate * s.lifetime * 1.2f) + 16, 16, 4000);
  return s;
}

// An FNV-1a style hash, wrapping at 64 bits. The salt goes into the starting value, so emitters
// that share a name still get different seeds when their salts differ.
uint64_t nameSeed(std::string_view name, uint64_t salt) {
  uint64_t h = 1469598103934665603ull ^ salt;
  // The cast keeps a byte above 127 from being sign-extended into the upper bits of the hash.
  for (char c : name)
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// Mapped case by case, not cast, so the widget's enum and the frame's need not agree on their
// values.
FillMethod fillOf(Image::FillMethod m) {
  switch (m) {
    case Image::FillMethod::Horizontal:
      return FillMethod::Horizontal;
    case Image::FillMethod::Vertical:
      return FillMethod::Vertical;
    case Image::FillMethod::Radial360:
      return FillMethod::Radial360;
    case Image::FillMethod::None:
      break;
  }
  return FillMethod::None;
}

TextAlign alignOf(Text::Align a) {
  switch (a) {
    case Text::Align::Left:
      return TextAlign::Left;
    case Text::Align::Right:
      return TextAlign::Right;
    case Text::Align::Center:
      break;
  }
  return TextAlign::Center;
}

}  // namespace

// The renderer is held by plain pointer and not owned; it must stay alive for as long as calls
// here can reach it.
RenderSystem::RenderSystem(Renderer& renderer, RenderSystemOptions options)
    : renderer_(&renderer), options_(options) {}

RenderSystem::~RenderSystem() = default;

bool RenderSystem::addSprite(std::string_view name, const Bitmap& image) {
  return renderer_ && renderer_->addSprite(name, image);
}

SpriteUpload RenderSystem::uploadSprite(std::string_view name,
                                        std::shared_ptr<const MipChain> picture) {
  // With no renderer nothing would ever complete the upload, so the handle comes back already
  // finished, as a failure.
  if (!renderer_) return SpriteUpload::finished(false);
  return renderer_->uploadSprite(name, std::move(picture));
}

std::optional<SpriteInfo> RenderSystem::spriteInfo(std::string_view name) const {
  if (!renderer_) return std::nullopt;
  return renderer_->sprite(name);
}

void RenderSystem::onSceneUnloading(Engine&) {
  // The next scene brings its own statics; keep nothing that points into this one.
  batch_.reset();
  batchKey_.clear();
  emitters_.clear();
  // A value the scene version is not expected to have, which forces a rescan at the next render.
  seenVersion_ = ~0ull;
}

// An inactive or dying object hides its whole subtree, and nothing under it is listed until a
// later rescan finds it active. Objects are visited parent first and depth first; this is the
// scene order that settles ties between cameras and between canvases.
void RenderSystem::collect(GameObject& o) {
  if (!o.activeSelf() || o.pendingDestroy()) return;
  for (const auto& c : o.components()) {
    Component* comp = c.get();
    if (!comp->enabled()) continue;
    if (auto* m = dynamic_cast<MeshRenderer*>(comp)) {
      // A renderer without a mesh is left out, so one that gets its mesh later is drawn only after
      // another rescan.
      if (m->mesh) (m->isStatic ? static_ : dynamic_).emplace_back(m);
    } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
      cameras_.emplace_back(cam);
    } else if (auto* s = dynamic_cast<BlobShadow*>(comp)) {
      shadows_.emplace_back(s);
    } else if (auto* p = dynamic_cast<ParticleEmitter*>(comp)) {
      foundEmitters_.emplace_back(p);
    } else if (auto* canvas = dynamic_cast<Canvas*>(comp)) {
      // A canvas inside another is drawn as part of the outer one.
      if (!o.parent() || !canvasOf(*o.parent())) canvases_.emplace_back(canvas);
    }
  }
  for (GameObject* ch : o.children())
    collect(*ch);
}

void RenderSystem::rescan(Engine& engine) {
  ++counts_.rescans;
  cameras_.clear();
  dynamic_.clear();
  static_.clear();
  shadows_.clear();
  canvases_.clear();
  foundEmitters_.clear();
  engine.forEachRoot([this](GameObject& root) { collect(root); });

  // Emitters keep their simulation across rescans; new ones get a seed of their own.
  for (Emitter& e : emitters_) {
    ParticleEmitter* p = e.component.get();
    bool found = false;
    for (const Ref<ParticleEmitter>& f : foundEmitters_)
      found = found || f.get() == p;
    // Only marks the entry; the erase below removes it together with its simulation.
    if (!found) e.component.reset();
  }
  std::erase_if(emitters_, [](const Emitter& e) { return !e.component; });
  for (const Ref<ParticleEmitter>& f : foundEmitters_) {
    bool known = false;
    for (const Emitter& e : emitters_)
      known = known || e.component == f;
    if (known) continue;
    ParticleEmitter* p = f.get();
    uint64_t seed = nameSeed(p->gameObject().name(), emitterSeed_++);
    // The settings are read from the component once, here. Afterwards only its live state,
    // `playing` and position are followed each frame, so a later change of rate or colour does not
    // reach a running simulation.
    emitters_.push_back({f, std::make_unique<ParticleSystem>(settingsFor(*p), seed), false});
  }

  // The key holds three numbers for each static renderer: its address, its mesh's address and a
  // mix of its position's exact bits. Position is the only part of the transform that goes in.
  scratchKey_.clear();
  for (const Ref<MeshRenderer>& r : static_) {
    const Vec3 at = r->transform().position();
    uint32_t x, y, z;
    std::memcpy(&x, &at.x, 4);
    std::memcpy(&y, &at.y, 4);
    std::memcpy(&z, &at.z, 4);
    scratchKey_.push_back(reinterpret_cast<uintptr_t>(r.get()));
    scratchKey_.push_back(reinterpret_cast<uintptr_t>(r->mesh.get()));
    scratchKey_.push_back((uint64_t{x} << 32 | y) ^ (uint64_t{z} * 0x9E3779B97F4A7C15ull));
  }
  // The second test covers a batch that was dropped while there are still statics to draw.
  // Swapping keeps the storage of both keys for the next rescan.
  if (scratchKey_ != batchKey_ || (!batch_ && !static_.empty())) {
    batchKey_.swap(scratchKey_);
    rebuildStaticBatch(engine);
  }
  counts_.staticRenderers = static_cast<int>(static_.size());
}

void RenderSystem::rebuildStaticBatch(Engine& engine) {
  ++counts_.batchBuilds;
  // The last frame may still list the old batch's address; onRender clears the frame before it
  // draws again.
  batch_.reset();
  if (static_.empty()) {
    counts_.batchGroups = 0;
    return;
  }
  StaticBatch::Builder builder(options_.staticCellSize);
  for (const Ref<MeshRenderer>& r : static_)
    builder.add(r->mesh, r->transform().localToWorld(), r->material);
  batch_ = builder.build(engine.log());
  counts_.batchGroups = static_cast<int>(batch_->groups().size());
}

void RenderSystem::fillWorld(Engine& engine) {
  const Camera* best = nullptr;
  for (const Ref<Camera>& c : cameras_) {
    const Camera* cam = c.get();
    // The comparison is strict, so among cameras of equal depth the first in scene order wins.
    if (live(cam) && (!best || cam->depth > best->depth)) best = cam;
  }
  const RenderSettings& rs = engine.renderSettings();
  frame_.fog.enabled = rs.fog;
  frame_.fog.color = rs.fogColor;
  frame_.fog.start = rs.fogStartDistance;
  frame_.fog.end = rs.fogEndDistance;
  frame_.sky = skyFor(rs);
  frame_.light.ambient = rs.ambientLight;
  frame_.clearColor = rs.fog ? rs.fogColor : frame_.sky.horizon;
  frame_.drawWorld = best != nullptr;
  // Without a live camera the clear colour is already set, and the UI is still drawn over it.
  if (!best) return;

  const Transform& t = best->transform();
  frame_.camera.position = t.position();
  frame_.camera.rotation = t.rotation();
  frame_.camera.fovY = best->fieldOfView;
  frame_.camera.nearClip = best->nearClipPlane;
  frame_.camera.farClip = best->farClipPlane;

  for (const Ref<MeshRenderer>& r : dynamic_) {
    const MeshRenderer* m = r.get();
    if (!live(m) || !m->mesh) continue;
    DrawItem& item = frame_.addItem(m->mesh, m->transform().localToWorld(), m->material);
    item.uvOffset = m->material.uvOffset;
  }
  // The frame only borrows the batch. Its renderers are not tested for being live here: one
  // disabled since the build stays visible until a rescan leaves it out.
  if (batch_) frame_.batches.push_back(batch_.get());
}

void RenderSystem::fillShadows(Engine& engine) {
  for (const Ref<BlobShadow>& s : shadows_) {
    const BlobShadow* shadow = s.get();
    if (!live(shadow)) continue;
    Vec3 at = shadow->transform().position();
    if (options_.groundProbe) {
      std::optional<Vec3> ground = options_.groundProbe(shadow->gameObject(), at);
      // A probe that finds no ground means no shadow; without a probe the shadow lies at the
      // object's own position.
      if (!ground) continue;
      at = *ground;
    }
    frame_.shadows.push_back({at, shadow->radius, shadow->strength});
  }
}

void RenderSystem::fillParticles(Engine& engine) {
  const float dt = engine.time().deltaTime();
  for (Emitter& e : emitters_) {
    const ParticleEmitter* p = e.component.get();
    if (!live(p)) {
      e.wasLive = false;
      continue;
    }
    if (!e.wasLive) e.system->clear();  // shown again: a fresh start
    e.wasLive = true;
    // With `playing` off the particles already in the air live out their time; an emitter that is
    // not live is neither stepped nor drawn.
    e.system->setEmitting(p->playing);
    e.system->update(dt, p->transform().position());
    e.system->appendTo(frame_.particles);
  }
}

// `k` turns canvas units into pixels. A widget is added before its children, and the UI is drawn
// in order, so children appear on top.
void RenderSystem::widget(const GameObject& o, const WidgetFrame& f, float k) {
  if (!o.activeSelf() || o.pendingDestroy()) return;
  Rect r = f.canvasRect();
  PixelRect px{r.x * k, r.y * k, r.w * k, r.h * k};
  // A negative size is turned round to cover the same area: x = 100, w = -40 becomes x = 60, w =
  // 40.
  if (px.w < 0) px.x += px.w, px.w = -px.w;
  if (px.h < 0) px.y += px.h, px.h = -px.h;
  // Too small a rect skips only this widget's own drawing; its children are still visited, as they
  // may be larger.
  const bool visible = px.w > 0.01f && px.h > 0.01f;

  if (visible) {
    if (const Image* img = o.getComponent<Image>(); live(img)) {
      Color color = img->color;
      if (const Button* b = o.getComponent<Button>()) {
        if (!b->interactable)
          color = color * b->disabledTint;
        else if (b->pressed)
          color = color * b->pressedTint;
      }
      if (color.a > 0.001f &&
          !(img->fillMethod != Image::FillMethod::None && img->fillAmount <= 0)) {
        PixelRect rect = px;
        if (img->preserveAspect && !img->sprite.empty()) {
          if (auto info = renderer_->sprite(img->sprite);
              info && info->width > 0 && info->height > 0) {
            // Fits the largest rect of the sprite's shape and shares out the spare room by the
            // pivot. A square sprite in 200x100 becomes 100x100, moved right by 50 when the pivot
            // is 0.5. A sprite of unknown size keeps the full rect.
            float aspect = static_cast<float>(info->width) / static_cast<float>(info->height);
            float w = std::min(rect.w, rect.h * aspect), h = w / aspect;
            rect = {rect.x + (rect.w - w) * f.pivot.x, rect.y + (rect.h - h) * f.pivot.y, w, h};
          }
        }
        UiItem& item = frame_.addQuad(rect, color, img->sprite);
        item.rotation = f.rotation;
        item.pivot = f.pivot;
        item.fill = fillOf(img->fillMethod);
        item.fillAmount = clamp01(img->fillAmount);
        item.borderScale = k * std::min(std::fabs(f.scale.x), std::fabs(f.scale.y));
      }
    }
    if (const Text* text = o.getComponent<Text>();
        live(text) && !text->text.empty() && text->color.a > 0.001f) {
      auto add = [&](PixelRect rect, Color color) {
        UiItem& item =
            frame_.addText(text->text, rect, text->fontSize * k, color, alignOf(text->align));
        item.bold = text->bold;
        item.rotation = f.rotation;
        item.pivot = f.pivot;
        item.textScale = std::fabs(f.scale.y);
      };
      // The shadow is added before the text so that it lies underneath, and takes on the text's
      // alpha so that both fade together.
      if (const Shadow* shadow = o.getComponent<Shadow>(); live(shadow)) {
        Color c = shadow->effectColor;
        c.a *= text->color.a;
        Vec2 d = shadow->effectDistance * k;
        add({px.x + d.x, px.y + d.y, px.w, px.h}, c);
      }
      add(px, text->color);
    }
  }
  for (GameObject* ch : o.children())
    widget(*ch, childFrame(f, *ch), k);
}

// The list is sorted in place and stays sorted between rescans, so later frames mostly just
// compare neighbours, and a changed sortingOrder takes effect on the next frame.
void RenderSystem::fillUi(Engine& engine) {
  // Few canvases: an insertion sort keeps ties in scene order and never allocates.
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0; --j) {
      const Canvas* a = canvases_[j - 1].get();
      const Canvas* b = canvases_[j].get();
      if (!a || !b || a->sortingOrder <= b->sortingOrder) break;
      std::swap(canvases_[j - 1], canvases_[j]);
    }
  const Vec2 screen = engine.screenSize();
  for (const Ref<Canvas>& c : canvases_) {
    const Canvas* canvas = c.get();
    if (!live(canvas)) continue;
    const float k = canvas->scaleFactor(screen);
    const WidgetFrame root = canvasFrame(*canvas, screen);
    widget(canvas->gameObject(), root, k);
  }
}

void RenderSystem::onRender(Engine& engine) {
  if (!renderer_) return;
  engine.noteFrameDrawn();
  if (engine.sceneVersion() != seenVersion_) {
    rescan(engine);
    seenVersion_ = engine.sceneVersion();
  }
  frame_.clear();
  fillWorld(engine);
  if (frame_.drawWorld) {
    fillShadows(engine);
    fillParticles(engine);
  }
  fillUi(engine);

  const Vec2 screen = engine.screenSize();
  renderer_->beginFrame(static_cast<int>(screen.x), static_cast<int>(screen.y));
  renderer_->draw(frame_);
  renderer_->endFrame();
}

// Null is accepted: onRender then does nothing, and the sprite calls report failure.
void RenderSystem::setRenderer(Renderer* renderer) {
  renderer_ = renderer;
  // The batch a renderer has drawn may hold no vertices any more (the renderer let go of them
  // once it had its own copies): another renderer gets one built afresh.
  batch_.reset();
  batchKey_.clear();
  seenVersion_ = ~0ull;
}

}  // namespace engine
