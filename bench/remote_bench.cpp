// The remote configuration's costs on the main thread:
//   parse      reading the main and the category document (parse + every value), per document
//   pictures   frames of a window while eight pictures download and decode, against idle frames
//              of the same scene before they come and after they show (decoding and mip levels
//              run on the download worker, textures are made on the renderer's texture thread;
//              "in frames" is the fallback without that thread, a share of pixels each frame)
//   startup    game time and wall time from launch to the menu scene for a returning player, with
//              the configuration server reachable, refusing, and accepting but never answering
// Wall-clock (with a GPU for `pictures`): no callgrind mode.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/allocator.h"
#include "app/standard_systems.h"
#include "bench_support.h"
#include "game/progress/static_variables.h"
#include "game/promo/exit_page.h"
#include "game/remote_ads/remote_pictures.h"
#include "game/remote_ads/xml_reader.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/promo_panels.h"
#include "platform/core/engine.h"
#include "platform/render/picture_codec.h"
#include "platform/storage/prefs.h"
#include "platform/storage/storage.h"
#include "platform/web/xml.h"
#include "platform/window/game_window.h"
#include "platform/window/window.h"
#include "support/game_process.h"
#include "support/http_server.h"
#include "support/remote_rig.h"
#include "support/temp_dir.h"

namespace {

using test::displayAvailable;

using Clock = std::chrono::steady_clock;
using bench::ms;

void parse() {
  test::RemoteRig rig;
  rig.create("http://127.0.0.1:1/none.xml");
  const std::string main = test::readFile(test::kSampleContent / "adsetup.xml");
  const std::string category =
      test::readFile(test::kSampleContent / "commonmenuadxml" / "simulation.xml");
  constexpr int kRounds = 20000;
  for (const auto& [name, text] : {std::pair{"main", main}, std::pair{"category", category}}) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
      std::string error;
      auto doc = web::XmlDocument::parse(text, error);
      if (std::string(name) == "main")
        rig.reader->GetXMlData(*doc);
      else
        rig.reader->ReadCategoryDocument(*doc);
    }
    std::printf("parse %-8s %6zu bytes: %.2f us per document\n", name, text.size(),
                ms(Clock::now() - t0) * 1000.0 / kRounds);
    rig.engine->log().drain();
  }
}

// A 1024 x 1024 picture of noise: as slow to decode as a PNG of that size gets.
void writeNoisePictures(const std::filesystem::path& dir, int count) {
  engine::Log log;
  std::mt19937 rng(7);
  for (int n = 0; n < count; ++n) {
    engine::Bitmap b(1024, 1024);
    for (auto& v : b.rgba)
      v = static_cast<uint8_t>(rng() & 0xff);
    for (int i = 3; i < static_cast<int>(b.rgba.size()); i += 4)
      b.rgba[i] = 255;
    engine::savePng(b, dir / ("noise_" + std::to_string(n) + ".png"), log);
  }
}

// Starts the picture downloads for the exit page's entries (a behaviour owns the routines).
struct PictureHost : engine::Behaviour {
  ENGINE_COMPONENT(PictureHost)
};

// `root` serves the eight pictures `names`.
void picturesWhileDrawing(const char* what, const std::filesystem::path& root,
                          const std::vector<std::string>& names, bool textureThread = true) {
  if (!displayAvailable()) {
    std::printf("pictures: no display, skipped (run under xvfb-run)\n");
    return;
  }
  test::TempDir dir;
  test::HttpServer server(root);
  engine::Engine::Options options;
  options.dataDir = dir / "data";
  engine::Engine e(options);
  e.log().setEcho(false);
  app::addStandardSystems(e, app::AudioOutput::Silent);
  std::vector<engine::Image*> images;
  PictureHost* host = nullptr;
  e.batch([&] {
    engine::GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    host = &canvas.addComponent<PictureHost>();
    for (int i = 0; i < 8; ++i) {
      engine::GameObject& o = e.createObject("Picture" + std::to_string(i), &canvas);
      auto& rect = o.addComponent<engine::RectTransform>();
      rect.sizeDelta = {150, 150};
      o.transform().setLocalPosition({-560.0f + 160 * i, 0, 0});
      images.push_back(&o.addComponent<engine::Image>());
    }
  });
  engine::GameWindowOptions wo = app::gameWindowOptions(e);
  wo.vsync = false;
  wo.renderer.textureThread = textureThread;
  auto window = engine::GameWindow::open(e, wo);
  if (!window) {
    std::printf("pictures: no window, skipped\n");
    return;
  }
  constexpr float kFrame = 1.0f / 60.0f;
  // The main thread's own CPU time: what it spends, not what the busy machine takes from it.
  auto timedFrame = [&] {
    const double t0 = bench::threadCpuMs();
    window->frame(kFrame);
    return bench::threadCpuMs() - t0;
  };
  // Warm up: the same pictures once before the measurement, so the driver's first-use work (the
  // software rasterizer compiles a shader variant per new kind of texture, tens of ms each) is
  // not counted against the downloads.
  for (int i = 0; i < 8; ++i)
    host->startRoutine(
        pictures::downloadInto(e, images[i], server.url("/" + names[i]), server.url("/")));
  for (int i = 0; i < 600 && (i < 60 || web::WebClient::of(e)->busy()); ++i)
    window->frame(kFrame);
  for (int i = 0; i < 30; ++i)
    window->frame(kFrame);
  for (auto* img : images)
    img->sprite.clear();
  std::vector<double> idle;
  for (int i = 0; i < 120; ++i)
    idle.push_back(timedFrame());

  const auto t0 = Clock::now();
  for (int i = 0; i < 8; ++i)
    host->startRoutine(
        pictures::downloadInto(e, images[i], server.url("/" + names[i]), server.url("/")));
  const auto* web = web::WebClient::of(e);
  std::vector<double> busy;
  for (int i = 0; i < 6000 && web->busy(); ++i)
    busy.push_back(timedFrame());
  // The frames that take the last pictures in (one a frame).
  auto shownCount = [&] {
    int n = 0;
    for (auto* img : images)
      n += !img->sprite.empty();
    return n;
  };
  for (int i = 0; i < 60 && shownCount() < 8; ++i)
    busy.push_back(timedFrame());
  const double all = ms(Clock::now() - t0);
  const int shown = shownCount();
  std::vector<double> after;
  for (int i = 0; i < 120; ++i)
    after.push_back(timedFrame());
  const bench::Series a = bench::summarize(idle), b = bench::summarize(busy),
                      c = bench::summarize(after);
  int slow = 0;
  for (double t : busy)
    slow += t > a.max + 2;
  std::uintmax_t bytes = 0;
  for (const std::string& n : names)
    bytes += std::filesystem::file_size(root / n);
  std::printf(
      "pictures (%s): %d of 8 (%.0f KiB in all) in %.0f ms over %zu frames, %d of them more than "
      "2 ms over the idle maximum\n"
      "  main-thread CPU per idle frame   median %.2f ms, max %.2f ms (none shown)\n"
      "  main-thread CPU per idle frame   median %.2f ms, max %.2f ms (all shown)\n"
      "  main-thread CPU per busy frame   median %.2f ms, max %.2f ms (over the idle maximum: "
      "%+.2f ms)\n",
      what, shown, bytes / 1024.0, all, busy.size(), slow, a.median, a.max, c.median, c.max,
      b.median, b.max, b.max - a.max);
}

// Launch to the menu scene for a returning player, the configuration document at `xmlLink`.
void startupWith(const char* what, const std::string& xmlLink) {
  test::TempDir dir;
  engine::Engine::Options options;
  options.dataDir = dir.path();
  engine::Engine e(options);
  e.log().setEcho(false);
  auto prefs = app::openPreferences(e);
  StaticVariables::SessionCount(1);
  app::addStandardSystems(e, app::AudioOutput::Silent);
  e.addSystem<engine::SpriteSizes>();
  scenes::GameScenesOptions so;
  so.configuration.network = GameConfigs::NetworkReachability::ReachableViaLocalAreaNetwork;
  so.configuration.xmlLink = xmlLink;
  so.configuration.contentHosts = {web::fileUrl(test::kSampleContent),
                                   web::fileUrl(test::kSampleContent)};
  scenes::addGameScenes(e, so);
  e.scenes().loadFirst(0);
  const auto t0 = Clock::now();
  int frames = 0;
  for (; frames < 60 * 60 && e.scenes().activeName() != "MainMenu"; ++frames)
    e.runFrame(1.0f / 60.0f);
  std::printf("startup %-28s menu after %.2f s of game time, %.0f ms of wall time\n", what,
              frames / 60.0, ms(Clock::now() - t0));
  StaticVariables::bindStore(nullptr);
}

void startup() {
  test::HttpServer server(test::kSampleContent);
  server.route("/blackhole.xml", {.hang = true});
  startupWith("(server reachable)", server.url("/adsetup.xml"));
  startupWith("(connection refused)", "http://127.0.0.1:1/adsetup.xml");
  startupWith("(server never answers)", server.url("/blackhole.xml"));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--instructions")) return 0;  // wall-clock only
  app::tuneAllocator();                                     // as the game does
  parse();
  picturesWhileDrawing("the sample content's", test::kSampleContent / "pictures",
                       {"icon_1.png", "icon_2.png", "icon_3.png", "native_1.png", "native_2.png",
                        "lcad.png", "menuad.png", "exit_1.png"});
  {
    test::TempDir noise;
    writeNoisePictures(noise.path(), 8);
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i)
      names.push_back("noise_" + std::to_string(i) + ".png");
    picturesWhileDrawing("1024x1024 noise", noise.path(), names);
    picturesWhileDrawing("1024x1024 noise, in frames", noise.path(), names, false);
  }
  startup();
  return 0;
}
