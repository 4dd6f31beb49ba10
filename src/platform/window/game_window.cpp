/*
 * Ties a window, its renderer, the render system and the input to an engine that it refers to but
 * doesn't own. Opening builds them in order of dependence and closing undoes that in reverse where
 * it matters. In between, each frame feeds events and size to the engine before running it.
 */
#include "platform/window/game_window.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/core/engine.h"
#include "platform/core/launch_clock.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"
#include "platform/window/window_input.h"

namespace engine {

namespace {

void startupLine(Log& log, const char* what) {
  log.info(
      {"start-up: ", what, " at ", std::to_string(std::lround(millisecondsSinceLaunch())), " ms"});
}

}  // namespace

// The clock's starting point is arbitrary, so only differences between two calls mean anything.
double GameWindow::now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

GameWindow::GameWindow(Engine& engine) : engine_(engine) {}

// An early return destroys the half-built game, which is why the destructor checks the render
// system and input for null.
std::unique_ptr<GameWindow> GameWindow::open(Engine& engine, const GameWindowOptions& options) {
  std::unique_ptr<GameWindow> game(new GameWindow(engine));
  game->openedAt_ = now();
  WindowOptions wo;
  wo.title = engine.app().productName;
  wo.width = options.width;
  wo.height = options.height;
  wo.fullscreen = options.fullscreen;
  wo.vsync = options.vsync;
  wo.visible = options.visible;
  game->window_ = Window::create(wo, engine.log());
  if (!game->window_) return nullptr;
  startupLine(engine.log(), "window open");
  game->renderer_ =
      createGlRenderer(*game->window_, options.assetRoot, engine.log(), options.renderer);
  if (!game->renderer_) return nullptr;
  startupLine(engine.log(), "renderer ready");
  // An engine may already have a render system, for instance from an earlier window; it is given
  // the new renderer, and `options.render` applies only to one added here.
  if (RenderSystem* rs = engine.system<RenderSystem>()) {
    rs->setRenderer(game->renderer_.get());
    game->renderSystem_ = rs;
  } else {
    game->renderSystem_ = &engine.addSystem<RenderSystem>(*game->renderer_, options.render);
  }
  game->input_ = std::make_unique<WindowInput>(engine);
  PixelSize px = game->window_->drawableSize();
  engine.setScreenSize({static_cast<float>(px.width), static_cast<float>(px.height)});
  return game;
}

GameWindow::~GameWindow() {
  // The engine may outlive this window, so its render system must let go of the renderer before
  // that is destroyed, and held keys must be released.
  if (renderSystem_) renderSystem_->setRenderer(nullptr);
  if (input_) input_->releaseAll();
  renderer_.reset();  // needs the window's GL context
  window_.reset();
}

void GameWindow::frame(float seconds) {
  for (const InputEvent& e : window_->pollEvents()) {
    switch (e.type) {
      case InputEventType::Quit:
        engine_.requestQuit();
        break;
      case InputEventType::KeyDown:
        // Key repeats are skipped, or holding F11 would flip the mode back and forth.
        if (e.name == "F11" && !e.repeat) window_->toggleFullscreen();
        input_->apply(e);
        break;
      default:
        input_->apply(e);
        break;
    }
  }
  // Read after the events, so a resize or fullscreen switch among them already counts for this
  // frame.
  PixelSize px = window_->drawableSize();
  engine_.setScreenSize({static_cast<float>(px.width), static_cast<float>(px.height)});
  engine_.runFrame(seconds);
  // Negative means not drawn yet, so this is logged once, and frames without draw calls don't
  // count. A `firstFrame_` of 0.25 is logged as 250 ms.
  if (firstFrame_ < 0 && renderer_->stats().drawCalls > 0) {
    firstFrame_ = now() - openedAt_;
    engine_.log().info("window: first frame drawn " +
                       std::to_string(std::lround(millisecondsSinceLaunch())) +
                       " ms after launch, " + std::to_string(std::lround(firstFrame_ * 1000)) +
                       " ms after the window began to open");
  }
}

bool GameWindow::screenshot(const std::filesystem::path& png) {
  return renderer_->screenshot(png);
}

}  // namespace engine
