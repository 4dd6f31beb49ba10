#include "platform/render/ui_geometry.h"

#include <cmath>

namespace engine {

namespace {

uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::lround(clamp01(v) * 255));
}

// Places points of the unrotated rect on screen (y up) and gives them their uvs and colour.
struct Placer {
  const UiItem& item;
  UvRect uv;
  float cs, sn;
  Vec2 pivot;
  uint8_t r, g, b, a;

  Placer(const UiItem& it, UvRect uvRect) : item(it), uv(uvRect) {
    float rad = it.rotation * kDeg2Rad;
    cs = std::cos(rad);
    sn = std::sin(rad);
    pivot = {it.rect.x + it.pivot.x * it.rect.w, it.rect.y + it.pivot.y * it.rect.h};
    r = toByte(it.color.r);
    g = toByte(it.color.g);
    b = toByte(it.color.b);
    a = toByte(it.color.a * it.opacity);
  }

  // (x, y) before rotation, (u, v) given.
  UiVertex at(float x, float y, float u, float v) const {
    float dx = x - pivot.x, dy = y - pivot.y;
    return {pivot.x + dx * cs - dy * sn, pivot.y + dx * sn + dy * cs, u, v, r, g, b, a};
  }
  // uv from the point's place in the item rect; pictures have v = 0 at their top row.
  UiVertex at(float x, float y) const {
    const PixelRect& rc = item.rect;
    float fx = rc.w != 0 ? (x - rc.x) / rc.w : 0, fy = rc.h != 0 ? (y - rc.y) / rc.h : 0;
    return at(x, y, lerp(uv.u0, uv.u1, fx), lerp(uv.v1, uv.v0, fy));
  }
};

void pushQuad(std::vector<UiVertex>& out, const UiVertex& bl, const UiVertex& br,
              const UiVertex& tr, const UiVertex& tl) {
  out.insert(out.end(), {bl, br, tr, bl, tr, tl});
}

// The part [x0, x1] x [y0, y1] of the item rect.
void pushRect(std::vector<UiVertex>& out, const Placer& p, float x0, float y0, float x1, float y1) {
  if (x1 <= x0 || y1 <= y0) return;
  pushQuad(out, p.at(x0, y0), p.at(x1, y0), p.at(x1, y1), p.at(x0, y1));
}

void pushSliced(std::vector<UiVertex>& out, const Placer& p, const SpriteInfo& s) {
  const PixelRect& rc = p.item.rect;
  float k = p.item.borderScale;
  float l = s.border.left * k, rt = s.border.right * k, t = s.border.top * k,
        bt = s.border.bottom * k;
  // Borders wider than the rect shrink together so the corners still meet.
  if (l + rt > rc.w && l + rt > 0) {
    float f = rc.w / (l + rt);
    l *= f;
    rt *= f;
  }
  if (t + bt > rc.h && t + bt > 0) {
    float f = rc.h / (t + bt);
    t *= f;
    bt *= f;
  }
  // Bottom to top on screen, while v runs from the picture's top row (v0) down.
  const float xs[4] = {rc.x, rc.x + l, rc.x + rc.w - rt, rc.x + rc.w};
  const float ys[4] = {rc.y, rc.y + bt, rc.y + rc.h - t, rc.y + rc.h};
  const UvRect& uv = p.uv;
  float sw = s.width > 0 ? static_cast<float>(s.width) : 1, sh = s.height > 0 ? s.height : 1.0f;
  const float us[4] = {uv.u0, lerp(uv.u0, uv.u1, s.border.left / sw),
                       lerp(uv.u0, uv.u1, 1 - s.border.right / sw), uv.u1};
  const float vs[4] = {uv.v1, lerp(uv.v1, uv.v0, s.border.bottom / sh),
                       lerp(uv.v1, uv.v0, 1 - s.border.top / sh), uv.v0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      pushQuad(out, p.at(xs[i], ys[j], us[i], vs[j]), p.at(xs[i + 1], ys[j], us[i + 1], vs[j]),
               p.at(xs[i + 1], ys[j + 1], us[i + 1], vs[j + 1]),
               p.at(xs[i], ys[j + 1], us[i], vs[j + 1]));
    }
}

void pushRadial(std::vector<UiVertex>& out, const Placer& p, float amount, bool reverse) {
  // Work on the square [-1, 1]^2 so the sweep is even in uv space whatever the aspect.
  const PixelRect& rc = p.item.rect;
  float mirror = reverse ? -1.0f : 1.0f;
  auto place = [&](Vec2 n) {
    return p.at(rc.x + (n.x * mirror + 1) * 0.5f * rc.w, rc.y + (n.y + 1) * 0.5f * rc.h);
  };
  float end = amount * 360.0f;
  Vec2 boundary[6];
  int count = 0;
  boundary[count++] = {0, 1};
  // Clockwise from the top, the corners sit at 45, 135, 225 and 315 degrees.
  const Vec2 corners[4] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  for (int i = 0; i < 4 && 45.0f + 90.0f * i < end; ++i)
    boundary[count++] = corners[i];
  if (end < 360.0f) {
    float rad = end * kDeg2Rad;
    Vec2 d{std::sin(rad), std::cos(rad)};
    float m = std::max(std::fabs(d.x), std::fabs(d.y));
    boundary[count++] = d * (1.0f / m);
  } else {
    boundary[count++] = {0, 1};
  }
  UiVertex center = place({0, 0});
  for (int i = 0; i + 1 < count; ++i)
    out.insert(out.end(), {center, place(boundary[i]), place(boundary[i + 1])});
}

}  // namespace

void appendQuadGeometry(std::vector<UiVertex>& out, const UiItem& item, UvRect uv,
                        const SpriteInfo* sprite) {
  const PixelRect& rc = item.rect;
  if (rc.w <= 0 || rc.h <= 0) return;
  Placer p(item, uv);
  float amount = clamp01(item.fillAmount);
  switch (item.fill) {
    case FillMethod::None:
      if (sprite && sprite->border.any())
        pushSliced(out, p, *sprite);
      else
        pushRect(out, p, rc.x, rc.y, rc.x + rc.w, rc.y + rc.h);
      break;
    case FillMethod::Horizontal:
      if (item.fillReverse)
        pushRect(out, p, rc.x + rc.w * (1 - amount), rc.y, rc.x + rc.w, rc.y + rc.h);
      else
        pushRect(out, p, rc.x, rc.y, rc.x + rc.w * amount, rc.y + rc.h);
      break;
    case FillMethod::Vertical:
      if (item.fillReverse)
        pushRect(out, p, rc.x, rc.y + rc.h * (1 - amount), rc.x + rc.w, rc.y + rc.h);
      else
        pushRect(out, p, rc.x, rc.y, rc.x + rc.w, rc.y + rc.h * amount);
      break;
    case FillMethod::Radial360:
      if (amount > 0) pushRadial(out, p, amount, item.fillReverse);
      break;
  }
}

void appendTextGeometry(std::vector<UiVertex>& out, const UiItem& item, float textW, float textH) {
  const PixelRect& rc = item.rect;
  textW *= item.textScale;
  textH *= item.textScale;
  float x = rc.x, y = rc.y;
  if (item.align == TextAlign::Center) x += (rc.w - textW) * 0.5f;
  if (item.align == TextAlign::Right) x += rc.w - textW;
  if (item.valign == TextVAlign::Middle) y += (rc.h - textH) * 0.5f;
  if (item.valign == TextVAlign::Top) y += rc.h - textH;
  if (item.rotation == 0 && item.textScale == 1) {
    // Whole pixels keep unrotated glyphs crisp.
    x = std::round(x);
    y = std::round(y);
  }
  Placer p(item, {});
  pushQuad(out, p.at(x, y, 0, 1), p.at(x + textW, y, 1, 1), p.at(x + textW, y + textH, 1, 0),
           p.at(x, y + textH, 0, 0));
}

}  // namespace engine
