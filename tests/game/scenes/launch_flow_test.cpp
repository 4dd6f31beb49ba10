// The game binary launched headless and played through its console as QA would: splash,
// configuration scene, user agreement, welcome bonus, menu, theme, level, garage (buy, select),
// loading scene, level; then a second launch on the same data folder.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_process.h"
#include "support/temp_dir.h"

namespace {

std::string runGame(const std::string& dataDir, const std::string& script) {
  const std::string file = dataDir + "-script.txt";
  std::ofstream(file) << script;
  return test::runGame("--headless --data-dir " + dataDir + " --script " + file);
}

std::vector<std::string> lines(const std::string& out) {
  std::vector<std::string> v;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    v.push_back(l);
  return v;
}

// `seconds` of `wait 0.1` + `scene`, answered as "scene: NAME" lines.
std::string sampleScenes(float seconds) {
  std::string s;
  for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i)
    s += "wait 0.1\nscene\n";
  return s;
}

struct Change {
  std::string scene;
  float at;  // seconds since the sampling began, to the sample
};

// Scene changes seen in `lines` from `from` on, by the 0.1 s samples; `from` moves past them.
std::vector<Change> changes(const std::vector<std::string>& lines, std::size_t& from, int samples) {
  std::vector<Change> out;
  std::string last;
  for (int i = 0; i < samples && from < lines.size(); ++from) {
    if (lines[from].rfind("scene: ", 0) != 0) continue;
    ++i;
    const std::string name = lines[from].substr(7);
    if (name != last) out.push_back({name, 0.1f * static_cast<float>(i)});
    last = name;
  }
  return out;
}

// The answer after `from` that starts with `prefix`.
std::string answer(const std::vector<std::string>& lines, std::size_t& from,
                   const std::string& prefix) {
  for (; from < lines.size(); ++from)
    if (lines[from].rfind(prefix, 0) == 0) return lines[from++].substr(prefix.size());
  return "<no answer to " + prefix + ">";
}

void expectLaunch(const std::vector<Change>& seen, const std::string& what) {
  // Splash from the start; the configuration scene at 5.0 s; the menu 9.5 s after launch.
  ASSERT_EQ(seen.size(), 3u) << what;
  EXPECT_EQ(seen[0].scene, "Splash") << what;
  EXPECT_EQ(seen[1].scene, "GameConfiguration") << what;
  EXPECT_NEAR(seen[1].at, 5.05f, 0.051f) << what;
  EXPECT_EQ(seen[2].scene, "MainMenu") << what;
  EXPECT_NEAR(seen[2].at, 9.55f, 0.051f) << what;
}

TEST(LaunchFlow, FirstLaunchThroughTheMenuIntoALevelThenASecondLaunchStraightToTheMenu) {
  test::TempDir dir;
  const std::string data = (dir / "data").string();
  const std::string menu = "MenuCanvas/";
  const std::string agreement = "FirstLaunchCanvas/UserAgreement/UserAgreementPopup";
  const std::string gift = "FirstLaunchCanvas/WelcomeBonus/WelcomeBonusPopup";
  const std::string offer = "FirstLaunchCanvas/WelcomeBonus/DoubleRewardPopup";
  std::string first = "scene\n" + sampleScenes(7.5f);
  first += "active " + agreement + "\n" +
           "active GameConfigs/LoadingPage\n"
           "wait 5\n"  // the player reads; the flow waits
           "scene\n"
           "click " +
           agreement + "/AgreeBtn\nwait 0.5\n" + "text " + gift +
           "/WelcomeBonusTextRow/WelcomeBonusText\n" + "click " + gift + "/ClaimBtn\nwait 0.5\n" +
           "pref get totalcoins\n"
           "pref get gamesession\n"
           "click " +
           offer + "/CloseBtn\n" +
           "pref get gamesession\n"
           "active GameConfigs/LoadingPage\n" +
           sampleScenes(3) +
           "text GameConfigs/LoadingPage/LoadingText\n"
           "active GameConfigs/LoadingPage\n"
           "pref set totalcoins 2600\n"
           "click PlayBtn\nwait 0.1\n"
           "active " +
           menu +
           "ThemeSelectionPage\n"
           "click Theme2Btn\nwait 0.1\n"
           "active " +
           menu +
           "LevelSelectionPage/Panel/Theme2Levels\n"
           "click " +
           menu +
           "LevelSelectionPage/Panel/Theme2Levels/Level1\nwait 0.1\n"
           "active " +
           menu +
           "UpgradePage\n"
           "click NextBtn\nwait 0.1\n"
           "click BuyBtn\nwait 0.1\n"
           "pref get totalcoins\n"
           "pref get vehicle\n"
           "pref get latestupgradeunlocked\n"
           "click SelectBtn\n" +
           sampleScenes(3) +
           "active Truck1(Clone)\n"
           "text IngameCanvas/MissionPopup/Panel/TimerText\n"
           "quit\n";
  const std::vector<std::string> out = lines(runGame(data, first));
  std::size_t at = 0;
  ASSERT_EQ(answer(out, at, "scene: "), "Splash");
  const std::vector<Change> toConfig = changes(out, at, 75);
  ASSERT_EQ(toConfig.size(), 2u);
  EXPECT_EQ(toConfig[1].scene, "GameConfiguration");
  EXPECT_NEAR(toConfig[1].at, 5.05f, 0.051f);
  // 2 s into the configuration scene the agreement opens over a hidden loading page.
  EXPECT_EQ(answer(out, at, "active " + agreement + ": "), "true");
  EXPECT_EQ(answer(out, at, "active GameConfigs/LoadingPage: "), "false");
  EXPECT_EQ(answer(out, at, "scene: "), "GameConfiguration");
  const std::string bonus =
      answer(out, at, "text " + gift + "/WelcomeBonusTextRow/WelcomeBonusText: ");
  EXPECT_EQ(answer(out, at, "pref totalcoins: "), bonus) << "the welcome bonus is paid";
  const std::string before = answer(out, at, "pref gamesession: ");
  EXPECT_TRUE(before == "(none)" || before == "0") << "not counted until the bonus closes";
  EXPECT_EQ(answer(out, at, "pref gamesession: "), "1");
  EXPECT_EQ(answer(out, at, "active GameConfigs/LoadingPage: "), "true");
  // The menu 2.5 s after the bonus closed.
  const std::vector<Change> toMenu = changes(out, at, 30);
  ASSERT_EQ(toMenu.size(), 2u);
  EXPECT_EQ(toMenu[1].scene, "MainMenu");
  EXPECT_NEAR(toMenu[1].at, 2.55f, 0.051f);
  // The configuration object lives on; its loading page went when the menu page showed.
  EXPECT_NE(answer(out, at, "text GameConfigs/LoadingPage/LoadingText: ").find("Loading"),
            std::string::npos);
  EXPECT_EQ(answer(out, at, "active GameConfigs/LoadingPage: "), "false");
  EXPECT_EQ(answer(out, at, "active " + menu + "ThemeSelectionPage: "), "true");
  EXPECT_EQ(answer(out, at, "active " + menu + "LevelSelectionPage/Panel/Theme2Levels: "), "true");
  EXPECT_EQ(answer(out, at, "active " + menu + "UpgradePage: "), "true");
  EXPECT_EQ(answer(out, at, "pref totalcoins: "), "100") << "truck 1 costs 2500";
  EXPECT_EQ(answer(out, at, "pref vehicle: "), "11000");
  EXPECT_EQ(answer(out, at, "pref latestupgradeunlocked: "), "1");
  // Select: "Loading" 0.35 s later, the level once its 2 s wait and the load are over.
  const std::vector<Change> toLevel = changes(out, at, 30);
  ASSERT_EQ(toLevel.size(), 3u);
  EXPECT_EQ(toLevel[0].scene, "MainMenu");
  EXPECT_EQ(toLevel[1].scene, "Loading");
  EXPECT_NEAR(toLevel[1].at, 0.4f, 0.051f);
  EXPECT_EQ(toLevel[2].scene, "InGame");
  EXPECT_NEAR(toLevel[2].at, 2.5f, 0.11f);
  EXPECT_EQ(answer(out, at, "active Truck1(Clone): "), "true") << "the truck selected drives";
  EXPECT_NE(answer(out, at, "text IngameCanvas/MissionPopup/Panel/TimerText: "), "");
  for (const std::string& l : out)
    EXPECT_EQ(l.rfind("error:", 0), std::string::npos) << l;

  // The second launch: no popups (the flow does not wait), the session count grows by exactly
  // one, the menu at 9.5 s.
  const std::vector<std::string> again =
      lines(runGame(data, "scene\n" + sampleScenes(11) +
                              "pref get gamesession\npref get totalcoins\n"
                              "active MenuCanvas/MainMenuPage\nquit\n"));
  at = 0;
  ASSERT_EQ(answer(again, at, "scene: "), "Splash");
  expectLaunch(changes(again, at, 110), "second launch");
  EXPECT_EQ(answer(again, at, "pref gamesession: "), "2");
  EXPECT_EQ(answer(again, at, "pref totalcoins: "), "100");
  EXPECT_EQ(answer(again, at, "active MenuCanvas/MainMenuPage: "), "true");
}

}  // namespace
