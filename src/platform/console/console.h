// The automation console: one command a line, as QA and CI play the real scenes.
//
// The commands, their arguments and what they answer are one table in console.cpp; `help`
// prints it. Queries print exactly one line (except `tree` and `help`); problems print one
// "error: ..." line and the session goes on. Lines starting with '#' are comments. Every number
// a command takes has a range, so no script can make the game run away or overflow a count.
#pragma once

#include <cstddef>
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

  // One command as `help` lists it.
  struct Command {
    std::string_view name;     // one word, or two for a family ("pref get")
    std::string_view usage;    // as typed, arguments in capitals
    std::string_view summary;  // what it does or answers
  };
  static std::vector<Command> commands();

  Console(Engine& engine, Hooks hooks);

  // Runs one command line; output lines go to `out`. Returns false after `quit`.
  bool execute(std::string_view line, std::ostream& out);
  // The longest line a script may have.
  static constexpr std::size_t kMaxLineBytes = 1 << 20;

  // Runs every line of `in`; returns when it ends or a `quit` is read (true), or at a line longer
  // than kMaxLineBytes, which is not run (false, after an error line).
  bool run(std::istream& in, std::ostream& out);
  // Runs the script `file` ("-" reads stdin). A file that cannot be read as a script (missing,
  // a folder, unreadable, a line too long) prints one line and gives exit status 2; otherwise 0.
  int runScript(const std::string& file, std::ostream& out, std::ostream& err);

 private:
  struct Call;
  struct Entry;
  static const std::vector<Entry>& table();

  void frames(long long n);
  void releaseDueKeys();

  struct HeldKey {
    std::string name;
    double releaseAt;  // unscaled time
  };
  Engine& engine_;
  Hooks hooks_;
  std::vector<HeldKey> held_;
};

}  // namespace engine
