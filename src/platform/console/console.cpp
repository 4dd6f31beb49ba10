/*
 * Turns typed or scripted lines into actions on a running game and prints the answers as text. run
 * reads lines and hands each to execute, which splits it into words, finds the command in the
 * static table and calls its handler with a Call that carries the words, the output and the
 * console. Handlers that need time to pass go through frames, which releases due keys and then
 * calls the frame hook; keys still down are kept in held_ between commands. A handler that returns
 * false, or a quit request in the engine, ends the session.
 */
#include "platform/console/console.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/core/background_work.h"
#include "platform/core/engine.h"
#include "platform/core/motion.h"
#include "platform/core/parse.h"
#include "platform/storage/prefs.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"

namespace engine {

namespace {

constexpr int64_t kConsolePointer = 9000;  // a finger of its own

// Bounds of the numbers commands take: a day of game time is more than any session plays, and a
// time scale of 100 still leaves the fixed steps of a frame to their cap.
constexpr double kMaxSeconds = 86400;
constexpr double kMaxTimeScale = 100;
constexpr double kMaxScreen = 1e6;

// The cast matters: std::isspace is undefined for negative values, which a plain char can give for
// bytes above 127, such as those of UTF-8 text.
bool isSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Never yields an empty word, which execute relies on when it reads w[0][0]. A blank line gives an
// empty list, and a carriage return before the line break counts as white space and is dropped.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isSpace(line[i]))
      ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && !isSpace(line[j]))
      ++j;
    out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The rest of the line after the first `n` words (keeps inner spaces, e.g. pref values).
std::string restAfter(std::string_view line, std::size_t n) {
  // Skips words by the same white space rule as words(), so `n` matches its indices. For "pref
  // setstring K a  b" and n = 3 it passes pref, setstring and K and returns "a  b" with both inner
  // spaces. With no text left it returns an empty string.
  std::size_t i = 0;
  for (std::size_t w = 0; w < n; ++w) {
    while (i < line.size() && isSpace(line[i]))
      ++i;
    while (i < line.size() && !isSpace(line[i]))
      ++i;
  }
  while (i < line.size() && isSpace(line[i]))
    ++i;
  std::size_t end = line.size();
  while (end > i && isSpace(line[end - 1]))
    --end;
  return std::string(line.substr(i, end - i));
}

std::string number(double v) {
  std::ostringstream os;
  // The classic locale keeps the decimal point a dot and adds no digit grouping, whatever locale
  // the process uses, so scripts can compare the text. The default precision is six significant
  // digits: 0.1f, a little more than 0.1 as a double, prints as 0.1.
  os.imbue(std::locale::classic());
  os << v;
  return os.str();
}

bool isActiveButton(GameObject* o) {
  if (!o || !o->activeInHierarchy()) return false;
  auto* b = o->getComponent<Button>();
  return b && b->interactable && b->isActiveAndEnabled();
}

const char* typeWord(PreferenceStore::Type t) {
  switch (t) {
    case PreferenceStore::Type::Int:
      return "a whole number";
    case PreferenceStore::Type::Float:
      return "a number";
    default:
      return "a text";
  }
}

// One line per object from `tops` down: indent, name, [inactive], behaviour types.
void printTree(const std::vector<GameObject*>& tops, std::ostream& out) {
  std::function<void(GameObject&, int)> walk = [&](GameObject& o, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << o.name();
    // The mark comes from activeSelf, while the `active` command asks activeInHierarchy, so the
    // two need not agree for the same object.
    if (!o.activeSelf()) out << " [inactive]";
    for (auto& c : o.components())
      out << " " << c->typeName();
    out << "\n";
    for (GameObject* ch : o.children())
      walk(*ch, depth + 1);
  };
  for (GameObject* t : tops)
    walk(*t, 0);
}

}  // namespace

// One command line on its way through its handler.
struct Console::Call {
  Console& console;
  // A view into the caller's text, good only while execute runs. It is kept beside the words
  // because they have lost the spacing that setPref must preserve.
  std::string_view line;
  std::vector<std::string> w;  // the words; w[0..nameWords) name the command
  std::size_t nameWords = 1;
  std::ostream& out;
  std::string_view name;

  // No bounds check: `i` must be below args(), which handlers ensure through minArgs or by testing
  // args() first. For "pref get K" nameWords is 2, so arg(0) is w[2].
  const std::string& arg(std::size_t i) const { return w[nameWords + i]; }
  std::size_t args() const { return w.size() - nameWords; }
  Engine& engine() const { return console.engine_; }

  void error(const std::string& what) const { out << "error: " << name << ": " << what << "\n"; }

  // The object at `path`, active or not; null, after saying so, when there is none.
  GameObject* object(const std::string& path) const {
    GameObject* o = engine().findIncludingInactive(path);
    if (!o) error("no object '" + path + "'");
    return o;
  }

  // Argument `i` as a number in [min, max]; says which of the two ways it is wrong otherwise.
  template <class T>
  bool number(std::size_t i, double min, double max, T& v) const {
    const std::string& s = arg(i);
    Parsed p = parseNumber(s, v);
    // A value that parses but lies outside the bounds joins the parser's own OutOfRange, so both
    // get one message: "timescale 200" prints "error: timescale: out of range (0 to 100): 200".
    if (p == Parsed::Ok && (v < min || v > max)) p = Parsed::OutOfRange;
    if (p == Parsed::NotANumber) error("not a number: " + s);
    // The free function needs its engine:: prefix here, since this member template hides it.
    if (p == Parsed::OutOfRange)
      error("out of range (" + engine::number(min) + " to " + engine::number(max) + "): " + s);
    return p == Parsed::Ok;
  }

  // Stores the rest of the line after KEY under `key` as `type`.
  void setPref(const std::string& key, PreferenceStore::Type type) const {
    PreferenceStore* p = engine().prefs();
    if (!p) return error("no preference store");
    const std::string value = restAfter(line, nameWords + 1);
    // The type of `v` selects what the text is parsed as and must match the setter passed with it.
    // The setter runs only after an Ok, so a failed set leaves the stored value as it was.
    const auto store = [&](auto v, auto set) {
      Parsed r = parseNumber(std::string_view(value), v);
      if (r == Parsed::Ok) return (p->*set)(key, v);
      error("'" + key + "' holds " + typeWord(type) + "; '" + value + "' is " +
            (r == Parsed::OutOfRange ? "out of range" : "not one"));
    };
    switch (type) {
      case PreferenceStore::Type::Int:
        return store(int{}, &PreferenceStore::setInt);
      case PreferenceStore::Type::Float:
        return store(float{}, &PreferenceStore::setFloat);
      case PreferenceStore::Type::String:
        return p->setString(key, value);
      // Only `pref set` can get here, for a key with neither a declared nor a stored type; the
      // three typed forms pass their own type.
      case PreferenceStore::Type::None:
        return error("'" + key +
                     "' is not a key of the game; give its type: pref setint|setfloat|setstring "
                     "KEY VALUE");
    }
  }
};

struct Console::Entry {
  Command command;
  std::size_t minArgs = 0;
  // A plain function pointer, so a handler cannot capture anything; what it needs comes in through
  // Call.
  bool (*run)(Call&);  // false ends the session
};

const std::vector<Console::Entry>& Console::table() {
  using Type = PreferenceStore::Type;
  // Built on the first call and never changed, so the Entry pointers and name views that execute
  // takes from it stay valid. The order here is the order `help` prints.
  static const std::vector<Entry> t = {
      {{"help", "help", "this list"},
       0,
       [](Call& c) {
         for (const Entry& e : table())
           c.out << e.command.usage << "  -- " << e.command.summary << "\n";
         return true;
       }},
      {{"wait", "wait SECONDS", "run frames for that much frame time (0 to 86400)"},
       1,
       [](Call& c) {
         double s;
         // Rounds up to whole frames: at 1/60 s a frame, 1 s gives 60 and 1.01 s gives 61. Taking
         // off 1e-6 first keeps a quotient that rounding left just above a whole number from
         // costing an extra frame. 0 seconds runs none.
         if (c.number(0, 0, kMaxSeconds, s))
           c.console.frames(
               static_cast<long long>(std::ceil(s / c.console.hooks_.frameSeconds - 1e-6)));
         return true;
       }},
      {{"frames", "frames N", "run N frames (0 to 86400 s worth)"},
       1,
       [](Call& c) {
         long long n;
         // The same day of game time as the limit of `wait`, turned into frames: about 5.18
         // million at 1/60 s each.
         if (c.number(0, 0, kMaxSeconds / c.console.hooks_.frameSeconds, n)) c.console.frames(n);
         return true;
       }},
      {{"settle", "settle [SECONDS]",
        "run frames until background work (downloads) has been idle for SECONDS of frame time "
        "(default 2, up to 600); an error when it is still busy after 60 s of wall time"},
       0,
       [](Call& c) {
         double idleFor = 2;
         if (c.args() > 0 && !c.number(0, 0, 600, idleFor)) return true;
         // Null when no system does background work; the loop below then counts every frame as
         // idle and still runs SECONDS worth of them.
         const BackgroundWork* work = backgroundWorkOf(c.engine());
         // The limit is in wall time while `idle` adds up frame time, so the wait is bounded
         // however fast the frames run.
         const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         double idle = 0;
         while (idle < idleFor) {
           if (std::chrono::steady_clock::now() > giveUp) {
             c.error("still busy");
             return true;
           }
           // Read before the frame, and a busy reading sets `idle` back to 0, so only an unbroken
           // idle stretch counts: the default 2 s takes about 120 idle frames in a row at 1/60 s.
           // The short sleep leaves the workers time instead of racing through frames.
           const bool busy = work && work->busy();
           if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
           c.console.frames(1);
           idle = busy ? 0 : idle + c.console.hooks_.frameSeconds;
         }
         return true;
       }},
      {{"click", "click NAME|PATH", "click an active, interactable button"},
       1,
       [](Call& c) {
         const std::string& name = c.arg(0);
         GameObject* o = c.engine().find(name);
         if (!isActiveButton(o)) {
           // A name may be shared by inactive copies; take the first usable one.
           o = nullptr;
           // Compares bare object names, so a PATH argument normally depends on the find above
           // alone.
           for (auto* b : c.engine().findObjectsOfType<Button>())
             if (b->gameObject().name() == name && isActiveButton(&b->gameObject())) {
               o = &b->gameObject();
               break;
             }
         }
         if (!o)
           c.error("no active, interactable button '" + name + "'");
         else
           o->getComponent<Button>()->click();
         return true;
       }},
      {{"key", "key NAME [SECONDS]",
        "press a key, release it after SECONDS (default: the next frame)"},
       1,
       [](Call& c) {
         double hold = 0;
         if (c.args() > 1 && !c.number(1, 0, kMaxSeconds, hold)) return true;
         // Checked before the press, so a misspelt key is reported instead of being pressed
         // without effect.
         if (std::find(std::begin(kGameKeys), std::end(kGameKeys), c.arg(0)) ==
             std::end(kGameKeys)) {
           std::string known;
           for (std::string_view k : kGameKeys)
             if (k.find(' ') == std::string_view::npos)  // a name the console can take
               known += (known.empty() ? "" : " ") + std::string(k);
           c.error("no key '" + c.arg(0) + "' in the game (keys: " + known + ")");
           return true;
         }
         Console& con = c.console;
         c.engine().input().pressKey(c.arg(0));
         // Due on the unscaled clock, so `timescale` does not stretch a hold: pressed at 10 with
         // SECONDS 0.5, the key is due at 10.5. The release comes from releaseDueKeys, which runs
         // only as part of frames.
         con.held_.push_back({c.arg(0), c.engine().time().unscaledTime() + hold});
         // The press shows in the next frame; a hold of 0 releases the frame after.
         con.frames(1);
         return true;
       }},
      {{"scene", "scene", "-> \"scene: NAME\""},
       0,
       [](Call& c) {
         c.out << "scene: " << c.engine().scenes().activeName() << "\n";
         return true;
       }},
      {{"active", "active PATH", "-> \"active PATH: true|false\""},
       1,
       [](Call& c) {
         if (GameObject* o = c.object(c.arg(0)))
           c.out << "active " << c.arg(0) << ": " << (o->activeInHierarchy() ? "true" : "false")
                 << "\n";
         return true;
       }},
      {{"text", "text PATH", "-> \"text PATH: CONTENT\""},
       1,
       [](Call& c) {
         GameObject* o = c.object(c.arg(0));
         if (!o) return true;
         auto* t = o->getComponent<Text>();
         // Falls back to a text among the children, so the path of a button can stand for the
         // label below it.
         if (!t) t = o->getComponentInChildren<Text>(true);
         if (!t)
           c.error("'" + c.arg(0) + "' has no text");
         else
           c.out << "text " << c.arg(0) << ": " << t->text << "\n";
         return true;
       }},
      {{"rect", "rect PATH",
        "-> \"rect PATH: X Y W H\", the widget's rect in screen pixels (origin bottom-left, y up, "
        "as tap takes it)"},
       1,
       [](Call& c) {
         GameObject* o = c.object(c.arg(0));
         if (!o) return true;
         Rect r = screenRect(*o, c.engine().screenSize());
         c.out << "rect " << c.arg(0) << ": " << number(std::round(r.x)) << " "
               << number(std::round(r.y)) << " " << number(std::round(r.w)) << " "
               << number(std::round(r.h)) << "\n";
         return true;
       }},
      {{"pose", "pose PATH",
        "-> \"pose PATH: X Y Z HEADING SPEED\", world metres, heading in degrees (0 along +Z, "
        "clockwise seen from above), speed in km/h"},
       1,
       [](Call& c) {
         GameObject* o = c.object(c.arg(0));
         if (!o) return true;
         const Vec3 p = o->transform().position();
         const Vec3 f = o->transform().forward();
         // The x part goes first so that 0 is along +Z and angles grow towards +X: forward (1, 0,
         // 0) gives 90, and (-1, 0, 0) gives -90, which becomes 270.
         double heading = std::atan2(f.x, f.z) * kRad2Deg;
         if (heading < 0) heading += 360;
         const auto* motion = c.engine().system<MotionProbe>();
         // 3.6 turns metres a second into km/h, so 10 m/s prints as 36.0. Without a MotionProbe
         // the speed is 0, not an error.
         const double speed = motion ? length(motion->velocityOf(*o)) * 3.6 : 0.0;
         const auto fixed = [](double v, int digits) {
           std::ostringstream os;
           os.imbue(std::locale::classic());
           os.setf(std::ios::fixed);
           os.precision(digits);
           // No "-0.00" for a value that rounds to nothing.
           os << (std::abs(v) < 0.5 * std::pow(10.0, -digits) ? 0.0 : v);
           return os.str();
         };
         // From 359.95 up, one decimal would round to "360.0", so such a heading is printed as 0.0
         // and the answer stays below 360.
         c.out << "pose " << c.arg(0) << ": " << fixed(p.x, 2) << " " << fixed(p.y, 2) << " "
               << fixed(p.z, 2) << " " << fixed(heading >= 359.95 ? 0.0 : heading, 1) << " "
               << fixed(speed, 1) << "\n";
         return true;
       }},
      {{"tap", "tap X Y",
        "press and release a pointer there, through the widgets' pointer handling"},
       2,
       [](Call& c) {
         float x, y;
         // Both coordinates are checked before the pointer goes down, and the first bad one stops
         // the test, so a bad tap presses nothing and prints a single error.
         if (!c.number(0, -kMaxScreen, kMaxScreen, x) || !c.number(1, -kMaxScreen, kMaxScreen, y))
           return true;
         // Through the widgets' own pointer handling, as a finger would: down, then up a frame
         // later.
         UiInputSystem& ui = uiInput(c.engine());
         ui.pointerDown(kConsolePointer, {x, y});
         c.console.frames(1);
         ui.pointerUp(kConsolePointer, {x, y});
         c.console.frames(1);
         return true;
       }},
      {{"tree", "tree [PATH]",
        "one line per object below PATH: indent, name, [inactive], behaviour types"},
       0,
       [](Call& c) {
         // Stays empty when PATH is not found: object() has printed the error by then, and
         // printTree adds nothing.
         std::vector<GameObject*> tops;
         if (c.args() == 0)
           tops = c.engine().roots();
         else if (GameObject* o = c.object(c.arg(0)))
           tops.push_back(o);
         printTree(tops, c.out);
         return true;
       }},
      {{"pref get", "pref get KEY", "-> \"pref KEY: VALUE\" (\"(none)\" when absent)"},
       1,
       [](Call& c) {
         PreferenceStore* p = c.engine().prefs();
         const std::string& key = c.arg(0);
         c.out << "pref " << key << ": ";
         // Without a store the type counts as None, so the cases that use `p` are reached only
         // when it is not null.
         switch (p ? p->typeOf(key) : Type::None) {
           case Type::Int:
             c.out << p->getInt(key) << "\n";
             break;
           case Type::Float:
             c.out << number(p->getFloat(key)) << "\n";
             break;
           case Type::String:
             c.out << p->getString(key) << "\n";
             break;
           case Type::None:
             c.out << "(none)\n";
             break;
         }
         return true;
       }},
      {{"pref set", "pref set KEY VALUE",
        "store VALUE as the type the game gives KEY (or, for another key, the type it holds)"},
       2,
       [](Call& c) {
         const std::string& key = c.arg(0);
         PreferenceStore* p = c.engine().prefs();
         // The type the game declares wins over the one stored now; the stored type is asked only
         // for undeclared keys. With no store the type stays None and setPref reports the missing
         // store.
         Type type = p ? p->declaredType(key) : Type::None;
         if (type == Type::None && p) type = p->typeOf(key);
         c.setPref(key, type);
         return true;
       }},
      {{"pref setint", "pref setint KEY VALUE", "store VALUE under KEY as a whole number"},
       2,
       [](Call& c) {
         c.setPref(c.arg(0), Type::Int);
         return true;
       }},
      {{"pref setfloat", "pref setfloat KEY VALUE", "store VALUE under KEY as a number"},
       2,
       [](Call& c) {
         c.setPref(c.arg(0), Type::Float);
         return true;
       }},
      {{"pref setstring", "pref setstring KEY VALUE", "store VALUE under KEY as a text"},
       2,
       [](Call& c) {
         c.setPref(c.arg(0), Type::String);
         return true;
       }},
      {{"log", "log", "-> \"log: LINE | LINE ...\" (lines since the last log)"},
       0,
       [](Call& c) {
         c.out << "log:";
         bool first = true;
         // Entries are joined by " | " to share one answer; with none to report the answer is a
         // bare "log:".
         for (auto& l : c.engine().log().drain()) {
           c.out << (first ? " " : " | ") << (l.level == LogLevel::Error ? "[error] " : "")
                 << l.text;
           first = false;
         }
         c.out << "\n";
         return true;
       }},
      {{"timescale", "timescale [VALUE]", "set the time scale (0 to 100); -> \"timescale: VALUE\""},
       0,
       [](Call& c) {
         float s;
         if (c.args() > 0) {
           // Returns before the answer below, so a refused VALUE gives an error line and no
           // "timescale:" line, and the scale stays as it was.
           if (!c.number(0, 0, kMaxTimeScale, s)) return true;
           c.engine().time().setTimeScale(s);
         }
         c.out << "timescale: " << number(c.engine().time().timeScale()) << "\n";
         return true;
       }},
      {{"volume", "volume", "-> \"volume: VALUE\""},
       0,
       [](Call& c) {
         c.out << "volume: " << number(c.engine().listenerVolume()) << "\n";
         return true;
       }},
      {{"screenshot", "screenshot FILE", "write a PNG of the current frame (window mode)"},
       1,
       [](Call& c) {
         const auto& shot = c.console.hooks_.screenshot;
         if (!shot)
           c.error("no window (headless run)");
         else if (!shot(c.arg(0)))
           c.error("could not write " + c.arg(0));
         return true;
       }},
      {{"quit", "quit", "end the session (also: exit)"},
       0,
       [](Call& c) {
         // Both steps count: the request stops frames and whoever else asks the engine, and the
         // false makes run return.
         c.engine().requestQuit();
         return false;
       }},
  };
  return t;
}

std::vector<Console::Command> Console::commands() {
  // Copies only views, which point at the string literals of the table and so outlive the returned
  // list.
  std::vector<Command> out;
  for (const Entry& e : table())
    out.push_back(e.command);
  return out;
}

// The engine is held by reference and must outlive the console. hooks.frame must be set, since
// frames calls it unchecked, and frameSeconds must be above zero, since `wait` and `frames` divide
// by it.
Console::Console(Engine& engine, Hooks hooks) : engine_(engine), hooks_(std::move(hooks)) {}

void Console::frames(long long n) {
  // The quit request is tested before each frame, so a game that quits halfway through a long
  // `wait` cuts it short. Zero or less runs nothing.
  for (long long i = 0; i < n && !engine_.quitRequested(); ++i) {
    releaseDueKeys();
    hooks_.frame();
  }
}

void Console::releaseDueKeys() {
  double now = engine_.time().unscaledTime();
  for (auto it = held_.begin(); it != held_.end();) {
    // Clock and due time are floating-point sums; the 1e-9 slack keeps a rounding error from
    // holding a due key for one more frame.
    if (it->releaseAt <= now + 1e-9) {
      engine_.input().releaseKey(it->name);
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Console::run(std::istream& in, std::ostream& out) {
  std::string line;
  long long number = 0;
  while (!engine_.quitRequested()) {
    // A line is read up to its end or kMaxLineBytes, whichever comes first: a script with no
    // line breaks (a device, a runaway generator) must not fill the memory.
    line.clear();
    bool ended = false;
    // `ch` is an int so that the end marker stays distinct from every byte value.
    for (int ch; (ch = in.get()) != std::char_traits<char>::eof();) {
      if (ch == '\n') {
        ended = true;
        break;
      }
      // Tested before the byte is added, so a line of exactly kMaxLineBytes still runs. `number`
      // counts finished lines, hence the + 1 for the one being read.
      if (line.size() >= kMaxLineBytes) {
        out << "error: line " << number + 1 << " of the script is longer than " << kMaxLineBytes
            << " bytes; the script stops here\n";
        out.flush();
        return false;
      }
      line += static_cast<char>(ch);
    }
    // Only a true end of input stops here: an empty line has `ended` set, and a last line without
    // a line break has text and is still run.
    if (!ended && line.empty()) return true;
    ++number;
    if (!execute(line, out)) return true;
    // Flushed after each command, so a program driving the console through a pipe gets the answer
    // before it sends the next line.
    out.flush();
  }
  return true;
}

int Console::runScript(const std::string& file, std::ostream& out, std::ostream& err) {
  if (file == "-") return run(std::cin, out) ? 0 : 2;
  std::error_code ec;
  // Tested separately because on Linux opening a folder as a stream can succeed and would then
  // pass for an empty script. With `ec` a missing file gives false rather than an exception, and
  // the open below reports it.
  if (std::filesystem::is_directory(file, ec)) {
    err << "cargohaul: cannot read script " << file << ": it is a folder\n";
    return 2;
  }
  std::ifstream in(file);
  if (!in) {
    err << "cargohaul: cannot read script " << file << "\n";
    return 2;
  }
  return run(in, out) ? 0 : 2;
}

bool Console::execute(std::string_view line, std::ostream& out) {
  std::vector<std::string> w = words(line);
  if (w.empty() || w[0][0] == '#') return true;
  if (w[0] == "exit") w[0] = "quit";

  // A family's two-word name first ("pref set"), then the one-word name.
  const Entry* entry = nullptr;
  std::size_t nameWords = 1;
  bool family = false;
  for (const Entry& e : table()) {
    const std::string_view name = e.command.name;
    // The length test comes first: it keeps name[w[0].size()] in range and stops partial matches.
    // "pref int" needs a name of 4 + 1 + 3 = 8 characters, so "pref setint" with its 11 is not
    // taken, though it starts and ends right.
    if (w.size() > 1 && name.size() == w[0].size() + 1 + w[1].size() && name.starts_with(w[0]) &&
        name[w[0].size()] == ' ' && name.ends_with(w[1])) {
      entry = &e;
      nameWords = 2;
      break;
    }
    // No break here: the search goes on, so a two-word name later in the table still wins over a
    // one-word match.
    if (name == w[0]) entry = &e;
    // The space must follow directly: "pref" is a family because of "pref get", while "pre" is not
    // and ends as an unknown command.
    family =
        family || (name.starts_with(w[0]) && name.size() > w[0].size() && name[w[0].size()] == ' ');
  }
  if (!entry && family) {
    // A family named without (or with an unknown) second word: list its forms.
    out << "error: usage:";
    const char* sep = " ";
    for (const Entry& e : table())
      if (e.command.name.starts_with(w[0] + " ")) {
        out << sep << e.command.usage;
        sep = " | ";
      }
    out << "\n";
    return true;
  }
  if (!entry) {
    out << "error: unknown command '" << w[0] << "' (help lists the commands)\n";
    return true;
  }
  // The values must follow the field order of Call. `w` is moved from here on, so the words are
  // reached through `call` only.
  Call call{*this, line, std::move(w), nameWords, out, entry->command.name};
  // Only too few arguments are refused here; surplus words reach the handler. As `pref setstring`
  // needs two, it cannot store an empty text.
  if (call.args() < entry->minArgs) {
    out << "error: usage: " << entry->command.usage << "\n";
    return true;
  }
  return entry->run(call);
}

}  // namespace engine
