// The game's data folder as players and other programs meet it, through the game binary: one game
// at a time, files of ours that are not files at all, and the sound setting from the first frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/game_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

bool anyStartingWith(const fs::path& dir, const std::string& prefix) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
  return false;
}

// A game that plays on `data` until it is killed: it has started once it answered on its console.
struct RunningGame {
  pid_t pid = -1;
  int in = -1, out = -1;
  explicit RunningGame(const fs::path& data) {
    int toGame[2], fromGame[2];
    if (pipe(toGame) != 0 || pipe(fromGame) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(toGame[0], STDIN_FILENO);
      dup2(fromGame[1], STDOUT_FILENO);
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      for (int fd : {toGame[0], toGame[1], fromGame[0], fromGame[1], null})
        close(fd);
      execl(CH_GAME_BINARY, CH_GAME_BINARY, "--headless", "--network", "off", "--data-dir",
            data.c_str(), "--script", "-", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toGame[0]);
    close(fromGame[1]);
    in = toGame[1];
    out = fromGame[0];
  }
  bool answered() {
    const std::string ask = "scene\n";
    if (write(in, ask.data(), ask.size()) != static_cast<ssize_t>(ask.size())) return false;
    std::string got;
    char buf[256];
    for (ssize_t n; got.find('\n') == std::string::npos && (n = read(out, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    return got.rfind("scene:", 0) == 0;
  }
  void crash() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~RunningGame() {
    if (pid > 0) crash();
    close(in);
    close(out);
  }
};

// Two games on one folder would each write their own copy of the progress over the other's: the
// second is turned away for as long as the first runs, however the first ends.
TEST(DataFolder, OneGameAtATime) {
  test::TempDir dir;
  const fs::path data = dir / "data";
  const fs::path quit = dir / "quit.txt";
  std::ofstream(quit) << "scene\nquit\n";
  const std::string game =
      "--headless --network off --data-dir " + data.string() + " --script " + quit.string();
  RunningGame first(data);
  ASSERT_TRUE(first.answered());
  struct Case {
    const char* name;
    std::string args;
    int status;
    const char* out;  // part of what it prints
    const char* err;  // part of what it logs
  };
  const Case whileRunning[] = {
      {"a second game", game, 1, "", "Cargo Haul is already running with this data folder ("},
      {"listing the reminders, which only reads", "--notifications --data-dir " + data.string(), 0,
       "no pending reminders", ""},
  };
  const Case afterACrash = {"a game after the first was killed", game, 0, "scene: ", ""};
  for (const Case& c : whileRunning) {
    SCOPED_TRACE(c.name);
    const test::GameRun run = test::runGameToEnd(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    if (c.status == 1) {
      EXPECT_NE(run.err.find(data.string() + ")"), std::string::npos) << run.err;
    }
  }
  EXPECT_TRUE(first.answered()) << "the first game plays on";
  first.crash();
  SCOPED_TRACE(afterACrash.name);
  const test::GameRun run = test::runGameToEnd(afterACrash.args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(afterACrash.out), std::string::npos) << run.out;
}

// A file of ours that is not a file (a FIFO, a link to a device, a folder, a link to nowhere) is
// never opened: the launch neither hangs nor reads without end, the thing is moved aside with
// one line naming it, and the game starts as it would without it.
TEST(DataFolder, WhatIsNotAFileOfOursIsMovedAside) {
  enum class Kind { Fifo, DevZero, Folder, Dangling };
  struct Case {
    const char* file;
    Kind kind;
  };
  const Case cases[] = {
      {"prefs.sqlite", Kind::Fifo},        {"prefs.sqlite", Kind::DevZero},
      {"prefs.sqlite", Kind::Folder},      {"prefs.sqlite", Kind::Dangling},
      {"prefs.sqlite-wal", Kind::Fifo},    {"prefs.sqlite-shm", Kind::DevZero},
      {"notifications.txt", Kind::Fifo},   {"notifications.txt", Kind::DevZero},
      {"notifications.txt", Kind::Folder}, {"cargohaul.lock", Kind::Fifo},
      {"cargohaul.lock", Kind::DevZero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " as kind " + std::to_string(static_cast<int>(c.kind)));
    test::TempDir dir;
    const fs::path data = dir / "data", script = dir / "s.txt";
    fs::create_directories(data);
    const fs::path f = data / c.file;
    switch (c.kind) {
      case Kind::Fifo:
        ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
        break;
      case Kind::DevZero:
        fs::create_symlink("/dev/zero", f);
        break;
      case Kind::Folder:
        fs::create_directory(f);
        break;
      case Kind::Dangling:
        fs::create_symlink(dir / "nowhere", f);
        break;
    }
    std::ofstream(script) << "pref set totalcoins 7\nwait 1\npref get totalcoins\n";
    const test::GameRun run = test::runGameToEnd("--headless --network off --data-dir " +
                                                 data.string() + " --script " + script.string());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "pref totalcoins: 7\n");
    EXPECT_NE(run.err.find(f.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
    // A companion of the store goes aside under the store's name ("prefs.sqlite.corrupt-T-wal").
    std::string stem = c.file;
    if (stem.ends_with("-wal") || stem.ends_with("-shm")) stem.resize(stem.size() - 4);
    EXPECT_TRUE(anyStartingWith(data, stem + ".corrupt-")) << run.err;
    EXPECT_FALSE(fs::exists(data / "nowhere"));
    EXPECT_EQ(test::runGameToEnd("--headless --data-dir " + data.string() + " --script " +
                                 (dir / "get.txt").string())
                  .status,
              2)
        << "(no such script: the folder opens cleanly again)";
  }
  // The listing only reads: it says what is there and leaves it.
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "notifications.txt").c_str(), 0644), 0);
  const test::GameRun listed =
      test::runGameToEnd("--notifications --data-dir " + dir.path().string());
  EXPECT_EQ(listed.status, 1);
  EXPECT_NE(listed.out.find("not a regular file"), std::string::npos) << listed.out;
  EXPECT_TRUE(fs::is_fifo(dir / "notifications.txt"));
}

// A stored "Off" is silence from the first frame of whichever scene the game starts in.
TEST(DataFolder, AStoredSoundOffSilencesTheFirstScene) {
  test::TempDir dir;
  const fs::path data = dir / "data", script = dir / "s.txt";
  std::ofstream(script) << "pref set sound Off\n";
  ASSERT_EQ(
      test::runGameToEnd("--headless --data-dir " + data.string() + " --script " + script.string())
          .status,
      0);
  std::ofstream(script) << "volume\n";
  for (const char* start : {"", "--level 1:1", "--level 4:5"}) {
    SCOPED_TRACE(start);
    const test::GameRun run =
        test::runGameToEnd("--headless --network off " + std::string(start) + " --data-dir " +
                           data.string() + " --script " + script.string());
    EXPECT_EQ(run.out, "volume: 0\n") << run.err;
  }
}

}  // namespace
