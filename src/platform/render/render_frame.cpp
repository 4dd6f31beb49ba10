/*
 * Fills the lists of things to draw in a frame, looks up sky presets, and turns a camera into
 * matrices and screen positions. The add functions set the common fields of a new entry and return
 * it, so the caller can adjust the rest. worldToScreen uses the same two matrix functions as
 * anyone drawing with them, so its positions agree with theirs.
 */
#include "platform/render/render_frame.h"

#include <array>
#include <cctype>

namespace engine {

namespace {

// The casts matter: tolower is undefined for negative values, which a plain char can hold for
// non-ASCII bytes.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

struct NamedSky {
  std::string_view name;
  Sky sky;
};

constexpr std::array kSkies{
    NamedSky{"day", {Color::hex(0x3f7fcf), Color::hex(0xc4dcef)}},
    NamedSky{"sunset", {Color::hex(0x3b4a8c), Color::hex(0xf4a261)}},
    NamedSky{"dusk", {Color::hex(0x1d2b53), Color::hex(0x8c6d9e)}},
    NamedSky{"overcast", {Color::hex(0x7d8894), Color::hex(0xc9ced3)}},
    NamedSky{"snow", {Color::hex(0x9fb4c8), Color::hex(0xe8eef3)}},
    NamedSky{"night", {Color::hex(0x060b1c), Color::hex(0x27365a)}},
    NamedSky{"desert", {Color::hex(0x4a90c8), Color::hex(0xf1dcb0)}},
};

}  // namespace

// The whole name must match, apart from case: "Sunset" finds "sunset", while an unknown name gives
// nullopt and leaves the fallback to the caller.
std::optional<Sky> skyPreset(std::string_view name) {
  for (const NamedSky& s : kSkies)
    if (sameName(s.name, name)) return s.sky;
  return std::nullopt;
}

// Fields are set one by one so that cleared strings can keep their storage. A field added to the
// struct needs a line here too, or a reset entry carries its old value.
void DrawItem::reset() {
  mesh.reset();
  model = Mat4::identity();
  material.color = Color::white();
  material.texture.clear();
  material.unlit = false;
  material.transparent = false;
  uvOffset = {};
}

void UiItem::reset() {
  kind = UiKind::Quad;
  rect = {};
  rotation = 0;
  pivot = {0.5f, 0.5f};
  color = Color::white();
  opacity = 1;
  sprite.clear();
  fill = FillMethod::None;
  fillAmount = 1;
  fillReverse = false;
  borderScale = 1;
  text.clear();
  fontSize = 24;
  bold = false;
  align = TextAlign::Center;
  valign = TextVAlign::Middle;
  wrap = false;
  textScale = 1;
}

void RenderFrame::clear() {
  items.clear();
  batches.clear();
  shadows.clear();
  particles.clear();
  ui.clear();
}

DrawItem& RenderFrame::addItem(const MeshPtr& mesh, const Mat4& model, const Material& material) {
  DrawItem& item = items.add();
  item.mesh = mesh;
  item.model = model;
  item.material = material;
  return item;
}

// Sets no kind, so it relies on the entry arriving as a Quad, the state UiItem::reset gives.
UiItem& RenderFrame::addQuad(PixelRect rect, Color color, std::string_view sprite) {
  UiItem& item = ui.add();
  item.rect = rect;
  item.color = color;
  item.sprite.assign(sprite);
  return item;
}

UiItem& RenderFrame::addText(std::string_view text, PixelRect rect, float fontSize, Color color,
                             TextAlign align) {
  UiItem& item = ui.add();
  item.kind = UiKind::Text;
  item.rect = rect;
  item.color = color;
  item.text.assign(text);
  item.fontSize = fontSize;
  item.align = align;
  return item;
}

Mat4 viewMatrix(const CameraView& camera) {
  // The inverse of the camera's own transform: the move is undone first, then the turn. The
  // conjugate is the inverse only for a unit quaternion, hence normalized. An unturned camera at z
  // = -10 sees the world origin at z = 10.
  return Mat4::rotation(camera.rotation.normalized().conjugate()) *
         Mat4::translation(-camera.position);
}

Mat4 projectionMatrix(const CameraView& camera, float aspect) {
  // A zero or negative aspect, as from an empty window, falls back to a square view.
  return Mat4::perspective(camera.fovY, aspect > 0 ? aspect : 1.0f, camera.nearClip,
                           camera.farClip);
}

std::optional<Vec2> worldToScreen(const CameraView& camera, Vec3 world, float width, float height) {
  Vec3 v = viewMatrix(camera).transformPoint(world);
  // At or behind the camera the division below would blow up or mirror the point. Points off to
  // the side still get a position, outside the screen's range.
  if (v.z <= 1e-4f) return std::nullopt;
  Mat4 p = projectionMatrix(camera, height > 0 ? width / height : 1.0f);
  // Only the x and y scales of the projection are needed, with v.z as the perspective divisor. On
  // a screen 800 wide, x = 0.5 maps to 600.
  float x = p.m[0] * v.x / v.z, y = p.m[5] * v.y / v.z;
  return Vec2{(x * 0.5f + 0.5f) * width, (y * 0.5f + 0.5f) * height};
}

}  // namespace engine
