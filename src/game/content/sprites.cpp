#include "game/content/sprites.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/sprite_sheet.h"

namespace content {

using namespace engine;

namespace {

// Signed distances in pixels, negative inside.
float circle(Vec2 p, Vec2 c, float r) {
  return std::hypot(p.x - c.x, p.y - c.y) - r;
}

// The corner radius r is part of `half`, so it must not exceed either half size. With half 62 and
// r 36, a point 62 px right of the centre has qx = 36 and qy = -26, which gives 36 + 0 - 36 = 0,
// exactly on the edge.
float roundBox(Vec2 p, Vec2 c, Vec2 half, float r) {
  float qx = std::fabs(p.x - c.x) - half.x + r, qy = std::fabs(p.y - c.y) - half.y + r;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// h is the position along a-b of the point nearest to p, clamped so that both ends become round
// caps. The points a and b must differ, or the division is 0/0.
float capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  float h = clamp01((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y));
  return std::hypot(pa.x - ba.x * h, pa.y - ba.y * h) - r;
}

// The outline closes itself from the last point back to the first. v must not be empty, and
// neighbouring points must differ because the edge length is a divisor. Either winding order
// works.
float polygon(Vec2 p, std::span<const Vec2> v) {
  // d holds the squared distance until the return, so one square root serves all the edges.
  float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
  float s = 1;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    float h = clamp01((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y));
    Vec2 b{w.x - e.x * h, w.y - e.y * h};
    d = std::min(d, b.x * b.x + b.y * b.y);
    // Each edge that a sideways ray from p crosses flips the sign, so an odd number of crossings
    // leaves s at -1, inside. Using >= for one end and < for the other counts a shared corner
    // once.
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// A soft edge one pixel wide: d = -0.5 gives 1, d = 0 gives 0.5 and d = 0.5 gives 0. This holds
// only while d is in sprite pixels, so a scaled shape must have its distance scaled back first.
float coverage(float d) {
  return clamp01(0.5f - d);
}

// With y down, positive degrees turn the point clockwise on screen. Turning the sample point turns
// the drawn shape the other way.
Vec2 rotateAbout(Vec2 p, Vec2 c, float degrees) {
  float a = degrees * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
  Vec2 d = p - c;
  return {c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs};
}

// Cheap lattice hash, periodic in `period` so that ground textures tile.
float hash2(int x, int y, int period) {
  // The second modulo brings negative cells into range: with period 64, cell -1 gives -1, then 63.
  // The period must not be 0.
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Blends the hashes of the four surrounding lattice corners, with eased fractions so that cell
// borders do not show as creases. `period` counts cells, not pixels: a 256 px tile with 4 px cells
// needs 64 to join up at its edges.
float valueNoise(float x, float y, int period) {
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - ix, fy = y - iy;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = hash2(ix, iy, period), b = hash2(ix + 1, iy, period);
  float c = hash2(ix, iy + 1, period), d = hash2(ix + 1, iy + 1, period);
  return lerp(lerp(a, b, fx), lerp(c, d, fx), fy);
}

using Sdf = float (*)(Vec2);
using Shade = float (*)(Vec2, float);
// Paints one pixel of a sprite (its centre, in sprite pixels, y down).
using Paint = Color (*)(Vec2);

// A white shape of distance `sdf`, shaded by `shade` (grey level) inside.
template <Sdf sdf, Shade shade = nullptr>
Color white(Vec2 p) {
  float d = sdf(p);
  float g = 1.0f;
  if constexpr (shade != nullptr) g = shade(p, d);
  return Color{g, g, g, coverage(d)};
}

// A white shape of distance `sdf` inside a dark rim `rim` pixels wide, so that it reads over
// snow and sky as well as over the road.
template <Sdf sdf, int rim>
Color rimmed(Vec2 p) {
  float d = sdf(p);
  float g = lerp(0.12f, 1.0f, coverage(d));
  return Color{g, g, g, coverage(d - static_cast<float>(rim))};
}

// Starts at the top (-90 degrees) and steps 36 degrees clockwise. Even indices are the five tips
// and odd ones the notches between them.
std::array<Vec2, 10> starPoints(Vec2 c, float outer, float inner) {
  std::array<Vec2, 10> pts;
  for (int i = 0; i < 10; ++i) {
    float a = (-90.0f + 36.0f * i) * kDeg2Rad, r = i % 2 ? inner : outer;
    pts[i] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
  }
  return pts;
}

float starSdf(Vec2 p, Vec2 c, float outer) {
  auto pts = starPoints(c, outer, outer * 0.48f);
  return polygon(p, pts);
}

// The shaft spans x 30 to 102 and the head starts at 98, so they overlap by 4 px and leave no
// seam. The other three arrows are turns of this one about (96, 96).
float arrowRight(Vec2 p) {
  const Vec2 head[3] = {{160, 96}, {98, 34}, {98, 158}};
  return std::min(polygon(p, head), roundBox(p, {66, 96}, {36, 20}, 5));
}

float gearSdf(Vec2 p) {
  const Vec2 c{96, 96};
  float d = circle(p, c, 58);
  for (int k = 0; k < 8; ++k) {
    // Turning the point back by 45 degrees per step lets one box at the right stand for all eight
    // teeth. The box spans radii 50 to 82, so its root is buried in the disc of radius 58.
    Vec2 q = rotateAbout(p, c, -45.0f * k);
    d = std::min(d, roundBox(q, {c.x + 66, c.y}, {16, 13}, 4));
  }
  return std::max(d, -circle(p, c, 24));
}

float lockSdf(Vec2 p) {
  float body = roundBox(p, {96, 124}, {54, 42}, 12);
  float shackle = std::fabs(circle(p, {96, 78}, 32)) - 9;
  // Below the ring's centre the lower half of the circle gives way to straight legs. They sit at x
  // 64 and 128, which is 96 minus and plus the radius 32, so they meet the arch without a step,
  // and they end inside the body.
  if (p.y > 78)
    shackle = std::min(capsule(p, {64, 78}, {64, 110}, 9), capsule(p, {128, 78}, {128, 110}, 9));
  float keyhole = std::min(circle(p, {96, 114}, 11), roundBox(p, {96, 134}, {5, 16}, 2));
  return std::max(std::min(body, shackle), -keyhole);
}

float homeSdf(Vec2 p) {
  const Vec2 house[7] = {{96, 26}, {174, 98}, {150, 98}, {150, 168}, {42, 168}, {42, 98}, {18, 98}};
  // The door box reaches y 170, past the floor at 168, so the cut opens through the bottom of the
  // house.
  return std::max(polygon(p, house), -roundBox(p, {96, 144}, {17, 26}, 3));
}

float retrySdf(Vec2 p) {
  const Vec2 c{96, 96};
  const float r = 56, th = 13;
  float angle = std::atan2(p.y - c.y, p.x - c.x) * kRad2Deg;  // -90 is straight up
  float d;
  // Inside the gap the nearest part of the ring is one of its two ends, so the distance is taken
  // to round caps there. The arrow head then covers the end at the top and points clockwise into
  // the gap.
  if (angle > -90 && angle < -35) {
    Vec2 e1{c.x, c.y - r};
    Vec2 e2{c.x + r * std::cos(-35 * kDeg2Rad), c.y + r * std::sin(-35 * kDeg2Rad)};
    d = std::min(circle(p, e1, th), circle(p, e2, th));
  } else {
    d = std::fabs(circle(p, c, r)) - th;
  }
  const Vec2 head[3] = {{c.x + 34, c.y - r}, {c.x - 8, c.y - r - 30}, {c.x - 8, c.y - r + 30}};
  return std::min(d, polygon(p, head));
}

// A loudspeaker with two sound waves (the sound setting).
float speakerSdf(Vec2 p) {
  const Vec2 body[6] = {{26, 82}, {74, 82}, {136, 44}, {136, 148}, {74, 110}, {26, 110}};
  float d = std::min(polygon(p, body), roundBox(p, {140, 96}, {9, 58}, 5));
  // Limiting the rings to x > 160 leaves only the arcs to the right of the cone, 11 px thick,
  // reaching x 168 and 188 at their centre lines.
  if (p.x > 160)
    for (float r : {34.0f, 54.0f})
      d = std::min(d, std::fabs(circle(p, {134, 96}, r)) - 5.5f);
  return d;
}

// The loudspeaker struck through (sound off).
float speakerOffSdf(Vec2 p) {
  // The same body and cone as in speakerSdf; keep the two in step, or the icon shifts when one
  // replaces the other. The cross takes the place of the waves.
  const Vec2 body[6] = {{26, 82}, {74, 82}, {136, 44}, {136, 148}, {74, 110}, {26, 110}};
  float d = std::min(polygon(p, body), roundBox(p, {140, 96}, {9, 58}, 5));
  return std::min(
      d, std::min(capsule(p, {150, 70}, {182, 122}, 8), capsule(p, {182, 70}, {150, 122}, 8)));
}

// A truck's air horn: two trumpets of different lengths on a bar, flaring to the right.
float hornSdf(Vec2 p) {
  // One trumpet along height y: a cone that widens from 9 px either side at x0 to `bell` at x1,
  // closed by a rounded lip.
  auto trumpet = [&](float y, float x0, float x1, float bell) {
    const Vec2 cone[4] = {{x0, y - 9}, {x1, y - bell}, {x1, y + bell}, {x0, y + 9}};
    return std::min(polygon(p, cone), roundBox(p, {x1, y}, {6, bell}, 4));
  };
  float d = std::min(trumpet(68, 44, 172, 30), trumpet(128, 44, 136, 24));
  d = std::min(d, roundBox(p, {40, 98}, {14, 46}, 6));    // the bracket
  return std::min(d, capsule(p, {40, 98}, {16, 98}, 9));  // the air line
}

// A ring with a gap whose opacity fades round it: spun, it reads as "busy".
Color spinner(Vec2 p) {
  const Vec2 c{96, 96};
  float a = std::atan2(p.y - c.y, p.x - c.x) * kRad2Deg + 180;  // 0..360
  float d = std::fabs(circle(p, c, 76)) - 13;
  // The angle starts at the left and runs clockwise. The first 40 degrees are empty, then opacity
  // climbs to 1: at 200 degrees it is (200 - 40) / 320 = 0.5.
  float fade = a < 40 ? 0 : (a - 40) / 320;
  return {1, 1, 1, coverage(d) * fade};
}

// Stars that carry their own colour (their image keeps a white tint while the sprite changes): an
// earned one in gold, and the dark slot of one not earned.
Color colouredStar(Vec2 p, Color fill, Color rim) {
  float d = starSdf(p, {96, 100}, 92);
  Color c = d > -6 ? rim : fill;
  // Multiplies instead of assigning, so a fill or rim that is itself translucent stays so.
  c.a *= coverage(d);
  return c;
}

// Level badges: a rounded tile, warm when the level is open, slate with a lock when it is not.
Color levelBadge(Vec2 p, bool open) {
  const Color top = open ? Color::hex(0xffb347) : Color::hex(0x5b6b80);
  const Color bottom = open ? Color::hex(0xe67e22) : Color::hex(0x3a4656);
  float d = roundBox(p, {96, 96}, {92, 92}, 34);
  float t = clamp01(p.y / 192);
  Color col{lerp(top.r, bottom.r, t), lerp(top.g, bottom.g, t), lerp(top.b, bottom.b, t), 1};
  if (d > -6) col = {col.r * 0.75f, col.g * 0.75f, col.b * 0.75f, 1};  // the rim
  if (!open) {
    // Draws the lock at 1/3.2 of its size, about 60 px for its 192 px square, with its centre at
    // (150, 40). Dividing the distance by 3.2 brings it back to badge pixels, so the edge stays
    // one pixel soft.
    float lock = lockSdf({(p.x - 150) * 3.2f + 96, (p.y - 40) * 3.2f + 96});
    float k = coverage(lock / 3.2f) * 0.85f;
    col = {lerp(col.r, 0.85f, k), lerp(col.g, 0.88f, k), lerp(col.b, 0.92f, k), 1};
  }
  // Alpha comes last because the rim and lock steps above rebuild the colour with alpha 1.
  col.a = coverage(d);
  return col;
}

float pedalSdf(Vec2 p) {
  float d = roundBox(p, {80, 120}, {66, 110}, 26);
  // Four grooves, 44 px apart, at y 54, 98, 142 and 186.
  for (int k = 0; k < 4; ++k)
    d = std::max(d, -roundBox(p, {80, 54 + 44.0f * k}, {44, 7}, 7));
  return d;
}

float videoSdf(Vec2 p) {
  const Vec2 lens[3] = {{124, 96}, {172, 60}, {172, 132}};
  return std::min(roundBox(p, {76, 96}, {56, 42}, 14), polygon(p, lens));
}

// Each shaft ends inside its arrow head, where the head is wider than the shaft, so the round cap
// there does not show.
float swapSdf(Vec2 p) {
  const Vec2 right[3] = {{124, 36}, {170, 70}, {124, 104}};
  const Vec2 left[3] = {{68, 88}, {22, 122}, {68, 156}};
  float d = std::min(capsule(p, {36, 70}, {130, 70}, 11), polygon(p, right));
  return std::min(d, std::min(capsule(p, {62, 122}, {156, 122}, 11), polygon(p, left)));
}

// A crate seen from the side: a frame and a diagonal brace in a darker shade of its tint.
Color crate(Vec2 p) {
  const Vec2 c{96, 96};
  float d = roundBox(p, c, {80, 80}, 12);
  float brace = std::fabs((p.x - c.x) + (p.y - c.y)) * 0.7071f;
  float g = (d > -16 || brace < 11) ? 0.68f : 1.0f;
  return {g, g, g, coverage(d)};
}

// A carton seen from the side: its edges, the lid's seam across and a band of tape down it.
Color box(Vec2 p) {
  const Vec2 c{96, 96};
  float d = roundBox(p, c, {80, 72}, 8);
  float g = d > -12 || std::fabs(p.y - c.y) < 5 ? 0.68f : std::fabs(p.x - c.x) < 14 ? 0.84f : 1.0f;
  return {g, g, g, coverage(d)};
}

// A drum standing up: its rim and two hoops in a darker shade of its tint.
Color barrel(Vec2 p) {
  const Vec2 c{96, 96};
  float d = roundBox(p, c, {60, 84}, 20);
  float g = d > -10 || std::fabs(std::fabs(p.y - c.y) - 40) < 7 ? 0.68f : 1.0f;
  return {g, g, g, coverage(d)};
}

Color coin(Vec2 p) {
  const Vec2 c{96, 96};
  const Color rim = Color::hex(0xc98a0c), face = Color::hex(0xf6c02c), star = Color::hex(0xffe27a);
  float outer = circle(p, c, 88);
  // Paints from the outside in: rim colour, face within radius 72, then the star. Each blend has
  // its own soft edge, and the outer radius of 88 goes into alpha at the end.
  float t = coverage(circle(p, c, 72));
  Color col{lerp(rim.r, face.r, t), lerp(rim.g, face.g, t), lerp(rim.b, face.b, t), 1};
  float s = coverage(starSdf(p, c, 48));
  col = {lerp(col.r, star.r, s), lerp(col.g, star.g, s), lerp(col.b, star.b, s), 1};
  col.a = coverage(outer);
  return col;
}

Color road(Vec2 p) {
  // u across the road, v along it; one tile is one dash and one gap of the centre line.
  float u = p.x / 256.0f, v = p.y / 256.0f;
  // In both layers cell size times period is 256 (4 x 64 and 16 x 16), the tile's width, so the
  // grain has no seam. A change to one factor needs the other changed too.
  float grain =
      valueNoise(p.x / 4, p.y / 4, 64) * 0.05f + valueNoise(p.x / 16, p.y / 16, 16) * 0.04f;
  float g = 0.30f + grain;
  Color col{g, g, g + 0.01f, 1};
  auto paint = [&](float lo, float hi, bool dashed) {
    if (u < lo || u > hi || (dashed && v > 0.5f)) return;
    col = {0.9f, 0.9f, 0.86f, 1};
  };
  paint(0.04f, 0.065f, false);
  paint(0.935f, 0.96f, false);
  paint(0.488f, 0.512f, true);
  return col;
}

Color grass(Vec2 p) {
  // 8 x 32 and 32 x 8 both give the 256 px tile. The weights add up to 1, so n stays within 0..1.
  float n = valueNoise(p.x / 8, p.y / 8, 32) * 0.6f + valueNoise(p.x / 32, p.y / 32, 8) * 0.4f;
  return {0.30f + 0.10f * n, 0.48f + 0.14f * n, 0.20f + 0.06f * n, 1};
}

// A route's card: its sky over its land, the road running off to the horizon, and what stands
// beside it in that theme (dunes and cacti, a skyline and lamps, snowy peaks and pines, rolling
// hills and trees). 256 x 160, y down; the colours are the themes' own.
struct RouteLook {
  Color skyTop, skyHorizon, far, ground, road;
};

Color mix(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), 1};
}

Color routeCard(Vec2 p, int theme) {
  static const RouteLook kLooks[] = {
      {Color::hex(0x4f8fd6), Color::hex(0xf3d9b0), Color::hex(0xc99a5b), Color::hex(0xd2b27a),
       Color::hex(0x5a534c)},
      {Color::hex(0x6f8fb0), Color::hex(0xc9cfd4), Color::hex(0x55606e), Color::hex(0x7c8a78),
       Color::hex(0x3d4045)},
      {Color::hex(0x8fb1d4), Color::hex(0xeef3f8), Color::hex(0x9fb2c6), Color::hex(0xe9eef3),
       Color::hex(0x4a4f57)},
      {Color::hex(0x5d9bd1), Color::hex(0xd7e3c3), Color::hex(0x4f7f3c), Color::hex(0x6f9c4b),
       Color::hex(0x6b5a45)},
  };
  const RouteLook& k = kLooks[std::clamp(theme, 1, 4) - 1];
  constexpr float kHorizon = 92, kW = 256, kH = 160;
  const float x = p.x, y = p.y;
  Color col = mix(k.skyTop, k.skyHorizon, std::clamp(y / kHorizon, 0.0f, 1.0f));
  // The far land against the sky.
  float farTop = kHorizon;
  switch (theme) {
    case 1:  // dunes
      farTop = kHorizon - 8 - 7 * std::sin(x / 30.0f) - 4 * std::sin(x / 11.0f + 1);
      break;
    case 2: {  // a skyline of blocks
      const int block = static_cast<int>(x / 18);
      farTop = kHorizon - 14 - 30 * hash2(block, 3, 64);
      break;
    }
    case 3: {  // peaks, their tops white
      const float peak = std::fabs(std::fmod(x + 20, 70.0f) - 35);
      farTop = kHorizon - 44 + peak * 1.1f + 6 * std::sin(x / 9.0f);
      break;
    }
    default:  // rolling hills
      farTop = kHorizon - 16 - 10 * std::sin(x / 40.0f + 0.5f) - 5 * std::sin(x / 17.0f);
      break;
  }
  if (y > farTop && y <= kHorizon) {
    col = k.far;
    if (theme == 3 && y < farTop + 10) col = Color::hex(0xf7fafc);
    if (theme == 2 && hash2(static_cast<int>(x / 4), static_cast<int>(y / 5), 64) > 0.72f)
      col = Color::hex(0xf4d58d);  // lit windows
  }
  if (y > kHorizon) {
    const float depth = (y - kHorizon) / (kH - kHorizon);  // 0 at the horizon, 1 at the front
    col = mix(mix(k.ground, k.skyHorizon, 0.35f), k.ground, depth);
    // The road: a strip narrowing to a point at the middle of the horizon.
    const float half = 4 + depth * 70, centre = kW * 0.5f;
    if (std::fabs(x - centre) < half) {
      col = k.road;
      const float u = (x - centre) / half;
      const bool dash = std::fmod(std::pow(depth, 0.5f) * 14, 1.0f) < 0.5f;
      if (std::fabs(u) < 0.04f && dash) col = Color::hex(0xf5f1e6);
      if (std::fabs(u) > 0.9f) col = theme == 2 ? Color::hex(0xc0392b) : Color::hex(0xe6e2d6);
    }
    // What stands beside the road, nearer ones bigger.
    for (int i = 0; i < 6; ++i) {
      const float d = 0.15f + 0.16f * static_cast<float>(i);
      const float side = i % 2 == 0 ? -1.0f : 1.0f;
      const float baseY = kHorizon + d * (kH - kHorizon);
      const float baseX = centre + side * (4 + d * 70 + 12 + 40 * d);
      const float s = 4 + 22 * d;
      const Vec2 q{x - baseX, baseY - y};  // up from the foot
      if (q.y < 0 || q.y > s * 1.6f || std::fabs(q.x) > s) continue;
      switch (theme) {
        case 1:
          if (std::fabs(q.x) < s * 0.12f ||
              (q.y > s * 0.5f && q.y < s * 0.62f && std::fabs(q.x) < s * 0.4f) ||
              (q.y > s * 0.62f && q.y < s * 0.9f &&
               std::fabs(std::fabs(q.x) - s * 0.34f) < s * 0.08f))
            col = Color::hex(0x3f8f4a);  // a cactus
          break;
        case 2:
          if (std::fabs(q.x) < s * 0.06f && q.y < s * 1.5f) col = Color::hex(0x2c3e50);  // a lamp
          if (q.y > s * 1.4f && q.y < s * 1.5f && std::fabs(q.x + side * s * 0.2f) < s * 0.25f)
            col = Color::hex(0xfff2b0);
          break;
        case 3:
          if (q.y < s * 0.2f && std::fabs(q.x) < s * 0.08f)
            col = Color::hex(0x6b4a2f);
          else if (q.y >= s * 0.2f &&
                   std::fabs(q.x) < s * 0.55f * (1 - (q.y - s * 0.2f) / (s * 1.4f)))
            col =
                std::fmod(q.y, s * 0.35f) < s * 0.07f ? Color::hex(0xf4f7fa) : Color::hex(0x2f5d3f);
          break;
        default:
          if (q.y < s * 0.5f && std::fabs(q.x) < s * 0.09f)
            col = Color::hex(0x6b4a2f);
          else if (circle(q, {0, s * 0.95f}, s * 0.55f) < 0)
            col = Color::hex(0x3e7d32);
          break;
      }
    }
  }
  return col;
}

// Panels: a gentle top-to-bottom gradient and a darker rim so a tinted panel reads as a shape.
float panelSdf(Vec2 p) {
  return roundBox(p, {64, 64}, {62, 62}, 36);
}
float panelShade(Vec2 p, float d) {
  float g = lerp(1.0f, 0.88f, p.y / 128);
  return d > -4 ? g * 0.8f : g;
}

float buttonSdf(Vec2 p) {
  return roundBox(p, {64, 64}, {62, 62}, 40);
}
float buttonShade(Vec2 p, float d) {
  if (p.y > 112) return 0.72f;  // the lip under the face
  return lerp(1.0f, 0.9f, p.y / 112) * (d > -3 ? 0.85f : 1.0f);
}

float circleSdf(Vec2 p) {
  return circle(p, {128, 128}, 126);
}
float ringSdf(Vec2 p) {
  return std::fabs(circle(p, {128, 128}, 112)) - 14;
}

float bigStarSdf(Vec2 p) {
  return starSdf(p, {128, 134}, 124);
}
float bigStarShade(Vec2, float d) {
  return d > -7 ? 0.82f : 1.0f;
}
float starOutlineSdf(Vec2 p) {
  return std::fabs(starSdf(p, {128, 134}, 114)) - 9;
}

float steeringWheelSdf(Vec2 p) {
  const Vec2 c{128, 128};
  float d = std::fabs(circle(p, c, 100)) - 17;
  d = std::min(d, circle(p, c, 30));
  d = std::min(d, capsule(p, c, {c.x - 96, c.y}, 13));
  d = std::min(d, capsule(p, c, {c.x + 96, c.y}, 13));
  d = std::min(d, capsule(p, c, {c.x, c.y + 96}, 13));
  return std::max(d, -circle(p, c, 12));
}

template <int degrees>
float turnedArrow(Vec2 p) {
  return arrowRight(rotateAbout(p, {96, 96}, degrees));
}

float pauseSdf(Vec2 p) {
  return std::min(roundBox(p, {66, 96}, {20, 62}, 8), roundBox(p, {126, 96}, {20, 62}, 8));
}
float playSdf(Vec2 p) {
  const Vec2 tri[3] = {{62, 34}, {164, 96}, {62, 158}};
  return polygon(p, tri);
}
float closeSdf(Vec2 p) {
  return std::min(capsule(p, {48, 48}, {144, 144}, 15), capsule(p, {144, 48}, {48, 144}, 15));
}

Color goldStar(Vec2 p) {
  return colouredStar(p, Color::hex(0xffc93c), Color::hex(0xd9a21b));
}
Color starSlot(Vec2 p) {
  return colouredStar(p, Color::hex(0x1b2638, 0.85f), Color::hex(0x0b1524, 0.9f));
}

template <bool open>
Color badge(Vec2 p) {
  return levelBadge(p, open);
}

float pedalShade(Vec2 p, float d) {
  return lerp(1.0f, 0.82f, p.y / 240) * (d > -5 ? 0.78f : 1.0f);
}

Color roadAlongU(Vec2 p) {
  return road({p.y, p.x});
}

template <int theme>
Color route(Vec2 p) {
  return routeCard(p, theme);
}

// Every sprite: its size, nine-slice border and whether it tiles, and how it is painted.
struct Sprite {
  SpriteArt art;
  Paint paint;
};

constexpr SpriteBorder kNoBorder{};
constexpr Sprite kSprites[] = {
    {{"panel", 128, 128, {44, 44, 44, 44}, false}, white<panelSdf, panelShade>},
    {{"button", 128, 128, {48, 48, 48, 48}, false}, white<buttonSdf, buttonShade>},
    {{"circle", 256, 256, kNoBorder, false}, white<circleSdf>},
    {{"ring", 256, 256, kNoBorder, false}, white<ringSdf>},
    {{"star", 256, 256, kNoBorder, false}, white<bigStarSdf, bigStarShade>},
    {{"star_empty", 256, 256, kNoBorder, false}, white<starOutlineSdf>},
    {{"steering_wheel", 256, 256, kNoBorder, false}, rimmed<steeringWheelSdf, 7>},
    {{"arrow_left", 192, 192, kNoBorder, false}, white<turnedArrow<180>>},
    {{"arrow_right", 192, 192, kNoBorder, false}, white<arrowRight>},
    {{"arrow_up", 192, 192, kNoBorder, false}, white<turnedArrow<90>>},
    {{"arrow_down", 192, 192, kNoBorder, false}, white<turnedArrow<-90>>},
    {{"pause", 192, 192, kNoBorder, false}, white<pauseSdf>},
    {{"play", 192, 192, kNoBorder, false}, white<playSdf>},
    {{"gear", 192, 192, kNoBorder, false}, white<gearSdf>},
    {{"coin", 192, 192, kNoBorder, false}, coin},
    {{"crate", 192, 192, kNoBorder, false}, crate},
    {{"box", 192, 192, kNoBorder, false}, box},
    {{"barrel", 192, 192, kNoBorder, false}, barrel},
    {{"close", 192, 192, kNoBorder, false}, white<closeSdf>},
    {{"home", 192, 192, kNoBorder, false}, white<homeSdf>},
    {{"retry", 192, 192, kNoBorder, false}, white<retrySdf>},
    {{"lock", 192, 192, kNoBorder, false}, white<lockSdf>},
    {{"horn", 192, 192, kNoBorder, false}, white<hornSdf>},
    {{"speaker", 192, 192, kNoBorder, false}, white<speakerSdf>},
    {{"speaker_off", 192, 192, kNoBorder, false}, white<speakerOffSdf>},
    {{"spinner", 192, 192, kNoBorder, false}, spinner},
    {{"star_gold", 192, 192, kNoBorder, false}, goldStar},
    {{"star_slot", 192, 192, kNoBorder, false}, starSlot},
    {{"level_open", 192, 192, kNoBorder, false}, badge<true>},
    {{"level_locked", 192, 192, kNoBorder, false}, badge<false>},
    {{"pedal", 160, 240, kNoBorder, false}, white<pedalSdf, pedalShade>},
    {{"video", 192, 192, kNoBorder, false}, white<videoSdf>},
    {{"swap", 192, 192, kNoBorder, false}, white<swapSdf>},
    {{"road", 256, 256, kNoBorder, true}, road},
    {{"road_strip", 256, 256, kNoBorder, true}, roadAlongU},
    {{"grass", 256, 256, kNoBorder, true}, grass},
    {{"route_1", 256, 160, kNoBorder, false}, route<1>},
    {{"route_2", 256, 160, kNoBorder, false}, route<2>},
    {{"route_3", 256, 160, kNoBorder, false}, route<3>},
    {{"route_4", 256, 160, kNoBorder, false}, route<4>},
};

// The catalogue's list: the table's art, in the table's order.
constexpr auto kArt = [] {
  std::array<SpriteArt, std::size(kSprites)> art{};
  for (std::size_t i = 0; i < art.size(); ++i)
    art[i] = kSprites[i].art;
  return art;
}();

// Art the table does not know paints magenta, plain to see.
Color unknown(Vec2) {
  return {1, 0, 1, 1};
}

Paint paintFor(std::string_view name) {
  for (const Sprite& s : kSprites)
    if (s.art.name == name) return s.paint;
  return unknown;
}

}  // namespace

Bitmap paintSprite(const SpriteArt& art) {
  Bitmap image(art.width, art.height);
  const Paint paint = paintFor(art.name);
  for (int y = 0; y < art.height; ++y)
    for (int x = 0; x < art.width; ++x) {
      Color c = paint({x + 0.5f, y + 0.5f});
      uint8_t* px = image.pixel(x, y);
      px[0] = static_cast<uint8_t>(std::lround(clamp01(c.r) * 255));
      px[1] = static_cast<uint8_t>(std::lround(clamp01(c.g) * 255));
      px[2] = static_cast<uint8_t>(std::lround(clamp01(c.b) * 255));
      px[3] = static_cast<uint8_t>(std::lround(clamp01(c.a) * 255));
    }
  return image;
}

SpriteCatalogue spriteCatalogue() {
  return {kArt, &paintSprite};
}

SpriteCatalogue spriteCataloguePaintedAhead() {
  struct Ahead {
    std::future<engine::SpriteSheet> sheet;
    std::atomic<bool> taken{false};
  };
  auto ahead = std::make_shared<Ahead>();
  ahead->sheet = std::async(std::launch::async, [] { return buildSpriteSheet(spriteCatalogue()); });
  SpriteCatalogue catalogue = spriteCatalogue();
  // Handed out once; asked again (a second renderer), the renderer makes its own.
  catalogue.takeSheet = [ahead](engine::SpriteSheet& out) {
    if (ahead->taken.exchange(true)) return false;
    out = ahead->sheet.get();
    return true;
  };
  return catalogue;
}

}  // namespace content
