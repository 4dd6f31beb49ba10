// Whole levels as the game plays them: `cargohaul --headless --level T:L --autopilot` run as a
// child process, start to result line, with its own seed and picks, its loading and every one of
// its threads. Each level runs `--runs` times (default 3); the report gives the median wall time,
// the median CPU time of all the game's threads (user + system, from wait4), the largest peak
// resident memory, and the result line, which must be the same every run. Beside them, the same
// command line once more under callgrind: the instructions of every thread, start to exit (left
// out with --no-instructions, or when valgrind is not installed).
//
//   level_run_bench [--runs N] [--no-instructions] [T:L ...]   (default 2:5 4:5; "all": twenty)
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

// The game's command line for `level` on the data folder `data`.
std::vector<std::string> gameCommand(const std::string& level, const std::string& data) {
  return {CH_GAME_BINARY, "--headless", "--level", level, "--autopilot", "--data-dir", data};
}

// One run of `args` (the game, or a tool running it) in a fresh data folder; its standard output
// is read through a pipe.
Run play(std::vector<std::string> args, const std::filesystem::path& dataDir) {
  std::filesystem::remove_all(dataDir);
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
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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

// Instructions of the game's run of `level` under callgrind, every thread counted; 0 when
// valgrind could not run it.
double instructions(const std::string& level, const std::filesystem::path& dataDir) {
  const std::filesystem::path out = dataDir.string() + ".callgrind";
  std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--separate-threads=no",
                                   "--callgrind-out-file=" + out.string()};
  for (std::string& a : gameCommand(level, dataDir.string()))
    args.push_back(std::move(a));
  const Run r = play(std::move(args), dataDir);
  double total = 0;
  if (r.ok)
    if (FILE* f = std::fopen(out.c_str(), "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, f))
        if (!std::strncmp(line, "summary: ", 9)) total = std::atof(line + 9);
      std::fclose(f);
    }
  std::filesystem::remove(out);
  return total;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  bool counted = true;
  std::vector<std::string> levels;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--instructions")) return 0;  // it counts them itself
    if (!std::strcmp(argv[i], "--no-instructions")) {
      counted = false;
    } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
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
      const Run r = play(gameCommand(level, dataDir.string()), dataDir);
      ok = ok && r.ok;
      if (i > 0 && r.result != result) same = false;
      result = r.result;
      wall.push_back(r.wallMs);
      cpu.push_back(r.cpuMs);
      rss = std::max(rss, r.maxRssMb);
    }
    char counts[64] = "";
    if (const double n = counted ? instructions(level, dataDir) : 0; n > 0)
      std::snprintf(counts, sizeof counts, ", %.3f G instructions (callgrind)", n * 1e-9);
    std::printf("  %s wall %.0f ms, CPU (all threads) %.0f ms%s, peak RSS %.1f MB | %s%s\n",
                level.c_str(), median(wall), median(cpu), counts, rss, result.c_str(),
                same ? "" : " (the result changed between runs)");
    if (!ok || !same) rc = 1;
  }
  std::filesystem::remove_all(dataDir);
  return rc;
}
