// The first launch and the launches after it, played through the game binary's console on one
// data folder: splash, configuration scene, agreement, welcome bonus, menu, with the times at
// which the scenes load, the session count and the coins.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

// The console's answers of one headless run of `script` on `data`.
std::string play(const test::TempDir& dir, const std::string& script) {
  // Each run overwrites the script but keeps the data folder beside it, so a second call with the
  // same TempDir acts as a later launch by the same player.
  const auto file = dir / "session.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // script before the game reads it.
  std::ofstream(file) << script;
  // Error output is dropped, so the returned text holds just what the game writes to standard
  // output.
  const std::string cmd = std::string(CH_GAME_BINARY) + " --headless --data-dir " +
                          (dir / "data").string() + " --script " + file.string() + " 2>/dev/null";
  std::string out;
  // If the process cannot be started the result stays empty, and the caller's comparison fails.
  if (FILE* p = popen(cmd.c_str(), "r")) {
    // A line longer than the buffer arrives in pieces that are joined again, so nothing is cut
    // off.
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
      out += buf;
    // Waits for the game to exit, so the next launch on this folder does not overlap with this
    // one. The exit status is not looked at.
    pclose(p);
  }
  return out;
}

constexpr const char* kAgreement = "FirstLaunchCanvas/UserAgreement/UserAgreementPopup";

TEST(FirstLaunchFlow, AgreementWelcomeBonusMenuThenStraightToTheMenu) {
  test::TempDir dir;
  // The popup is absent at 6.95 s and open at 7.05 s. After the bonus is closed, the scene is
  // still GameConfiguration at 2.45 s and MainMenu at 2.55 s, which brackets the change at about
  // 2.5 s.
  const std::string first = play(dir, std::string() +
                                          "scene\n"
                                          "wait 6.95\n"
                                          "scene\n"
                                          "active " +
                                          kAgreement +
                                          "\n"
                                          "wait 0.1\n"
                                          "active " +
                                          kAgreement +
                                          "\n"
                                          "active GameConfigs/LoadingPage\n"
                                          "click AgreeBtn\n"
                                          "wait 0.5\n"
                                          "click ClaimBtn\n"
                                          "wait 0.5\n"
                                          "pref get totalcoins\n"
                                          "pref get gamesession\n"
                                          "click CloseBtn\n"
                                          "pref get gamesession\n"
                                          "active GameConfigs/LoadingPage\n"
                                          "wait 2.45\n"
                                          "scene\n"
                                          "wait 0.1\n"
                                          "scene\n");
  // The order of the answers matters: the 500 coins are there after the claim, while the session
  // count is written only when the bonus is closed. That is why gamesession goes from (none) to 1
  // across the CloseBtn click.
  EXPECT_EQ(first,
            "scene: Splash\n"
            "scene: GameConfiguration\n"
            "active " +
                std::string(kAgreement) +
                ": false\n"
                "active " +
                std::string(kAgreement) +
                ": true\n"
                "active GameConfigs/LoadingPage: false\n"
                "pref totalcoins: 500\n"
                "pref gamesession: (none)\n"  // not written yet: reads as 0

                "pref gamesession: 1\n"
                "active GameConfigs/LoadingPage: true\n"
                "scene: GameConfiguration\n"
                "scene: MainMenu\n");

  // A returning player: no popups, the menu scene loads 9.5 s after launch, one more session.
  const std::string second = play(dir, std::string() +
                                           "wait 9.45\n"
                                           "scene\n"
                                           "active " +
                                           kAgreement +
                                           "\n"
                                           "wait 0.1\n"
                                           "scene\n"
                                           "pref get gamesession\n"
                                           "pref get totalcoins\n");
  // The coins still read 500, so the welcome bonus was not paid again, and the kept data folder
  // raises the session count from 1 to 2.
  EXPECT_EQ(second,
            "scene: GameConfiguration\n"
            "active " +
                std::string(kAgreement) +
                ": false\n"
                "scene: MainMenu\n"
                "pref gamesession: 2\n"
                "pref totalcoins: 500\n");
}

// A session count at its top stays there: the launch counts on without running over.
TEST(FirstLaunchFlow, TheSessionCountStopsAtItsTop) {
  test::TempDir dir;
  play(dir, "pref set gamesession 2147483647\n");
  EXPECT_EQ(play(dir, "wait 12\nscene\npref get gamesession\n"),
            "scene: MainMenu\npref gamesession: 2147483647\n");
}

TEST(FirstLaunchFlow, QuittingDuringTheAgreementOrTheBonusShowsTheAgreementAgain) {
  test::TempDir dir;
  const std::string check = std::string("wait 7.1\nactive ") + kAgreement + "\n";
  // Quit with the agreement open, then with the welcome bonus's offer open.
  EXPECT_EQ(play(dir, check + "quit\n"), "active " + std::string(kAgreement) + ": true\n");
  EXPECT_EQ(play(dir, check + "click AgreeBtn\nclick ClaimBtn\nquit\n"),
            "active " + std::string(kAgreement) + ": true\n");
  EXPECT_EQ(play(dir, check + "pref get gamesession\npref get totalcoins\n"),
            "active " + std::string(kAgreement) +
                ": true\npref gamesession: (none)\npref totalcoins: 500\n");
  // The gift came with the first claim: claiming again leads on to the offer and pays nothing.
  EXPECT_EQ(play(dir, check + "click AgreeBtn\nwait 0.5\nclick ClaimBtn\nwait 0.5\n"
                              "active FirstLaunchCanvas/WelcomeBonus/DoubleRewardPopup\n"
                              "pref get totalcoins\n"),
            "active " + std::string(kAgreement) +
                ": true\nactive FirstLaunchCanvas/WelcomeBonus/DoubleRewardPopup: true\n"
                "pref totalcoins: 500\n");
}

// Until I AGREE the ad service is not even started: no banner on the agreement page; after it
// the banner loads and shows.
TEST(FirstLaunchFlow, NoAdBeforeTheAgreementIsAccepted) {
  test::TempDir dir;
  EXPECT_EQ(play(dir, std::string("wait 7.1\nactive ") + kAgreement +
                          "\nwait 3\nactive TestAds/TestBanner\nclick AgreeBtn\n"
                          "wait 1.2\nactive TestAds/TestBanner\n"),
            "active " + std::string(kAgreement) +
                ": true\nerror: active: no object 'TestAds/TestBanner'\n"
                "active TestAds/TestBanner: true\n");
}

}  // namespace
