// The automation console: one command a line, as QA and CI play the real scenes.
//
//   wait SECONDS        run frames for that much frame time
//   frames N            run N frames
//   settle [SECONDS]    run frames until background work (downloads) has been idle for SECONDS
//                       of frame time (default 2); an error line when it is still busy after
//                       60 s of wall time
//   click NAME|PATH     click an active, interactable button
//   key NAME [SECONDS]  press a key, release it after SECONDS (default: the next frame)
//   scene               -> "scene: NAME"
//   active PATH         -> "active PATH: true|false"
//   text PATH           -> "text PATH: CONTENT"
//   rect PATH           -> "rect PATH: X Y W H", the widget's rect in screen pixels (origin at
//                       the bottom-left corner, y up, as `tap` takes it)
//   tap X Y             press and release a pointer there, through the widgets' pointer
//                       handling (hit testing, held buttons, clicks on release)
//   tree [PATH]         -> one line per object below PATH: indent, name, [inactive], types
//   pref get KEY        -> "pref KEY: VALUE" ("(none)" when absent)
//   pref set KEY VALUE  store VALUE (an int, a float or else a string; an existing key keeps
//                       its type)
//   log                 -> "log: LINE | LINE ..." (lines since the last `log`)
//   timescale [VALUE]   -> "timescale: VALUE"
//   volume              -> "volume: VALUE"
//   screenshot FILE     write a PNG of the current frame (window mode)
//   quit                end the session
// Queries print exactly one line (except `tree`); problems print one "error: ..." line and
// the session goes on. Lines starting with '#' are comments.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

class Console {
 public:
  struct Hooks {
    // Runs one frame (the caller's loop: input, engine frame, drawing).
    std::function<void()> frame;
    // Writes a screenshot; null when there is no window.
    std::function<bool(const std::string& file)> screenshot;
    // Frame time of one headless frame, for `wait`.
    float frameSeconds = 1.0f / 60.0f;
  };

  Console(Engine& engine, Hooks hooks);

  // Runs one command line; output lines go to `out`. Returns false after `quit`.
  bool execute(std::string_view line, std::ostream& out);
  // Runs every line of `in`; returns when it ends or a `quit` is read.
  void run(std::istream& in, std::ostream& out);

 private:
  void frames(int n);
  void releaseDueKeys();
  bool prefGet(const std::string& key, std::ostream& out);
  bool prefSet(const std::string& key, const std::string& value, std::ostream& out);
  void tree(const std::string& path, std::ostream& out);

  struct HeldKey {
    std::string name;
    double releaseAt;  // unscaled time
  };
  Engine& engine_;
  Hooks hooks_;
  std::vector<HeldKey> held_;
};

}  // namespace engine
