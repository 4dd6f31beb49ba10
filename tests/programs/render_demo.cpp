// Draws a small driving scene (road, truck, traffic, scenery batch, fog, sky, shadow, snow and a
// HUD) and writes a screenshot: the visual check of the renderer.
//
//   render_demo [--out FILE] [--frames N] [--msaa N] [--interactive]
//
// --interactive keeps the window open (arrows turn and move the camera, F11 fullscreen, Escape
// quits). Exits 2 when there is no display.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/content/sprites.h"
#include "platform/core/log.h"
#include "platform/core/primitives.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/render/static_batch.h"
#include "platform/window/window.h"

using namespace engine;

namespace {

// One box of a vehicle. The local matrix places and sizes it in the vehicle's own frame, and
// addParts applies the vehicle's world matrix on top.
struct Part {
  MeshPtr mesh;
  Mat4 local;
  Material material;
};

Material colored(unsigned rgb) {
  Material m;
  m.color = Color::hex(rgb);
  return m;
}

// A low-poly truck from boxes, in its own frame (forward +Z, ground at y = 0).
std::vector<Part> truckParts() {
  // The parts share one mesh and get their shape from the scale. Positions are box centres for a
  // unit cube: the chassis at y 0.75 with height 0.35 spans 0.575 to 0.925.
  MeshPtr box = makeBox();
  auto at = [&](Vec3 pos, Vec3 size, unsigned rgb) {
    return Part{box, Mat4::trs(pos, Quat::identity(), size), colored(rgb)};
  };
  std::vector<Part> parts = {
      at({0, 1.55f, 2.6f}, {2.4f, 2.1f, 1.9f}, 0xd63a2f),       // cab
      at({0, 2.1f, 3.56f}, {2.1f, 0.9f, 0.05f}, 0x2b3a4a),      // windscreen
      at({0, 0.75f, 0}, {2.5f, 0.35f, 7.2f}, 0x3a3d42),         // chassis
      at({0, 1.05f, -1.0f}, {2.5f, 0.2f, 5.0f}, 0x6b4f35),      // cargo bed
      at({-0.6f, 1.65f, -0.2f}, {1.0f, 1.0f, 1.0f}, 0xc08a4b),  // crates
      at({0.6f, 1.65f, -0.2f}, {1.0f, 1.0f, 1.0f}, 0xb07a3e),
      at({0, 1.65f, -1.5f}, {1.1f, 1.0f, 1.1f}, 0xc99a5a),
      at({0, 2.55f, -0.8f}, {0.9f, 0.8f, 0.9f}, 0xa8743a),
  };
  // Three axles times two sides add six wheels to the eight boxes above. Centre height 0.5 is half
  // the wheel size of 1, so the wheels touch the ground; change both together.
  for (float z : {2.6f, -1.0f, -2.6f})
    for (float x : {-1.25f, 1.25f})
      parts.push_back(at({x, 0.5f, z}, {0.45f, 1.0f, 1.0f}, 0x1c1c1e));
  return parts;
}

std::vector<Part> carParts(unsigned body) {
  MeshPtr box = makeBox();
  auto at = [&](Vec3 pos, Vec3 size, unsigned rgb) {
    return Part{box, Mat4::trs(pos, Quat::identity(), size), colored(rgb)};
  };
  std::vector<Part> parts = {at({0, 0.75f, 0}, {1.9f, 0.7f, 4.2f}, body),
                             at({0, 1.35f, -0.3f}, {1.7f, 0.6f, 2.2f}, 0x2b3a4a)};
  for (float z : {1.3f, -1.3f})
    for (float x : {-0.9f, 0.9f})
      parts.push_back(at({x, 0.35f, z}, {0.3f, 0.7f, 0.7f}, 0x1c1c1e));
  return parts;
}

void addParts(RenderFrame& frame, const std::vector<Part>& parts, const Mat4& world) {
  // The local matrix must stay on the right, to act first. Swapped, a part's size would also scale
  // the vehicle's position.
  for (const Part& p : parts)
    frame.addItem(p.mesh, world * p.local, p.material);
}

std::shared_ptr<StaticBatch> buildScenery(Log& log) {
  StaticBatch::Builder builder;
  MeshPtr box = makeBox();
  uint32_t seed = 7;
  // The unsigned arithmetic wraps at 32 bits. The top 24 bits divided by 2^24 give a value from 0
  // up to, but not including, 1, and 24 bits fit a float exactly, so nothing rounds up to 1. The
  // seed is fixed, so the sequence repeats on each run; an extra call shifts all later values.
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  const Material trunk = colored(0x6b4a2f), leaves = colored(0x2f6b3a), rock = colored(0x8a8d91);
  // This makes 74 rows, from z -60 to 597, with a tree on both sides. Trunks stand 12 to 42 units
  // from the centre line, clear of the 10-unit-wide road.
  for (float z = -60; z < 600; z += 9) {
    for (float side : {-1.0f, 1.0f}) {
      float x = side * (12 + rnd() * 30);
      float h = 4 + rnd() * 5;
      // Trunk and crown overlap so that no gap shows. With h = 6 the trunk spans 0 to 3 and the
      // crown, centred at 4.5 and 3.6 high, spans 2.7 to 6.3.
      builder.add(box, Mat4::trs({x, h * 0.25f, z}, Quat::identity(), {0.6f, h * 0.5f, 0.6f}),
                  trunk);
      builder.add(
          box, Mat4::trs({x, h * 0.75f, z}, Quat::euler(0, rnd() * 90, 0), {3.0f, h * 0.6f, 3.0f}),
          leaves);
      // About half of the trees get a rock, 7.5 to 9.5 units out, between the road's edge at 5 and
      // the trees.
      if (rnd() < 0.5f) {
        float s = 0.8f + rnd() * 1.6f;
        builder.add(box,
                    Mat4::trs({side * (7.5f + rnd() * 2), s * 0.3f, z + 4},
                              Quat::euler(rnd() * 20, rnd() * 90, 0), {s, s * 0.7f, s * 1.2f}),
                    rock);
      }
    }
  }
  return builder.build(log);
}

void addHud(RenderFrame& frame, int w, int h, float t) {
  const float s = h / 720.0f;  // canvas scale for a 1280x720 reference
  // Laid out from the top-left like a page sketch; UI rects themselves are y-up.
  auto at = [&](float x, float top, float width, float height) {
    // Flips the vertical axis. With h = 720, a box 18 below the top and 84 high gets y = 618, its
    // lower edge measured from the bottom.
    return PixelRect{x, h - top - height, width, height};
  };
  const Color shade(0.08f, 0.1f, 0.14f, 0.72f);
  // Countdown panel at the top centre with a radial timer ring.
  frame.addQuad(at(w * 0.5f - 150 * s, 18 * s, 300 * s, 84 * s), shade, "panel").borderScale =
      0.6f * s;
  frame.addQuad(at(w * 0.5f - 132 * s, 30 * s, 60 * s, 60 * s), Color(1, 1, 1, 0.18f), "ring");
  // The same rectangle as the faint full ring before it, which stays visible as the track where
  // this one is not filled. The fill and the time text are fixed samples; nothing counts down.
  UiItem& ring =
      frame.addQuad(at(w * 0.5f - 132 * s, 30 * s, 60 * s, 60 * s), Color::hex(0xffc93c), "ring");
  ring.fill = FillMethod::Radial360;
  ring.fillAmount = 0.72f;
  frame.addText("02:00", at(w * 0.5f - 60 * s, 18 * s, 190 * s, 84 * s), 54 * s, Color::white())
      .bold = true;
  // Stars earned so far and the coin balance, top left.
  for (int i = 0; i < 3; ++i)
    frame.addQuad(at((24 + i * 58) * s, 24 * s, 54 * s, 54 * s),
                  i < 2 ? Color::hex(0xffd23f) : Color(1, 1, 1, 0.85f),
                  i < 2 ? "star" : "star_empty");
  frame.addQuad(at(20 * s, 92 * s, 190 * s, 52 * s), shade, "panel").borderScale = 0.4f * s;
  frame.addQuad(at(28 * s, 97 * s, 42 * s, 42 * s), Color::white(), "coin");
  frame
      .addText("1250", at(78 * s, 92 * s, 120 * s, 52 * s), 30 * s, Color::white(), TextAlign::Left)
      .bold = true;
  // Pause button, top right.
  frame.addQuad(at(w - 96 * s, 22 * s, 74 * s, 74 * s), Color::hex(0x3a86ff), "button")
      .borderScale = 0.5f * s;
  frame.addQuad(at(w - 80 * s, 36 * s, 42 * s, 42 * s), Color::white(), "pause");
  // Driving controls: steering wheel left, brake and throttle right.
  frame.addQuad(at(40 * s, h - 250 * s, 210 * s, 210 * s), Color(1, 1, 1, 0.85f), "steering_wheel")
      .rotation = 20 * std::sin(t);
  for (int i = 0; i < 2; ++i) {
    // The first pass makes the green throttle nearest the right edge, the second the red brake
    // beside it. At scale 1 they start 160 and 300 from the edge, and a width of 130 leaves a gap
    // of 10.
    PixelRect r = at(w - (i ? 300 : 160) * s, h - 170 * s, 130 * s, 130 * s);
    frame.addQuad(r, i ? Color::hex(0xe63946) : Color::hex(0x2a9d8f), "button").borderScale =
        0.7f * s;
    // The rectangle r is already y-up, so the icon is offset from it directly; passing it through
    // the helper again would flip it twice.
    frame.addQuad({r.x + 30 * s, r.y + 32 * s, 70 * s, 70 * s}, Color::white(),
                  i ? "arrow_down" : "arrow_up");
  }
  // A briefing-style button with a label.
  PixelRect ok = at(w * 0.5f - 110 * s, h - 110 * s, 220 * s, 76 * s);
  frame.addQuad(ok, Color::hex(0x52b788), "button").borderScale = 0.6f * s;
  frame.addText("DRIVE", ok, 34 * s, Color::white()).bold = true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "render_demo.png";
  int frames = 120, msaa = RendererOptions::kAutoMsaa;
  bool interactive = false;
  for (int i = 1; i < argc; ++i) {
    // An option that lacks its value as the last argument fails this test and ends in the usage
    // message, instead of reading past the arguments.
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
      out = argv[++i];
    else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
      frames = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--msaa") && i + 1 < argc)
      msaa = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--interactive"))
      interactive = true;
    else {
      std::fprintf(stderr,
                   "usage: render_demo [--out FILE] [--frames N] [--msaa N] [--interactive]\n");
      return 1;
    }
  }
  Log log;
  WindowOptions options;
  options.title = "Cargo Haul render demo";
  auto window = Window::create(options, log);
  if (!window) {
    std::fprintf(stderr, "render_demo: no display, nothing drawn\n");
    return 2;
  }
  // The renderer is created on the window and declared after it, so it is destroyed first. Keep
  // that order.
  auto renderer =
      createGlRenderer(*window, CH_SOURCE_DIR "/assets", log, {msaa, content::spriteCatalogue()});
  if (!renderer) return 1;

  MeshPtr ground = makePlane(2000, 2000, {250, 250});
  MeshPtr road = makePlane(10, 1200, {1, 120});
  Material grass;
  grass.texture = "grass";
  Material asphalt;
  asphalt.texture = "road";
  auto scenery = buildScenery(log);
  auto truck = truckParts();
  auto car = carParts(0x3a86ff);
  auto van = carParts(0xf4d35e);

  ParticleSystem snowfall(snowParticles(), 42);

  RenderFrame frame;
  frame.sky = *skyPreset("day");
  frame.fog = {true, Color(0.78f, 0.85f, 0.92f), 0, 350};
  frame.camera.farClip = 1000;
  Vec3 camPos{-3, 5.5f, -13}, target{0, 1.6f, 8};
  float yaw = 0;
  const float dt = 1.0f / 60;
  bool running = true;
  // Without --interactive the loop ends after the requested number of frames, or sooner on Quit or
  // Escape, since events are handled in both modes.
  for (int f = 0; running && (interactive || f < frames); ++f) {
    for (const InputEvent& e : window->pollEvents()) {
      if (e.type == InputEventType::Quit) running = false;
      if (e.type != InputEventType::KeyDown) continue;
      // Taps (and key repeat) are enough for a look around.
      if (e.name == "Escape") running = false;
      if (e.name == "F11") window->toggleFullscreen();
      if (e.name == "Left") yaw -= 5;
      if (e.name == "Right") yaw += 5;
      // Camera and target move together, so the viewing direction stays the same. The step is
      // along world z, whatever the yaw.
      if (e.name == "Up") camPos.z += 2, target.z += 2;
      if (e.name == "Down") camPos.z -= 2, target.z -= 2;
    }
    PixelSize px = window->drawableSize();
    // Items, batches, shadows, particles and HUD are added again for each frame. Sky, fog and far
    // clip are set once before the loop, which relies on clear leaving them alone.
    frame.clear();
    frame.camera.position = camPos;
    // The yaw is on the left, so it turns the finished view about the world's vertical axis and
    // keeps the downward tilt.
    frame.camera.rotation = Quat::euler(0, yaw, 0) * Quat::lookRotation(target - camPos);
    frame.addItem(ground, Mat4::identity(), grass);
    // The road lies 0.02 above the ground plane, because two surfaces at the same height would
    // flicker against each other in the depth test.
    frame.addItem(road, Mat4::translation({0, 0.02f, 500}), asphalt);
    addParts(frame, truck, Mat4::identity());
    addParts(frame, car, Mat4::trs({2.5f, 0, 28}, Quat::identity(), Vec3::one()));
    addParts(frame, van, Mat4::trs({-2.5f, 0, 60}, Quat::euler(0, 180, 0), Vec3::one()));
    // The frame receives a bare pointer, so the shared batch must stay alive until drawing is
    // over.
    frame.batches.push_back(scenery.get());
    frame.shadows.push_back({{0, 0.02f, 0.4f}, 4.6f, 0.55f});
    frame.shadows.push_back({{2.5f, 0.02f, 28}, 2.8f, 0.5f});
    frame.shadows.push_back({{-2.5f, 0.02f, 60}, 2.8f, 0.5f});
    snowfall.update(dt, camPos + Vec3{0, 4, 10});
    snowfall.appendTo(frame.particles);
    addHud(frame, px.width, px.height, f * dt);
    renderer->beginFrame(px.width, px.height);
    renderer->draw(frame);
    // The picture is taken once the last frame is drawn but before endFrame finishes it. With 120
    // frames that is f = 119. An interactive run saves none.
    if (!interactive && f == frames - 1 && !renderer->screenshot(out)) return 1;
    renderer->endFrame();
  }
  const RenderStats& st = renderer->stats();
  std::printf("render_demo: %d draw calls, %d triangles, %d culled -> %s\n", st.drawCalls,
              st.triangles, st.culled, out.c_str());
  return 0;
}
