// The desktop's frame loop: the window's frames paced to the display, or a script's fixed frames.
#include <chrono>
#include <iostream>
#include <thread>

#include "platform/console/console.h"
#include "platform/core/engine.h"
#include "platform/window/game_window.h"
#include "platform/window/window.h"

namespace engine {

int GameWindow::run(const std::string& script, const std::function<int(int)>& ended) {
  if (!script.empty()) {
    // Fixed frames as fast as they draw: a script plays the same way every time.
    window_->setVsync(false);
    Console console(engine_,
                    {[this] { frame(kScriptFrame); },
                     [this](const std::string& file) { return screenshot(file); }, kScriptFrame});
    const int rc = console.runScript(script, std::cout, std::cerr);
    return ended ? ended(rc) : rc;
  }
  // Frames are paced to the display's rate: a swap that waits for the display does it already,
  // but without vsync (or on a virtual display that never blocks) the loop would spin a core.
  const double period = 1.0 / window_->refreshRate();
  double last = now();
  double due = last;
  while (!engine_.quitRequested()) {
    double t = now();
    frame(static_cast<float>(t - last));
    last = t;
    due += period;
    const double after = now();
    if (due > after)
      std::this_thread::sleep_for(std::chrono::duration<double>(due - after));
    else
      due = after;  // late: start a fresh beat rather than rushing to catch up
  }
  return ended ? ended(0) : 0;
}

}  // namespace engine
