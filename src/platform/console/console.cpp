#include "platform/console/console.h"

#include <chrono>
#include <thread>

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/core/background_work.h"
#include "platform/core/engine.h"
#include "platform/storage/prefs.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"

namespace engine {

namespace {

constexpr int64_t kConsolePointer = 9000;  // a finger of its own

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
      ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])))
      ++j;
    out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The rest of the line after the first `n` words (keeps inner spaces, e.g. pref values).
std::string restAfter(std::string_view line, int n) {
  std::size_t i = 0;
  for (int w = 0; w < n; ++w) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
      ++i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
      ++i;
  }
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
    ++i;
  std::size_t end = line.size();
  while (end > i && std::isspace(static_cast<unsigned char>(line[end - 1])))
    --end;
  return std::string(line.substr(i, end - i));
}

bool parseInt(const std::string& s, int& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

bool parseFloat(const std::string& s, float& v) {
  if (s.empty()) return false;
  std::istringstream is(s);
  is.imbue(std::locale::classic());
  is >> v;
  return !is.fail() && is.eof() && std::isfinite(v);
}

std::string number(double v) {
  std::ostringstream os;
  os.imbue(std::locale::classic());
  os << v;
  return os.str();
}

bool isActiveButton(GameObject* o) {
  if (!o || !o->activeInHierarchy()) return false;
  auto* b = o->getComponent<Button>();
  return b && b->interactable && b->isActiveAndEnabled();
}

}  // namespace

Console::Console(Engine& engine, Hooks hooks) : engine_(engine), hooks_(std::move(hooks)) {}

void Console::frames(int n) {
  for (int i = 0; i < n && !engine_.quitRequested(); ++i) {
    releaseDueKeys();
    hooks_.frame();
  }
}

void Console::releaseDueKeys() {
  double now = engine_.time().unscaledTime();
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->releaseAt <= now + 1e-9) {
      engine_.input().releaseKey(it->name);
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
}

void Console::run(std::istream& in, std::ostream& out) {
  std::string line;
  while (!engine_.quitRequested() && std::getline(in, line)) {
    if (!execute(line, out)) break;
    out.flush();
  }
}

bool Console::execute(std::string_view line, std::ostream& out) {
  std::vector<std::string> w = words(line);
  if (w.empty() || w[0][0] == '#') return true;
  const std::string& cmd = w[0];
  auto error = [&](const std::string& what) {
    out << "error: " << what << "\n";
    return true;
  };
  auto needArgs = [&](std::size_t n, const char* usage) {
    if (w.size() >= n + 1) return true;
    out << "error: usage: " << usage << "\n";
    return false;
  };

  if (cmd == "quit" || cmd == "exit") {
    engine_.requestQuit();
    return false;
  }
  if (cmd == "wait") {
    float s;
    if (!needArgs(1, "wait SECONDS")) return true;
    if (!parseFloat(w[1], s) || s < 0) return error("wait: not a duration: " + w[1]);
    frames(static_cast<int>(std::ceil(s / hooks_.frameSeconds - 1e-6)));
    return true;
  }
  if (cmd == "settle") {
    float idleFor = 2;
    if (w.size() > 1 && (!parseFloat(w[1], idleFor) || idleFor < 0))
      return error("settle: not a duration: " + w[1]);
    const BackgroundWork* work = backgroundWorkOf(engine_);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    float idle = 0;
    while (idle < idleFor) {
      if (std::chrono::steady_clock::now() > giveUp) return error("settle: still busy");
      const bool busy = work && work->busy();
      if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      frames(1);
      idle = busy ? 0 : idle + hooks_.frameSeconds;
    }
    return true;
  }
  if (cmd == "frames") {
    int n;
    if (!needArgs(1, "frames N")) return true;
    if (!parseInt(w[1], n) || n < 0) return error("frames: not a frame count: " + w[1]);
    frames(n);
    return true;
  }
  if (cmd == "click") {
    if (!needArgs(1, "click NAME|PATH")) return true;
    GameObject* o = engine_.find(w[1]);
    if (!isActiveButton(o)) {
      // A name may be shared by inactive copies; take the first usable one.
      o = nullptr;
      for (auto* b : engine_.findObjectsOfType<Button>())
        if (b->gameObject().name() == w[1] && isActiveButton(&b->gameObject())) {
          o = &b->gameObject();
          break;
        }
    }
    if (!o) return error("click: no active, interactable button '" + w[1] + "'");
    o->getComponent<Button>()->click();
    return true;
  }
  if (cmd == "key") {
    if (!needArgs(1, "key NAME [SECONDS]")) return true;
    float hold = 0;
    if (w.size() > 2 && (!parseFloat(w[2], hold) || hold < 0))
      return error("key: not a duration: " + w[2]);
    engine_.input().pressKey(w[1]);
    held_.push_back({w[1], engine_.time().unscaledTime() + hold});
    // The press shows in the next frame; a hold of 0 releases the frame after.
    frames(1);
    return true;
  }
  if (cmd == "scene") {
    out << "scene: " << engine_.scenes().activeName() << "\n";
    return true;
  }
  if (cmd == "active") {
    if (!needArgs(1, "active PATH")) return true;
    GameObject* o = engine_.findIncludingInactive(w[1]);
    if (!o) return error("active: no object '" + w[1] + "'");
    out << "active " << w[1] << ": " << (o->activeInHierarchy() ? "true" : "false") << "\n";
    return true;
  }
  if (cmd == "text") {
    if (!needArgs(1, "text PATH")) return true;
    GameObject* o = engine_.findIncludingInactive(w[1]);
    if (!o) return error("text: no object '" + w[1] + "'");
    auto* t = o->getComponent<Text>();
    if (!t) t = o->getComponentInChildren<Text>(true);
    if (!t) return error("text: '" + w[1] + "' has no text");
    out << "text " << w[1] << ": " << t->text << "\n";
    return true;
  }
  if (cmd == "rect") {
    if (!needArgs(1, "rect PATH")) return true;
    GameObject* o = engine_.findIncludingInactive(w[1]);
    if (!o) return error("rect: no object '" + w[1] + "'");
    Rect r = screenRect(*o, engine_.screenSize());
    out << "rect " << w[1] << ": " << number(std::round(r.x)) << " " << number(std::round(r.y))
        << " " << number(std::round(r.w)) << " " << number(std::round(r.h)) << "\n";
    return true;
  }
  if (cmd == "tap") {
    float x, y;
    if (!needArgs(2, "tap X Y")) return true;
    if (!parseFloat(w[1], x) || !parseFloat(w[2], y)) return error("tap: not a position");
    // Through the widgets' own pointer handling, as a finger would: down, then up a frame later.
    UiInputSystem& ui = uiInput(engine_);
    ui.pointerDown(kConsolePointer, {x, y});
    frames(1);
    ui.pointerUp(kConsolePointer, {x, y});
    frames(1);
    return true;
  }
  if (cmd == "tree") {
    tree(w.size() > 1 ? w[1] : "", out);
    return true;
  }
  if (cmd == "pref") {
    if (w.size() >= 3 && w[1] == "get") {
      prefGet(w[2], out);
      return true;
    }
    if (w.size() >= 4 && w[1] == "set") {
      prefSet(w[2], restAfter(line, 3), out);
      return true;
    }
    return error("usage: pref get KEY | pref set KEY VALUE");
  }
  if (cmd == "log") {
    out << "log:";
    bool first = true;
    for (auto& l : engine_.log().drain()) {
      out << (first ? " " : " | ") << (l.level == LogLevel::Error ? "[error] " : "") << l.text;
      first = false;
    }
    out << "\n";
    return true;
  }
  if (cmd == "timescale") {
    if (w.size() > 1) {
      float s;
      if (!parseFloat(w[1], s) || s < 0) return error("timescale: not a time scale: " + w[1]);
      engine_.time().setTimeScale(s);
    }
    out << "timescale: " << number(engine_.time().timeScale()) << "\n";
    return true;
  }
  if (cmd == "volume") {
    out << "volume: " << number(engine_.listenerVolume()) << "\n";
    return true;
  }
  if (cmd == "screenshot") {
    if (!needArgs(1, "screenshot FILE")) return true;
    if (!hooks_.screenshot) return error("screenshot: no window (headless run)");
    if (!hooks_.screenshot(w[1])) return error("screenshot: could not write " + w[1]);
    return true;
  }
  return error("unknown command '" + cmd + "'");
}

bool Console::prefGet(const std::string& key, std::ostream& out) {
  PreferenceStore* p = engine_.prefs();
  out << "pref " << key << ": ";
  if (!p) {
    out << "(none)\n";
    return false;
  }
  switch (p->typeOf(key)) {
    case PreferenceStore::Type::Int:
      out << p->getInt(key) << "\n";
      break;
    case PreferenceStore::Type::Float:
      out << number(p->getFloat(key)) << "\n";
      break;
    case PreferenceStore::Type::String:
      out << p->getString(key) << "\n";
      break;
    case PreferenceStore::Type::None:
      out << "(none)\n";
      break;
  }
  return true;
}

bool Console::prefSet(const std::string& key, const std::string& value, std::ostream& out) {
  PreferenceStore* p = engine_.prefs();
  if (!p) {
    out << "error: pref set: no preference store\n";
    return false;
  }
  int i;
  float f;
  PreferenceStore::Type type = p->typeOf(key);
  if (type == PreferenceStore::Type::None)
    type = parseInt(value, i)     ? PreferenceStore::Type::Int
           : parseFloat(value, f) ? PreferenceStore::Type::Float
                                  : PreferenceStore::Type::String;
  switch (type) {
    case PreferenceStore::Type::Int:
      if (!parseInt(value, i)) break;
      p->setInt(key, i);
      return true;
    case PreferenceStore::Type::Float:
      if (!parseFloat(value, f)) break;
      p->setFloat(key, f);
      return true;
    case PreferenceStore::Type::String:
    case PreferenceStore::Type::None:
      p->setString(key, value);
      return true;
  }
  out << "error: pref set: '" << key << "' holds a number; '" << value << "' is not one\n";
  return false;
}

void Console::tree(const std::string& path, std::ostream& out) {
  std::vector<GameObject*> tops;
  if (path.empty()) {
    tops = engine_.roots();
  } else if (GameObject* o = engine_.findIncludingInactive(path)) {
    tops.push_back(o);
  } else {
    out << "error: tree: no object '" << path << "'\n";
    return;
  }
  std::function<void(GameObject&, int)> walk = [&](GameObject& o, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << o.name();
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

}  // namespace engine
