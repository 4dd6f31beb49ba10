// The desktop window: SDL2 with an OpenGL ES 3.0 context, high-DPI aware.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/input_event.h"
#include "platform/render/renderer.h"

namespace engine {

class Log;

struct WindowOptions {
  std::string title = "Cargo Haul";
  int width = 1280, height = 720;  // window size in screen units
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;
  bool visible = true;
  // SDL falls back to an invisible "offscreen" video driver when there is no display; a game
  // nobody can see is a failure unless the caller asks for exactly that.
  bool allowOffscreen = false;
};

class Window : public RenderSurface {
 public:
  // Null, with an error line, when there is no display or no GL ES 3 context.
  static std::unique_ptr<Window> create(const WindowOptions& options, Log& log);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Every event since the last call. The list is reused: read it before polling again.
  const std::vector<InputEvent>& pollEvents();
  PixelSize drawableSize() const override;  // pixels, what the renderer draws
  PixelSize windowSize() const;             // screen units
  void swap() override;
  std::unique_ptr<SharedGlContext> createSharedContext() override;

  void setFullscreen(bool on);
  void toggleFullscreen() { setFullscreen(!fullscreen()); }
  bool fullscreen() const;
  void setVsync(bool on);
  // The refresh rate of the display the window is on, in frames per second (60 when the display
  // does not say).
  int refreshRate() const;
  std::string_view videoDriver() const;

  struct Impl;

 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
