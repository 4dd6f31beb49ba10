// The game in a desktop window: the SDL window, the GL renderer, the render system and the
// window's input, around an engine that main has set up.
//
// One frame is: the window's events (quit, F11 for fullscreen, keys, pads, pointers), the drawable
// size into Engine::setScreenSize, then Engine::runFrame, whose render pass draws and presents.
// That is the headless frame with a window around it; only the frame time differs (real time,
// clamped by the engine, unless a script plays at fixed frames).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/render_system.h"
#include "platform/render/renderer.h"

namespace engine {

class Engine;
class Renderer;
class RenderSystem;
class Window;
class WindowInput;

struct GameWindowOptions {
  bool fullscreen = false;
  int width = 1280, height = 720;  // window size in screen units
  bool vsync = true;
  bool visible = true;
  std::filesystem::path assetRoot;  // fonts come from assetRoot/fonts
  RenderSystemOptions render;
  RendererOptions renderer;
};

class GameWindow {
 public:
  // Null, with the reason in the engine's log, when there is no display or no GL ES 3.
  static std::unique_ptr<GameWindow> open(Engine& engine, const GameWindowOptions& options);
  // Stops drawing, then closes the renderer and the window (the engine may live on).
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // One frame of `seconds` (see above).
  void frame(float seconds);
  // A PNG of the frame drawn last.
  bool screenshot(const std::filesystem::path& png);

  // Plays until the game quits or the window is closed: real frame time, or fixed 1/60 s frames
  // under a script ("-": standard input), which then drives the game as in a headless run.
  // Then `ended` (when set) gets the exit status and returns the one run returns.
  // In a browser tab the page's frames drive the game: run hands the tab back at once and never
  // returns; `ended` is called when the game quits, and the automation console takes commands
  // from the page (a script file is refused).
  int run(const std::string& script, const std::function<int(int)>& ended = nullptr);

  Engine& engine() { return engine_; }
  Window& window() { return *window_; }
  Renderer& renderer() { return *renderer_; }
  RenderSystem& renderSystem() { return *renderSystem_; }
  // Seconds from open() to the end of the first frame that was drawn; < 0 before it.
  double firstFrameSeconds() const { return firstFrame_; }

  static double now();                                 // seconds on the steady clock
  static constexpr float kScriptFrame = 1.0f / 60.0f;  // a script's fixed frame

 private:
  explicit GameWindow(Engine& engine);

  Engine& engine_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  RenderSystem* renderSystem_ = nullptr;
  std::unique_ptr<WindowInput> input_;
  double openedAt_ = 0;
  double firstFrame_ = -1;
};

}  // namespace engine
