// What the scene layer hands the renderer each frame: plain data, no GPU types.
//
// The frame is meant to be kept and refilled: clear() keeps every list's storage (and the strings
// inside reused slots), so a steady scene fills it without touching the heap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/mesh.h"

namespace engine {

class StaticBatch;

struct CameraView {
  Vec3 position;
  Quat rotation;    // the camera looks along rotation * +Z, with rotation * +Y up
  float fovY = 60;  // vertical field of view, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
};

struct Light {
  Vec3 direction{-0.35f, -0.85f, 0.4f};  // the way the light travels (need not be normalised)
  Color color{1.0f, 0.96f, 0.9f};
  Color ambient{0.45f, 0.47f, 0.52f};
};

// Linear fog by distance from the camera.
struct Fog {
  bool enabled = false;
  Color color{0.72f, 0.8f, 0.87f};
  float start = 0;
  float end = 350;
};

// Background gradient from `top` (straight up) to `horizon`; with fog on, the last stretch above
// the horizon fades into the fog colour so that far geometry melts into the sky.
struct Sky {
  Color top = Color::hex(0x3f7fcf);
  Color horizon = Color::hex(0xc4dcef);
};
// The gradient of a named sky setting: "day", "sunset", "dusk", "overcast", "snow", "night",
// "desert" (case-insensitive); nullopt for a name we do not know.
std::optional<Sky> skyPreset(std::string_view name);

struct DrawItem {
  MeshPtr mesh;
  Mat4 model;
  Material material;
  Vec2 uvOffset;  // added to the mesh uvs (scrolling textures)
  void reset();
};

struct ShadowItem {
  Vec3 position;  // on the ground under the vehicle
  float radius = 1;
  float strength = 0.6f;  // darkness at the centre, 0..1
};

enum class ParticleShape : uint8_t { Round, Square };
struct Particle {
  Vec3 position;
  float size = 0.1f;  // world units, edge of the camera-facing quad
  Color color = Color::white();
  float rotation = 0;  // degrees in the screen plane
  ParticleShape shape = ParticleShape::Round;
};

enum class UiKind : uint8_t { Quad, Text };
enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };
enum class TextAlign : uint8_t { Left, Center, Right };
enum class TextVAlign : uint8_t { Top, Middle, Bottom };

// Drawable pixels in the widget model's screen frame: origin at the bottom-left corner, y up
// (pointer events use the same frame).
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;  // x, y: bottom-left corner
};

// One 2D item: a quad (plain or with a sprite, optionally filled) or a text.
struct UiItem {
  UiKind kind = UiKind::Quad;
  PixelRect rect;
  float rotation = 0;      // degrees, counter-clockwise on screen, about the pivot
  Vec2 pivot{0.5f, 0.5f};  // in the rect, (0, 0) bottom-left, (1, 1) top-right
  Color color = Color::white();
  float opacity = 1;

  // Quad. A sprite with borders is drawn nine-sliced unless it is filled.
  std::string sprite;  // empty: plain colour
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;
  // Fill from the other end: horizontal from the right, vertical from the top, radial
  // counter-clockwise (radial fills start at the top and run clockwise otherwise).
  bool fillReverse = false;
  float borderScale = 1;  // scales sliced borders, e.g. by the canvas scale factor

  // Text: white glyphs tinted by `color`, placed in `rect` by the alignments.
  std::string text;
  float fontSize = 24;  // pixels
  bool bold = false;
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  bool wrap = false;  // wrap at the rect's width (line breaks always break)
  // The rendered string is drawn at this multiple of its size: a text inside a scaling tween
  // keeps one texture instead of rendering a new size every frame.
  float textScale = 1;

  void reset();
};

// A list whose slots survive clear(): add() hands back a reset slot whose strings keep their
// capacity. Everything past size() is stale and never read.
template <class T>
class SlotList {
 public:
  T& add() {
    if (count_ == slots_.size()) slots_.emplace_back();
    return slots_[count_++];
  }
  T& add(const T& value) { return add() = value; }
  void clear() {
    for (size_t i = 0; i < count_; ++i)
      slots_[i].reset();
    count_ = 0;
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  T& operator[](size_t i) { return slots_[i]; }
  const T& operator[](size_t i) const { return slots_[i]; }
  T* begin() { return slots_.data(); }
  T* end() { return slots_.data() + count_; }
  const T* begin() const { return slots_.data(); }
  const T* end() const { return slots_.data() + count_; }

 private:
  std::vector<T> slots_;
  size_t count_ = 0;
};

struct RenderFrame {
  // Off for screens that are only UI: the world pass is skipped and the screen cleared.
  bool drawWorld = true;
  Color clearColor = Color::black();
  CameraView camera;
  Light light;
  Fog fog;
  Sky sky;

  SlotList<DrawItem> items;
  // Must stay alive until draw() returns; a renderer that keeps copies of their meshes may let go
  // of their vertices (StaticBatch::releaseVertices).
  std::vector<StaticBatch*> batches;
  std::vector<ShadowItem> shadows;
  std::vector<Particle> particles;
  SlotList<UiItem> ui;  // drawn in order, after the world

  // Empties the lists; camera, light, fog and sky stay as they are.
  void clear();
  DrawItem& addItem(const MeshPtr& mesh, const Mat4& model, const Material& material);
  UiItem& addQuad(PixelRect rect, Color color, std::string_view sprite = {});
  UiItem& addText(std::string_view text, PixelRect rect, float fontSize, Color color,
                  TextAlign align = TextAlign::Center);
};

Mat4 viewMatrix(const CameraView& camera);
Mat4 projectionMatrix(const CameraView& camera, float aspect);
// Where a world point lands in drawable pixels (origin bottom-left, y up); nullopt when it is
// behind the camera.
std::optional<Vec2> worldToScreen(const CameraView& camera, Vec3 world, float width, float height);

}  // namespace engine
