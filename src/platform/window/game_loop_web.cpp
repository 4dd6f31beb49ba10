// The frame loop in a browser tab. The page owns the frames: each animation frame of the tab runs
// one game frame and hands control back, so run() sets the loop up and never returns. The page
// reaches the automation console through ch_console_execute, one command line per call, between
// frames.
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

#include "platform/console/console.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/window/game_window.h"
#include "platform/window/window.h"

namespace engine {

namespace {

struct PageLoop {
  GameWindow* game = nullptr;
  std::function<int(int)> ended;
  std::unique_ptr<Console> console;
  double last = 0;
  bool firstFrameTold = false;
};
PageLoop* loop = nullptr;

// The canvas follows the page's layout (CSS fills the window); SDL sizes its pixels by the
// device pixel ratio.
void fitCanvas() {
  double cssWidth = 0, cssHeight = 0;
  if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) !=
      EMSCRIPTEN_RESULT_SUCCESS)
    return;
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!window || cssWidth < 1 || cssHeight < 1) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const int cw = static_cast<int>(std::lround(cssWidth)),
            ch = static_cast<int>(std::lround(cssHeight));
  if (cw != w || ch != h) SDL_SetWindowSize(window, cw, ch);
}

void step(void*) {
  PageLoop& l = *loop;
  Engine& engine = l.game->engine();
  if (engine.quitRequested()) {
    emscripten_cancel_main_loop();
    if (l.ended) l.ended(0);
    return;
  }
  fitCanvas();
  const double t = GameWindow::now();
  l.game->frame(static_cast<float>(t - l.last));
  l.last = t;
  if (!l.firstFrameTold && l.game->firstFrameSeconds() >= 0) {
    l.firstFrameTold = true;
    // Milliseconds since the page's navigation began: what a player waits for.
    EM_ASM({
      if (Module.onFirstFrame) Module.onFirstFrame(performance.now());
    });
  }
}

}  // namespace

int GameWindow::run(const std::string& script, const std::function<int(int)>& ended) {
  if (!script.empty()) {
    engine_.log().error("window: a tab plays no script file; the page sends console commands");
    return ended ? ended(2) : 2;
  }
  static PageLoop pageLoop;
  loop = &pageLoop;
  loop->game = this;
  loop->ended = ended;
  loop->console = std::make_unique<Console>(
      engine_,
      Console::Hooks{[this] { frame(kScriptFrame); },
                     [this](const std::string& file) { return screenshot(file); }, kScriptFrame});
  loop->last = now();
  fitCanvas();
  // The tab's animation frames; the call does not come back (the page keeps everything alive).
  emscripten_set_main_loop_arg(step, nullptr, 0, 1);
  return 0;
}

}  // namespace engine

// The page's automation console: runs one command line and answers its output lines.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ch_console_execute(const char* line) {
  static std::string answer;
  if (!engine::loop || !engine::loop->console) {
    answer = "error: the game is not running yet\n";
    return answer.c_str();
  }
  std::ostringstream out;
  engine::loop->console->execute(line ? line : "", out);
  answer = out.str();
  return answer.c_str();
}
