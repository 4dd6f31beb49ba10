/*
 * Drives the console with scripts and compares its output line by line, first inside the test
 * process and then through the built game as a child process. Commands that act stay silent,
 * queries answer with one line, and bad input gives one error line, so the expected text is exact.
 * The fixture joins an engine, a preference store in a temporary folder and a small scene whose
 * button and key change a label. Time moves when the console calls the frame function it was
 * given, which lets the settle test count frames.
 */
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/background_work.h"
#include "platform/core/engine.h"
#include "platform/core/motion.h"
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
  // The key is looked at once per frame, so a script's key command has to let a frame run before
  // the label changes.
  void update() override {
    if (engine().input().getKeyDown("Space")) label->text = "space";
  }
};

// The scene the scripts work on: a label, a button that counts into it, and an inactive button
// that must not be clickable.
void buildTestScene(Engine& e) {
  GameObject& canvas = e.createObject("Canvas");
  canvas.addComponent<Canvas>();
  GameObject& label = e.createObject("Label", &canvas);
  auto& text = label.addComponent<Text>();
  text.text = "ready";
  GameObject& btn = e.createObject("CountBtn", &canvas);
  btn.addComponent<Image>();
  auto& counter = btn.addComponent<Counter>();
  // Set before the scene runs, since both Clicked() and update() write through this reference
  // without a check.
  counter.label = &text;
  btn.addComponent<Button>().onClick.bind(counter, &Counter::Clicked);
  GameObject& hidden = e.createObject("Hidden", &canvas);
  hidden.setActive(false);
  hidden.addComponent<Button>();
}

// The keys and types a game declares to its store.
constexpr PreferenceStore::Key kKeys[] = {{"totalcoins", PreferenceStore::Type::Int},
                                          {"scenetoload", PreferenceStore::Type::String},
                                          {"theme3levels", PreferenceStore::Type::String},
                                          {"volume", PreferenceStore::Type::Float}};

struct ConsoleFixture : ::testing::Test {
  // The first member, so it is destroyed last, after the store that has its file in this folder.
  test::TempDir dir;
  Engine engine;
  std::unique_ptr<PreferenceStore> prefs;
  // The frame function moves the engine by the same 1/60 s that is given as the frame length, so
  // the seconds a script waits match the engine's time.
  Console console{engine, {[this] { engine.runFrame(1.0f / 60); }, nullptr, 1.0f / 60}};

  ConsoleFixture() {
    engine.log().setEcho(false);
    prefs = PreferenceStore::open(dir.path() / "prefs.sqlite", engine.log());
    // The declared types decide how a plain pref set reads its value, so they have to be in place
    // before a script runs.
    prefs->declareKeys(kKeys);
    engine.setPrefs(prefs.get());
    engine.scenes().add("Test", buildTestScene);
    engine.scenes().loadFirst(0);
  }
  // Gives back everything the console printed. The scene, the preferences and the engine's time
  // carry over from one call to the next within a test.
  std::string run(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    console.run(in, out);
    return out.str();
  }
};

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
  // The clicks, the key, the pref sets and the wait leave no line. Both ways of naming the button
  // reach the same object, so the label has counted 2.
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
  // The wait itself prints nothing, so its effect is checked on the clock.
  EXPECT_GE(engine.time().unscaledTime(), 0.5);
}

TEST_F(ConsoleFixture, ProblemsPrintAnErrorLineAndTheSessionGoesOn) {
  // Stored but not among the declared keys, so its type can come from the stored value alone. The
  // last case below relies on it.
  prefs->setInt("legacy", 5);
  struct Case {
    const char* line;
    const char* error;
  };
  // The limit for frames is the limit for wait at 60 frames a second: 86400 * 60 = 5184000. A
  // number too large to hold, such as 1e999, counts as out of range, while nan counts as not a
  // number.
  const Case cases[] = {
      {"fly away", "error: unknown command 'fly' (help lists the commands)"},
      {"click Nowhere", "error: click: no active, interactable button 'Nowhere'"},
      {"click Hidden", "error: click: no active, interactable button 'Hidden'"},
      {"active No/Such", "error: active: no object 'No/Such'"},
      {"text CountBtn", "error: text: 'CountBtn' has no text"},
      {"screenshot a.png", "error: screenshot: no window (headless run)"},
      {"wait", "error: usage: wait SECONDS"},
      {"pref",
       "error: usage: pref get KEY | pref set KEY VALUE | pref setint KEY VALUE | "
       "pref setfloat KEY VALUE | pref setstring KEY VALUE"},
      {"pref get", "error: usage: pref get KEY"},
      {"pref set totalcoins", "error: usage: pref set KEY VALUE"},
      // Every number has a range, and a number outside it is not "not a number".
      {"wait soon", "error: wait: not a number: soon"},
      {"wait -1", "error: wait: out of range (0 to 86400): -1"},
      {"wait 40000000", "error: wait: out of range (0 to 86400): 40000000"},
      {"wait 1e999", "error: wait: out of range (0 to 86400): 1e999"},
      {"wait nan", "error: wait: not a number: nan"},
      {"frames -3", "error: frames: out of range (0 to 5.184e+06): -3"},
      {"frames 99999999999999999999",
       "error: frames: out of range (0 to 5.184e+06): "
       "99999999999999999999"},
      {"frames 2.5", "error: frames: not a number: 2.5"},
      {"key Space forever", "error: key: not a number: forever"},
      {"key Space 1e6", "error: key: out of range (0 to 86400): 1e6"},
      // A mistyped key would press nothing: the console names the ones the game reads.
      {"key Spacebar",
       "error: key: no key 'Spacebar' in the game (keys: Up Down Left Right W A S D B Space "
       "Escape P C R Return)"},
      {"key space",
       "error: key: no key 'space' in the game (keys: Up Down Left Right W A S D B "
       "Space Escape P C R Return)"},
      {"timescale 1e7", "error: timescale: out of range (0 to 100): 1e7"},
      {"timescale -2", "error: timescale: out of range (0 to 100): -2"},
      {"tap here 1", "error: tap: not a number: here"},
      {"tap 1 1e300", "error: tap: out of range (-1e+06 to 1e+06): 1e300"},
      // The game's key table gives the type; an unknown key needs its type said.
      {"pref set totalcoins lots",
       "error: pref set: 'totalcoins' holds a whole number; 'lots' "
       "is not one"},
      {"pref set totalcoins 99999999999",
       "error: pref set: 'totalcoins' holds a whole number; "
       "'99999999999' is out of range"},
      {"pref set volume loud", "error: pref set: 'volume' holds a number; 'loud' is not one"},
      {"pref set newkey 3",
       "error: pref set: 'newkey' is not a key of the game; give its type: "
       "pref setint|setfloat|setstring KEY VALUE"},
      {"pref setint newkey 3.5",
       "error: pref setint: 'newkey' holds a whole number; '3.5' is "
       "not one"},
      {"pref set legacy many", "error: pref set: 'legacy' holds a whole number; 'many' is not one"},
  };
  for (const Case& c : cases) {
    // The scene command after each bad line must still be answered, which shows that the error did
    // not end the script.
    EXPECT_EQ(run(std::string(c.line) + "\nscene\n"), std::string(c.error) + "\nscene: Test\n")
        << c.line;
  }
  EXPECT_FALSE(prefs->hasKey("newkey"));
  EXPECT_EQ(prefs->getInt("legacy"), 5);
  // The fallback of -1 comes back, so the key is still absent and not stored as 0.
  EXPECT_EQ(prefs->getInt("totalcoins", -1), -1) << "nothing stored by the rejected sets";
  EXPECT_EQ(engine.time().timeScale(), 1);
}

// A script line may be 1 MiB long; a longer one (a script with no line breaks, such as a device)
// is not read on, and the script stops with one error line.
TEST_F(ConsoleFixture, ScriptLinesStopAtOneMebibyte) {
  const std::size_t most = Console::kMaxLineBytes;
  std::istringstream in("scene\n#" + std::string(most - 1, 'x') + "\nscene\n" +
                        std::string(most + 1, 'y') + "\nscene\n");
  std::ostringstream out;
  EXPECT_FALSE(console.run(in, out));
  EXPECT_EQ(out.str(),
            "scene: Test\nscene: Test\nerror: line 4 of the script is longer than 1048576 bytes; "
            "the script stops here\n");
}

// A value is stored as the type its key holds in the game, whatever its text looks like.
TEST_F(ConsoleFixture, PrefSetStoresTheTypeTheGameGivesTheKey) {
  // The order matters for dbg: setint creates it as a whole number, and the plain set that follows
  // finds that type in the store. 0042 keeps its zeros because it is stored as text.
  EXPECT_EQ(run("pref set theme3levels 11000\n"
                "pref set volume 1\n"
                "pref setint dbg 7\n"
                "pref setfloat ratio 2\n"
                "pref setstring code 0042\n"
                "pref set dbg 8\n"
                "pref setstring totalcoins many\n"),
            "");
  EXPECT_EQ(prefs->typeOf("theme3levels"), PreferenceStore::Type::String);
  EXPECT_EQ(prefs->getString("theme3levels"), "11000");
  EXPECT_EQ(prefs->getFloat("volume"), 1.0f);
  EXPECT_EQ(prefs->getInt("dbg"), 8) << "a stored key not in the table keeps its type";
  EXPECT_EQ(prefs->getFloat("ratio"), 2.0f);
  EXPECT_EQ(prefs->getString("code"), "0042");
  // totalcoins is declared as a whole number, yet setstring goes past the declared type.
  EXPECT_EQ(prefs->getString("totalcoins"), "many") << "the explicit form stores what it says";
}

TEST_F(ConsoleFixture, HelpListsEveryCommandWithItsUsage) {
  const std::string out = run("help\n");
  // Goes through the console's own command table, so a command added there is checked without a
  // change here.
  for (const Console::Command& c : Console::commands())
    EXPECT_NE(out.find(std::string(c.usage) + "  -- " + std::string(c.summary) + "\n"),
              std::string::npos)
        << c.name;
  EXPECT_NE(out.find("wait SECONDS"), std::string::npos);
}

// `rect` tells where a widget is on the screen; `tap` presses there as a finger would.
TEST_F(ConsoleFixture, RectAndTapGoThroughTheWidgets) {
  // The answer is x, y, width and height. The button fills the whole 1280 x 720 screen, so a tap
  // at 100 100 lands on it and counts one click.
  EXPECT_EQ(run("rect CountBtn\n"
                "tap 100 100\n"
                "text Label\n"
                "rect Nowhere\n"
                "tap here 1\n"),
            "rect CountBtn: 0 0 1280 720\n"
            "text Label: clicks 1\n"
            "error: rect: no object 'Nowhere'\n"
            "error: tap: not a number: here\n");
}

TEST_F(ConsoleFixture, PoseAnswersWorldPositionAndHeading) {
  // A child's pose is in the world's frame: its parent's move and turn count.
  GameObject& truck = engine.createObject("Truck");
  truck.transform().setPosition({10, 0, 0});
  truck.transform().setEulerAngles({0, 90, 0});
  GameObject& cab = engine.createObject("Cab", &truck);
  // A quarter turn of the parent carries +Z to +X, so the local (0, 2, 3) becomes (3, 2, 0).
  // Adding the parent's (10, 0, 0) gives the (13, 2, 0) expected below.
  cab.transform().setLocalPosition({0, 2, 3});
  EXPECT_EQ(run("pose Truck\n"
                "pose Truck/Cab\n"
                "pose Nowhere\n"),
            "pose Truck: 10.00 0.00 0.00 90.0 0.0\n"
            "pose Truck/Cab: 13.00 2.00 0.00 90.0 0.0\n"
            "error: pose: no object 'Nowhere'\n");
}

TEST_F(ConsoleFixture, LogDrainsLinesSinceTheLastCall) {
  engine.log().error("theme num::3");
  engine.log().info("second");
  // The first log command takes the lines out and joins them with a bar, marking the error with
  // its level. The second finds nothing left.
  EXPECT_EQ(run("log\nlog\n"), "log: [error] theme num::3 | second\nlog:\n");
}

TEST(GameBinary, AnswersScenePrefsAndUnknownCommands) {
  test::TempDir dir;
  std::filesystem::path script = dir.path() / "session.txt";
  std::ofstream(script) << "scene\npref set totalcoins 1250\npref get totalcoins\nbogus\nscene\n";
  // The data folder lies in the temporary one, so the run starts with no stored preferences. Error
  // output is dropped, which leaves the answers as the text to compare.
  std::string cmd = std::string(CH_GAME_BINARY) + " --headless --data-dir " +
                    (dir.path() / "data").string() + " --script " + script.string() +
                    " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p))
    out += buf;
  // The bogus command printed an error, yet the exit status is still 0: a bad line does not make
  // the run fail.
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(out,
            "scene: Splash\n"
            "pref totalcoins: 1250\n"
            "error: unknown command 'bogus' (help lists the commands)\n"
            "scene: Splash\n");
  // The value survived the process.
  Log log;
  log.setEcho(false);
  // Opened once pclose() has waited for the game to exit, so what is read here comes from the
  // file.
  auto prefs = PreferenceStore::open(dir.path() / "data" / "prefs.sqlite", log);
  EXPECT_EQ(prefs->getInt("totalcoins"), 1250);
}

// A script that cannot be read ends the run with an error status instead of a silent success.
TEST(GameBinary, AScriptThatIsAFolderOrMissingIsAnError) {
  test::TempDir dir;
  // A folder exists but has no text to read, and the other path does not exist. Both must end the
  // same way.
  for (const std::filesystem::path& script : {dir.path(), dir.path() / "missing.txt"}) {
    // The order of the redirections matters: error output is first sent to the pipe, and then
    // normal output alone goes to /dev/null. The other way round both would be lost.
    std::string cmd = std::string(CH_GAME_BINARY) + " --headless --data-dir " +
                      (dir.path() / "data").string() + " --script " + script.string() +
                      " 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string err;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
      err += buf;
    const int status = pclose(p);
    // pclose() returns a wait status, so the exit code is taken out of it after checking that the
    // process ended by itself.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << script;
    EXPECT_NE(err.find("cannot read script " + script.string()), std::string::npos) << err;
  }
}

namespace {

// Background work that stays busy for a number of frames (a download in flight).
struct BusyFor : engine::EngineSystem, engine::BackgroundWork {
  int frames = 0;
  // Counts down at the end of a frame, so with frames set to 30 the work is busy during 30 frames
  // and idle from the 31st.
  void onEndFrame(Engine&) override {
    if (frames > 0) --frames;
  }
  bool busy() const override { return frames > 0; }
};

TEST(ConsoleSettle, RunsFramesUntilBackgroundWorkHasBeenIdleLongEnough) {
  Engine engine;
  engine.log().setEcho(false);
  auto& work = engine.addSystem<BusyFor>();
  Console console{engine, {[&] { engine.runFrame(1.0f / 60); }, nullptr, 1.0f / 60}};
  work.frames = 30;
  std::ostringstream out;
  console.execute("settle 0.5", out);
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(work.busy());
  // 30 busy frames, then half a second (30 frames) idle.
  EXPECT_EQ(engine.time().frameCount(), 60u);
  // Without a number settle waits for 2 s of idle time, which is 120 frames: 60 + 120 = 180.
  console.execute("settle", out);  // nothing busy: 2 s of frames
  EXPECT_EQ(engine.time().frameCount(), 180u);
  console.execute("settle -1", out);
  EXPECT_NE(out.str().find("error: settle:"), std::string::npos) << out.str();
}

}  // namespace

namespace {

// Stands in for the physics: every object moves at one velocity.
struct FixedMotion : MotionProbe {
  Vec3 velocity;
  // Ignores the object it is asked about, so the speed in the poses below does not depend on the
  // label's own movement.
  Vec3 velocityOf(const GameObject&) const override { return velocity; }
};

}  // namespace

// `pose` gives where an object is, where it faces and how fast it goes, in world terms.
TEST_F(ConsoleFixture, PoseGivesPositionHeadingAndSpeed) {
  EXPECT_EQ(run("pose Label\n"), "pose Label: 0.00 0.00 0.00 0.0 0.0\n")
      << "nothing moves it without a motion probe";
  // The length of (3, 0, -4) is 5, and pose prints the speed in km/h: 5 * 3.6 = 18.0.
  engine.addSystem<FixedMotion>().velocity = {3, 0, -4};  // 5 m/s
  struct Case {
    Vec3 position;
    float yawDeg;
    const char* line;
  };
  // Headings are brought into 0 to 360, so -45 is printed as 315.0. 359.99 would round to 360.0
  // with one decimal and has to come out as 0.0.
  const Case cases[] = {
      {{1.5f, -2, 300.25f}, 0, "pose Label: 1.50 -2.00 300.25 0.0 18.0"},
      // Clockwise seen from above: +X is a quarter turn right of +Z.
      {{0, 0, 0}, 90, "pose Label: 0.00 0.00 0.00 90.0 18.0"},
      {{0, 0, 0}, 180, "pose Label: 0.00 0.00 0.00 180.0 18.0"},
      {{0, 0, 0}, -45, "pose Label: 0.00 0.00 0.00 315.0 18.0"},
      {{0, 0, 0}, 359.99f, "pose Label: 0.00 0.00 0.00 0.0 18.0"},
  };
  GameObject* label = engine.find("Label");
  ASSERT_NE(label, nullptr);
  for (const Case& c : cases) {
    label->transform().setPositionAndRotation(c.position, Quat::euler(0, c.yawDeg, 0));
    EXPECT_EQ(run("pose Label\n"), std::string(c.line) + "\n") << c.yawDeg;
  }
  EXPECT_EQ(run("pose No/Such\n"), "error: pose: no object 'No/Such'\n");
  EXPECT_EQ(run("pose\n"), "error: usage: pose PATH\n");
}

}  // namespace
