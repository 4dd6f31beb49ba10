// The autopilot demo through the game binary: one result line on stdout, nothing read from stdin,
// exit status 0 for any outcome of the level and non-zero only when it could not be played.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/autopilot/autopilot_run.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "support/temp_dir.h"

namespace {

struct GameRun {
  int status = -1;
  std::string out;
};

GameRun game(const std::string& args) {
  std::string cmd = std::string(CH_GAME_BINARY) + " " + args + " </dev/null 2>/dev/null";
  GameRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p))
    r.out += buf;
  r.status = pclose(p);
  return r;
}

// "result: complete theme=3 level=1 stars=3 time_left=D+.DD cargo_lost=0|1\n" and nothing else.
// (Checked by hand: GCC 12 warns inside std::regex when built with the sanitizers.)
bool isLevel31Result(const std::string& out) {
  const std::string head = "result: complete theme=3 level=1 stars=3 time_left=";
  if (out.rfind(head, 0) != 0) return false;
  std::size_t i = head.size();
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < out.size() && std::isdigit(static_cast<unsigned char>(out[i])))
      ++i;
    return i - from;
  };
  if (digits() == 0 || i >= out.size() || out[i++] != '.' || digits() != 2) return false;
  const std::string rest = out.substr(i);
  return rest == " cargo_lost=0\n" || rest == " cargo_lost=1\n";
}

TEST(AutopilotResult, ReadsAsOneLine) {
  scenes::AutopilotResult r;
  r.complete = true;
  r.theme = 2;
  r.level = 4;
  r.stars = 3;
  r.timeLeft = 31.456f;
  r.cargoLost = 1;
  EXPECT_EQ(r.line(), "result: complete theme=2 level=4 stars=3 time_left=31.46 cargo_lost=1");
  r.complete = false;
  r.stars = 0;
  EXPECT_EQ(r.line(), "result: fail theme=2 level=4 stars=0 time_left=31.46 cargo_lost=1");
}

TEST(AutopilotBinary, PlaysTheLevelAndPrintsOneResultLine) {
  test::TempDir dir;
  const std::string data = " --data-dir " + (dir / "data").string();
  GameRun alone = game("--headless --autopilot --level 3:1" + data);
  EXPECT_EQ(alone.status, 0);
  EXPECT_TRUE(isLevel31Result(alone.out)) << alone.out;

  // With a script the console answers first; the result still comes once, at the end.
  std::ofstream(dir / "s.txt") << "frames 5\nscene\n";
  GameRun scripted =
      game("--headless --autopilot --level 3:1 --script " + (dir / "s.txt").string() + data);
  EXPECT_EQ(scripted.status, 0);
  ASSERT_EQ(scripted.out.rfind("scene: InGame\n", 0), 0u) << scripted.out;
  EXPECT_TRUE(isLevel31Result(scripted.out.substr(14))) << scripted.out;
}

TEST(AutopilotBinary, ALevelThatCannotBePlayedIsAnErrorNotAResult) {
  test::TempDir dir;
  {
    engine::Log log;
    log.setEcho(false);
    std::filesystem::create_directories(dir / "data");
    auto prefs = engine::PreferenceStore::open(dir / "data" / "prefs.sqlite", log);
    ASSERT_NE(prefs, nullptr);
    prefs->setInt("latestupgradeunlocked", 9);  // no such truck
  }
  GameRun r = game("--headless --autopilot --level 1:1 --data-dir " + (dir / "data").string());
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
}

}  // namespace
