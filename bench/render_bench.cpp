// Frame cost of a game-sized scene in a real 1280x720 window: ~200 moving draw items, a static
// batch of 2,000 boxes, 200 particles and 30 UI items. Reports median and 99th-percentile frame
// time, draw calls, and heap allocations per frame in steady state (target: none).
//
// Needs a display (run under xvfb-run); without one it says so and exits 0.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "game/content/sprites.h"
#include "platform/core/log.h"
#include "platform/core/primitives.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/render/static_batch.h"
#include "platform/window/window.h"

using namespace engine;

namespace {

struct Scene {
  MeshPtr box = makeBox();
  MeshPtr ground = makePlane(2000, 2000, {250, 250});
  Material materials[4];
  Material grass;
  std::shared_ptr<StaticBatch> scenery;
  ParticleSystem snow{[] {
                        ParticleSettings s = snowParticles();
                        s.rate = 100;
                        s.lifetime = 2;  // about 200 alive
                        return s;
                      }(),
                      9};

  Scene(Log& log, float cellSize) {
    const unsigned colours[4] = {0xd63a2f, 0x3a86ff, 0xf4d35e, 0x3a3d42};
    for (int i = 0; i < 4; ++i)
      materials[i].color = Color::hex(colours[i]);
    materials[3].texture = "road";
    grass.texture = "grass";
    StaticBatch::Builder builder(cellSize);
    for (int i = 0; i < 2000; ++i) {
      float x = (i % 2 ? 1 : -1) * (8.0f + (i * 37 % 40)), z = (i / 2) * 1.2f - 50;
      builder.add(box, Mat4::trs({x, 1, z}, Quat::euler(0, i * 13.0f, 0), {1.5f, 2, 1.5f}),
                  materials[i % 3]);
    }
    scenery = builder.build(log);
  }

  void fill(RenderFrame& frame, int w, int h, int frameNo) {
    frame.clear();
    frame.camera.position = {0, 6, -15 + frameNo * 0.05f};
    frame.camera.rotation = Quat::euler(12, 0, 0);
    frame.fog = {true, Color(0.78f, 0.85f, 0.92f), 0, 350};
    frame.addItem(ground, Mat4::identity(), grass);
    // 200 moving items: traffic and cargo turning in place.
    for (int i = 0; i < 199; ++i) {
      Vec3 pos{(i % 10) * 3.0f - 15, 0.5f + (i % 3), (i / 10) * 6.0f};
      frame.addItem(box, Mat4::trs(pos, Quat::euler(0, frameNo * 2.0f + i, 0), {1, 1, 2}),
                    materials[i % 4]);
    }
    frame.batches.push_back(scenery.get());
    for (int i = 0; i < 8; ++i)
      frame.shadows.push_back({{(i % 4) * 6.0f - 9, 0, (i / 4) * 12.0f}, 2.5f, 0.5f});
    snow.update(1.0f / 60, frame.camera.position + Vec3{0, 4, 10});
    snow.appendTo(frame.particles);
    // 30 UI items: panels, icons and labels of a HUD.
    for (int i = 0; i < 10; ++i) {
      PixelRect r{20.0f + i * 124, static_cast<float>(h - 90), 110, 64};
      frame.addQuad(r, Color(0.08f, 0.1f, 0.14f, 0.7f), "panel").borderScale = 0.5f;
      UiItem& icon =
          frame.addQuad({r.x + 6, r.y + 10, 44, 44}, Color::white(), i % 2 ? "star" : "coin");
      icon.fill = i == 0 ? FillMethod::Radial360 : FillMethod::None;
      icon.fillAmount = 0.6f;
      frame.addText(i == 0 ? "02:00" : "1250", {r.x + 50, r.y, 60, 64}, 22, Color::white());
    }
    (void)w;
  }
};

struct Result {
  double median, p99;
  int drawCalls, triangles;
  double allocationsPerFrame;
};

Result run(Window& window, Renderer& renderer, Scene& scene, int warmup, int frames) {
  RenderFrame frame;
  std::vector<double> times;
  times.reserve(static_cast<size_t>(frames));
  size_t allocations = 0;
  auto last = std::chrono::steady_clock::now();
  for (int f = 0; f < warmup + frames; ++f) {
    size_t before = bench::allocations();
    window.pollEvents();
    PixelSize px = window.drawableSize();
    scene.fill(frame, px.width, px.height, f);
    renderer.beginFrame(px.width, px.height);
    renderer.draw(frame);
    renderer.endFrame();
    auto now = std::chrono::steady_clock::now();
    if (f >= warmup) {
      allocations += bench::allocations() - before;
      times.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    }
    last = now;
  }
  std::sort(times.begin(), times.end());
  const RenderStats& st = renderer.stats();
  return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)],
          st.drawCalls, st.triangles, static_cast<double>(allocations) / frames};
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 600;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--instructions")) return 0;  // wall-clock with a GPU: no callgrind
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
      frames = std::max(10, std::atoi(argv[++i]));
    // Google Benchmark flags that the bench script passes to every bench are ignored here.
  }
  Log log;
  log.setEcho(false);
  WindowOptions options;
  options.title = "render bench";
  options.vsync = false;
  options.resizable = false;
  auto window = Window::create(options, log);
  if (!window) {
    std::printf("render_bench: no display available, skipped (run under xvfb-run)\n");
    return 0;
  }
  PixelSize px = window->drawableSize();
  std::printf("render_bench: %dx%d, %d measured frames after 120 warm-up frames\n", px.width,
              px.height, frames);
  // The scenery batch in one piece per material, and split into 100 m cells that the renderer
  // can skip when they are out of view or past the fog.
  struct Config {
    int msaa;
    float cellSize;
  } configs[] = {{4, 100}, {0, 100}, {0, 0}};
  for (const Config& c : configs) {
    Scene scene(log, c.cellSize);
    auto renderer = createGlRenderer(*window, CH_SOURCE_DIR "/assets", log,
                                     {c.msaa, content::spriteCatalogue()});
    if (!renderer) {
      std::printf("render_bench: GL set-up failed\n");
      return 1;
    }
    Result r = run(*window, *renderer, scene, 120, frames);
    std::printf(
        "  msaa %d, batch %s: frame median %.2f ms, p99 %.2f ms | %d draw calls, %d triangles | "
        "%.3f heap allocations per frame\n",
        c.msaa, c.cellSize > 0 ? "in 100 m cells" : "in one piece", r.median, r.p99, r.drawCalls,
        r.triangles, r.allocationsPerFrame);
  }
  return 0;
}
