// A game killed at any moment around level complete keeps the level's whole outcome or none of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "platform/storage/prefs.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Plays level 1 of theme 1 to its complete page (the tester's Space key) and on; prints "scene:
// InGame" about 0.2 s of game time before the page opens, then slows the game down so that the
// page's first 1.5 s (when it used to store the outcome piece by piece) span many frames. The
// script comes on standard input, which stays open: however fast the frames run, the game then
// waits for the next command instead of ending before the kill.
constexpr const char* kScript =
    "wait 1\nclick OkBtn\nwait 0.5\nkey Space\nwait 4.8\nscene\ntimescale 0.001\nwait 3600\n";

TEST(LevelCompleteKillTest, AKilledGameKeepsTheWholeOutcomeOrNoneOfIt) {
  test::TempDir dir;
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> delayUs(0, 250000);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path data = dir / ("data" + std::to_string(round));
    int fds[2], in[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(pipe(in), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      dup2(in[0], STDIN_FILENO);
      close(fds[0]);
      close(fds[1]);
      close(in[0]);
      close(in[1]);
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      execl(CH_GAME_BINARY, CH_GAME_BINARY, "--headless", "--level", "1:1", "--dev-keys",
            "--data-dir", data.c_str(), "--script", "-", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    close(in[0]);
    const std::string text = kScript;
    ASSERT_EQ(write(in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    std::string out;
    char buf[256];
    ssize_t n = 0;
    while (out.find("timescale:") == std::string::npos && (n = read(fds[0], buf, sizeof buf)) > 0)
      out.append(buf, static_cast<std::size_t>(n));
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    close(in[1]);
    ASSERT_NE(out.find("scene: InGame"), std::string::npos) << out;
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before the kill: " << out;

    engine::Log log;
    log.setEcho(false);
    auto store = engine::PreferenceStore::open(data / engine::kPrefsFileName, log);
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    const bool unlocked = store->getString("theme1levels", "10000") == "11000";
    const bool counted = store->getInt("levels") == 1;
    const bool starred = store->getString("levelstars", "000000000000000")[0] != '0';
    const bool paid = store->getInt("totalcoins") > 0;
    EXPECT_TRUE(unlocked == counted && counted == starred && starred == paid)
        << "unlock " << unlocked << ", count " << counted << ", stars " << starred << ", coins "
        << paid;
  }
}

}  // namespace
