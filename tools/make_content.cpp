// Paints the pictures of the bundled sample content (content/pictures): icons and banners for
// made-up games, each marked "SAMPLE". Run it from the build folder after changing the art:
//   build/release/make_content content/pictures
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/bitmap.h"
#include "platform/core/log.h"
#include "platform/render/picture_codec.h"

namespace {

// Draws a small set of pictures entirely in code and writes them as PNG files into the folder
// given on the command line. A table of games supplies a name, three colours and a vehicle shape
// for each. For every output file, main picks a table entry and a size; one function then layers a
// vertical gradient, the vehicle, a corner tag and, if asked, the name. Shapes and letters alike
// end in a single clipped, blending pixel write, so later layers cover earlier ones and may run
// over the edge.
struct Rgb {
  int r, g, b;
};

// A 5x7 font, one byte per column, bit 0 the top row.
const uint8_t* glyph(char c) {
  static const uint8_t digits[10][5] = {
      {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
      {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31},
      {0x18, 0x14, 0x12, 0x7F, 0x10}, {0x27, 0x45, 0x45, 0x45, 0x39},
      {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
      {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}};
  static const uint8_t letters[26][5] = {
      {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36},
      {0x3E, 0x41, 0x41, 0x41, 0x22}, {0x7F, 0x41, 0x41, 0x22, 0x1C},
      {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x09, 0x01},
      {0x3E, 0x41, 0x49, 0x49, 0x7A}, {0x7F, 0x08, 0x08, 0x08, 0x7F},
      {0x00, 0x41, 0x7F, 0x41, 0x00}, {0x20, 0x40, 0x41, 0x3F, 0x01},
      {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
      {0x7F, 0x02, 0x0C, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F},
      {0x3E, 0x41, 0x41, 0x41, 0x3E}, {0x7F, 0x09, 0x09, 0x09, 0x06},
      {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
      {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01},
      {0x3F, 0x40, 0x40, 0x40, 0x3F}, {0x1F, 0x20, 0x40, 0x20, 0x1F},
      {0x3F, 0x40, 0x38, 0x40, 0x3F}, {0x63, 0x14, 0x08, 0x14, 0x63},
      {0x07, 0x08, 0x70, 0x08, 0x07}, {0x61, 0x51, 0x49, 0x45, 0x43}};
  static const uint8_t dash[5] = {0x08, 0x08, 0x08, 0x08, 0x08};
  static const uint8_t blank[5] = {0, 0, 0, 0, 0};
  if (c >= '0' && c <= '9') return digits[c - '0'];
  if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
  return c == '-' ? dash : blank;
}

// Blends c over the pixel with weight a out of 255 and drops coordinates outside the bitmap, which
// lets callers draw without clipping. With a = 150, black over a channel of 255 leaves 255 * 105 /
// 255 = 105. Keep a within 0..255, or the result leaves the byte range. The pixel always ends up
// opaque.
void put(engine::Bitmap& b, int x, int y, Rgb c, int a = 255) {
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return;
  uint8_t* p = b.pixel(x, y);
  p[0] = static_cast<uint8_t>((c.r * a + p[0] * (255 - a)) / 255);
  p[1] = static_cast<uint8_t>((c.g * a + p[1] * (255 - a)) / 255);
  p[2] = static_cast<uint8_t>((c.b * a + p[2] * (255 - a)) / 255);
  p[3] = 255;
}

void rect(engine::Bitmap& b, int x0, int y0, int w, int h, Rgb c, int a = 255) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      put(b, x, y, c, a);
}

// Scans one pixel beyond the radius to leave room for the soft edge.
void disc(engine::Bitmap& b, float cx, float cy, float r, Rgb c) {
  for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; ++y)
    for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; ++x) {
      // Signed distance from the pixel's centre to the rim, negative inside. Pixels up to one unit
      // outside fade out: d = 0.25 gives an opacity of 191.
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r;
      if (d < 1) put(b, x, y, c, d <= 0 ? 255 : static_cast<int>(255 * (1 - d)));
    }
}

// Each character takes five columns and a gap, and the gap after the last one is taken off:
// "SAMPLE" at scale 2 is 6 * 6 * 2 - 2 = 70 pixels. An empty string gives -scale.
int textWidth(std::string_view s, int scale) {
  return static_cast<int>(s.size()) * 6 * scale - scale;
}

void text(engine::Bitmap& b, std::string_view s, int x, int y, int scale, Rgb c) {
  for (char ch : s) {
    const uint8_t* g = glyph(ch);
    // Each set bit becomes a scale by scale block. The shift binds tighter than the &, so the test
    // reads bit number row of the column.
    for (int col = 0; col < 5; ++col)
      for (int row = 0; row < 7; ++row)
        if (g[col] >> row & 1) rect(b, x + col * scale, y + row * scale, scale, scale, c);
    x += 6 * scale;
  }
}

void centredText(engine::Bitmap& b, std::string_view s, int y, int scale, Rgb c) {
  text(b, s, (b.width - textWidth(s, scale)) / 2, y, scale, c);
}

struct Game {
  const char* name;
  Rgb top, bottom, accent;
  int shape;  // 0 train, 1 crane, 2 tractor, 3 ferry, 4 roller, 5 plough
};

// The order matters, because main picks entries by index. Names need capitals, since the font has
// no lower case.
const Game kGames[] = {
    {"RAIL RUNNER", {40, 90, 170}, {15, 30, 70}, {240, 200, 60}, 0},
    {"CRANE DOCK", {230, 130, 40}, {120, 50, 20}, {250, 230, 200}, 1},
    {"FARM TRACTOR", {90, 170, 70}, {30, 80, 30}, {230, 60, 50}, 2},
    {"SKY FERRY", {130, 90, 200}, {40, 25, 90}, {250, 250, 250}, 3},
    {"ROAD ROLLER", {210, 60, 60}, {90, 20, 30}, {250, 210, 60}, 4},
    {"SNOW PLOUGH", {80, 190, 210}, {20, 70, 110}, {250, 140, 40}, 5},
};

// The game's vehicle, drawn in the box (x, y, w, h).
void vehicle(engine::Bitmap& b, const Game& g, int x, int y, int w, int h) {
  const Rgb body = g.accent, dark{30, 30, 36};
  const float wheel = h * 0.16f;
  switch (g.shape) {
    case 0:  // locomotive
      rect(b, x, y + h / 3, w * 2 / 3, h / 2, body);
      rect(b, x + w * 2 / 3, y + h / 6, w / 3, h * 2 / 3, body);
      rect(b, x + w / 8, y + h / 8, w / 10, h / 4, dark);
      break;
    case 1:  // crane
      rect(b, x + w / 5, y, w / 10, h * 4 / 5, body);
      rect(b, x + w / 5, y, w * 3 / 4, h / 10, body);
      // The cable starts under the jib and ends at h/10 + h/2 = 3h/5, where the load begins. Its
      // width is fixed at 3 pixels and does not scale.
      rect(b, x + w * 4 / 5, y + h / 10, 3, h / 2, dark);
      rect(b, x + w * 3 / 4, y + h * 3 / 5, w / 8, h / 8, dark);
      rect(b, x, y + h * 4 / 5, w / 2, h / 6, body);
      return;
    case 2:  // tractor
      rect(b, x + w / 6, y + h / 2, w * 2 / 3, h / 4, body);
      rect(b, x + w / 2, y + h / 6, w / 3, h / 2, body);
      disc(b, x + w * 0.75f, y + h * 0.8f, wheel * 1.6f, dark);
      disc(b, x + w * 0.25f, y + h * 0.85f, wheel, dark);
      return;
    case 3:  // ferry
      rect(b, x + w / 10, y + h / 2, w * 4 / 5, h / 4, body);
      rect(b, x + w / 3, y + h / 4, w / 3, h / 4, body);
      rect(b, x, y + h * 3 / 4, w, h / 10, Rgb{60, 140, 220});
      return;
    case 4:  // roller
      disc(b, x + w * 0.2f, y + h * 0.72f, h * 0.26f, dark);
      rect(b, x + w / 3, y + h / 3, w / 2, h / 3, body);
      rect(b, x + w / 2, y + h / 8, w / 4, h / 4, body);
      disc(b, x + w * 0.78f, y + h * 0.8f, wheel, dark);
      return;
    // Any shape number outside 0 to 4 lands here too.
    default:  // plough
      rect(b, x + w / 4, y + h / 3, w * 3 / 5, h / 3, body);
      rect(b, x + w * 3 / 5, y + h / 8, w / 4, h / 4, body);
      rect(b, x, y + h / 3, w / 6, h / 2, Rgb{220, 220, 230});
      break;
  }
  // Drawn last so that the wheels cover the lower edge of the body.
  disc(b, x + w * 0.35f, y + h * 0.85f, wheel, dark);
  disc(b, x + w * 0.75f, y + h * 0.85f, wheel, dark);
}

// Needs h of at least 2, as the gradient divides by h - 1 to reach the bottom colour exactly on
// the last row.
engine::Bitmap picture(const Game& g, int w, int h, bool showName) {
  engine::Bitmap b(w, h);
  for (int y = 0; y < h; ++y) {
    const float t = static_cast<float>(y) / (h - 1);
    const Rgb c{static_cast<int>(g.top.r + (g.bottom.r - g.top.r) * t),
                static_cast<int>(g.top.g + (g.bottom.g - g.top.g) * t),
                static_cast<int>(g.top.b + (g.bottom.b - g.top.b) * t)};
    rect(b, 0, y, w, 1, c);
  }
  const int scale = std::max(1, std::min(w, h) / 64);
  // Reserves the name's strip at its largest size, 7 rows at twice the scale, plus a margin. For
  // 512x256 the scale is 4 and the strip 72, leaving 184 rows, of which the vehicle takes 110.
  const int nameSpace = showName ? 7 * scale * 2 + 4 * scale : 0;
  const int vw = w * 3 / 5, vh = (h - nameSpace) * 3 / 5;
  vehicle(b, g, (w - vw) / 2, (h - nameSpace - vh) / 2 + 4 * scale, vw, vh);
  // The "SAMPLE" tag: these games do not exist.
  rect(b, 0, 0, textWidth("SAMPLE", scale) + 4 * scale, 11 * scale, Rgb{0, 0, 0}, 150);
  // The offset of 2 * scale centres the text in its box, whose height of 11 is 7 rows plus 2 above
  // and 2 below.
  text(b, "SAMPLE", 2 * scale, 2 * scale, scale, Rgb{255, 255, 255});
  if (showName) {
    // Shrinks the name until it fits between the side margins. "ROAD ROLLER" at 512 wide starts at
    // 8, needing 520 pixels against 496 allowed, and settles at 7 with 455.
    int s = scale * 2;
    while (s > 1 && textWidth(g.name, s) > w - 4 * scale)
      --s;
    centredText(b, g.name, h - 7 * s - 3 * scale, s, Rgb{255, 255, 255});
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_content OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  engine::Log log;
  bool ok = true;
  auto save = [&](const engine::Bitmap& b, const std::string& name) {
    // The save comes before && ok, so one failure doesn't stop the remaining pictures from being
    // written, yet still makes the exit code 1.
    ok = engine::savePng(b, out / name, log) && ok;
  };
  for (int i = 0; i < 3; ++i)
    save(picture(kGames[i], 128, 128, false), "icon_" + std::to_string(i + 1) + ".png");
  for (int i = 0; i < 2; ++i)
    save(picture(kGames[3 + i], 512, 256, true), "native_" + std::to_string(i + 1) + ".png");
  save(picture(kGames[5], 512, 256, true), "lcad.png");
  save(picture(kGames[0], 640, 360, true), "menuad.png");
  for (int i = 0; i < 4; ++i)
    save(picture(kGames[(i + 1) % 6], 256, 256, true), "exit_" + std::to_string(i + 1) + ".png");
  return ok ? 0 : 1;
}
