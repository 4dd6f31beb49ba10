// Whole levels as the game plays them: `cargohaul --headless --level T:L --autopilot` run as a
// child process, start to result line, with its own seed and picks, its loading and every one of
// its threads. Each level runs `--runs` times (default 3); the report gives the median wall time,
// the median CPU time of all the game's threads (user + system, from wait4), the largest peak
// resident memory, and the result line, which must be the same every run.
//
//   level_run_bench [--runs N] [T:L ...]      (default 2:5 4:5; "all" for the twenty levels)
//
// scripts/bench runs the same command lines under callgrind (every thread counted) and prints
// their instruction totals beside these times.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"

extern char** environ;

namespace {

struct Run {
  double wallMs = 0, cpuMs = 0, maxRssMb = 0;
  std::string result;  // the last line the game printed
  bool ok = false;
};

double toMs(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
}

// One run of the game in a fresh data folder; its standard output is read through a pipe.
Run play(const std::string& level, const std::filesystem::path& dataDir) {
  std::filesystem::remove_all(dataDir);
  const std::string data = dataDir.string();
  std::vector<std::string> args = {CH_GAME_BINARY, "--headless", "--level", level,
                                   "--autopilot",  "--data-dir", data};
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  Run r;
  int out[2];
  if (pipe(out) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string printed;
  char buf[4096];
  for (ssize_t n; spawned == 0 && (n = read(out[0], buf, sizeof buf)) > 0;)
    printed.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  if (spawned != 0) return r;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.wallMs = bench::ms(std::chrono::steady_clock::now() - t0);
  r.cpuMs = toMs(usage.ru_utime) + toMs(usage.ru_stime);
  r.maxRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  while (!printed.empty() && printed.back() == '\n')
    printed.pop_back();
  r.result = printed.substr(printed.rfind('\n') == std::string::npos ? 0 : printed.rfind('\n') + 1);
  r.ok =
      WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.result.rfind("result: complete", 0) == 0;
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<std::string> levels;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--instructions")) return 0;  // scripts/bench runs the game itself
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "all")) {
      for (int t = 1; t <= 4; ++t)
        for (int l = 1; l <= 5; ++l)
          levels.push_back(std::to_string(t) + ":" + std::to_string(l));
    } else if (argv[i][0] != '-') {
      levels.push_back(argv[i]);
    }
  }
  if (levels.empty()) levels = {"2:5", "4:5"};
  const std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("level_run_bench." + std::to_string(getpid()));
  int rc = 0;
  std::printf("level_run: cargohaul --headless --level T:L --autopilot, %d runs each\n", runs);
  for (const std::string& level : levels) {
    std::vector<double> wall, cpu;
    double rss = 0;
    std::string result;
    bool same = true, ok = true;
    for (int i = 0; i < runs; ++i) {
      const Run r = play(level, dataDir);
      ok = ok && r.ok;
      if (i > 0 && r.result != result) same = false;
      result = r.result;
      wall.push_back(r.wallMs);
      cpu.push_back(r.cpuMs);
      rss = std::max(rss, r.maxRssMb);
    }
    std::printf("  %s wall %.0f ms, CPU (all threads) %.0f ms, peak RSS %.1f MB | %s%s\n",
                level.c_str(), median(wall), median(cpu), rss, result.c_str(),
                same ? "" : " (the result changed between runs)");
    if (!ok || !same) rc = 1;
  }
  std::filesystem::remove_all(dataDir);
  return rc;
}
