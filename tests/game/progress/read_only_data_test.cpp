// A data folder the game may not write to: the saved progress shows, and the player is told
// once that changes cannot be saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Returns what the command prints on standard output. Lines longer than the buffer arrive in
// pieces and are joined again, and pclose waits for the process to end, so the two game runs
// cannot overlap.
std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
      out += buf;
    pclose(p);
  }
  return out;
}

TEST(ReadOnlyData, SavedProgressShowsAndThePlayerHearsItCannotBeSaved) {
  // Root writes anywhere: the game then runs as nobody.
  const bool root = geteuid() == 0;
  if (root && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to drop root";
  const std::string as = root ? "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  test::TempDir dir;
  const fs::path data = dir / "data", script = dir / "play.txt";
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before the game reads it.
  std::ofstream(script) << "pref set totalcoins 1250\npref set theme1levels 11100\n";
  run(std::string(CH_GAME_BINARY) + " --headless --data-dir " + data.string() + " --script " +
      script.string() + " 2>/dev/null");

  std::ofstream(script) << "pref get totalcoins\npref get theme1levels\nwait 9\ntext ToastBox\n"
                           "pref set totalcoins 5\npref get totalcoins\n";
  // Others may pass through the temporary folder but not list it, which is enough to reach the
  // script and the data by path.
  fs::permissions(dir.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(script, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  // The shell opens err.txt before the user is switched, so the log can be written where the game
  // itself could not write.
  const std::string out = run(as + CH_GAME_BINARY + " --headless --data-dir " + data.string() +
                              " --script " + script.string() + " 2>" + (dir / "err.txt").string());
  // Write permission comes back before the checks, because deleting the files inside needs it.
  fs::permissions(data, fs::perms::owner_all);
  // The last line shows that a changed value still counts within the session.
  EXPECT_EQ(out,
            "pref totalcoins: 1250\n"
            "pref theme1levels: 11100\n"
            "text ToastBox: Your progress cannot be saved this time\n"
            "pref totalcoins: 5\n");
  std::ifstream err(dir / "err.txt");
  const std::string log{std::istreambuf_iterator<char>(err), {}};
  EXPECT_NE(log.find("changes made in this session cannot be saved"), std::string::npos) << log;
}

}  // namespace
