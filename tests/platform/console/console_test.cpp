#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/storage/prefs.h"
#include "platform/ui/ui.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

// A page with a counter button and a label the button updates.
struct Counter : Behaviour {
  ENGINE_COMPONENT(Counter)
  Ref<Text> label;
  int clicks = 0;
  void Clicked() { label->text = "clicks " + std::to_string(++clicks); }
  void update() override {
    if (engine().input().getKeyDown("Space")) label->text = "space";
  }
};

void buildTestScene(Engine& e) {
  GameObject& canvas = e.createObject("Canvas");
  canvas.addComponent<Canvas>();
  GameObject& label = e.createObject("Label", &canvas);
  auto& text = label.addComponent<Text>();
  text.text = "ready";
  GameObject& btn = e.createObject("CountBtn", &canvas);
  btn.addComponent<Image>();
  auto& counter = btn.addComponent<Counter>();
  counter.label = &text;
  btn.addComponent<Button>().onClick.bind(counter, &Counter::Clicked);
  GameObject& hidden = e.createObject("Hidden", &canvas);
  hidden.setActive(false);
  hidden.addComponent<Button>();
}

struct ConsoleFixture : ::testing::Test {
  test::TempDir dir;
  Engine engine;
  std::unique_ptr<PreferenceStore> prefs;
  Console console{engine, {[this] { engine.runFrame(1.0f / 60); }, nullptr, 1.0f / 60}};

  ConsoleFixture() {
    engine.log().setEcho(false);
    prefs = PreferenceStore::open(dir.path() / "prefs.sqlite", engine.log());
    engine.setPrefs(prefs.get());
    engine.scenes().add("Test", buildTestScene);
    engine.scenes().loadFirst(0);
  }
  std::string run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    console.run(in, out);
    return out.str();
  }
};

}  // namespace

TEST_F(ConsoleFixture, ScriptDrivesTheSceneAndEachQueryAnswersOneLine) {
  std::string out =
      run("# comment lines and blank lines are skipped\n"
          "\n"
          "scene\n"
          "text Canvas/Label\n"
          "click CountBtn\n"
          "click Canvas/CountBtn\n"
          "text Label\n"
          "key Space\n"
          "text Label\n"
          "active Canvas/Hidden\n"
          "pref set totalcoins 250\n"
          "pref get totalcoins\n"
          "pref set scenetoload Main Menu\n"
          "pref get scenetoload\n"
          "pref get missing\n"
          "timescale\n"
          "volume\n"
          "wait 0.5\n");
  EXPECT_EQ(out,
            "scene: Test\n"
            "text Canvas/Label: ready\n"
            "text Label: clicks 2\n"
            "text Label: space\n"
            "active Canvas/Hidden: false\n"
            "pref totalcoins: 250\n"
            "pref scenetoload: Main Menu\n"
            "pref missing: (none)\n"
            "timescale: 1\n"
            "volume: 1\n");
  EXPECT_EQ(prefs->getInt("totalcoins"), 250);
  EXPECT_GE(engine.time().unscaledTime(), 0.5);
}

TEST_F(ConsoleFixture, ProblemsPrintAnErrorLineAndTheSessionGoesOn) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"fly away", "error: unknown command 'fly'"},
      {"click Nowhere", "error: click: no active, interactable button 'Nowhere'"},
      {"click Hidden", "error: click: no active, interactable button 'Hidden'"},
      {"active No/Such", "error: active: no object 'No/Such'"},
      {"text CountBtn", "error: text: 'CountBtn' has no text"},
      {"wait soon", "error: wait: not a duration: soon"},
      {"frames -3", "error: frames: not a frame count: -3"},
      {"screenshot a.png", "error: screenshot: no window (headless run)"},
      {"pref get", "error: usage: pref get KEY | pref set KEY VALUE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(std::string(c.line) + "\nscene\n"), std::string(c.error) + "\nscene: Test\n")
        << c.line;
  }
  // A key that holds a number keeps its type.
  prefs->setInt("totalcoins", 5);
  EXPECT_EQ(run("pref set totalcoins lots\n"),
            "error: pref set: 'totalcoins' holds a number; 'lots' is not one\n");
  EXPECT_EQ(prefs->getInt("totalcoins"), 5);
}

// `rect` tells where a widget is on the screen; `tap` presses there as a finger would.
TEST_F(ConsoleFixture, RectAndTapGoThroughTheWidgets) {
  EXPECT_EQ(run("rect CountBtn\n"
                "tap 100 100\n"
                "text Label\n"
                "rect Nowhere\n"
                "tap here 1\n"),
            "rect CountBtn: 0 0 1280 720\n"
            "text Label: clicks 1\n"
            "error: rect: no object 'Nowhere'\n"
            "error: tap: not a position\n");
}

TEST_F(ConsoleFixture, LogDrainsLinesSinceTheLastCall) {
  engine.log().error("theme num::3");
  engine.log().info("second");
  EXPECT_EQ(run("log\nlog\n"), "log: [error] theme num::3 | second\nlog:\n");
}

TEST(GameBinary, AnswersScenePrefsAndUnknownCommands) {
  test::TempDir dir;
  std::filesystem::path script = dir.path() / "session.txt";
  std::ofstream(script) << "scene\npref set totalcoins 1250\npref get totalcoins\nbogus\nscene\n";
  std::string cmd = std::string(CH_GAME_BINARY) + " --headless --data-dir " +
                    (dir.path() / "data").string() + " --script " + script.string() +
                    " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p))
    out += buf;
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(out,
            "scene: Splash\n"
            "pref totalcoins: 1250\n"
            "error: unknown command 'bogus'\n"
            "scene: Splash\n");
  // The value survived the process.
  Log log;
  log.setEcho(false);
  auto prefs = PreferenceStore::open(dir.path() / "data" / "prefs.sqlite", log);
  EXPECT_EQ(prefs->getInt("totalcoins"), 1250);
}
