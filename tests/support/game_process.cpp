/*
 * Runs the game binary through a shell and collects what it prints, and probes for a display with
 * a small hidden window. Arguments are pasted into the command line unquoted, so the shell splits
 * and expands them. The longer variant adds a time limit and catches standard error in a temporary
 * file, which it reads and deletes after the child has ended.
 */
#include "support/game_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "platform/window/window.h"

namespace test {

bool displayAvailable() {
  engine::Log log;
  log.setEcho(false);
  engine::WindowOptions o;
  o.width = o.height = 64;
  o.visible = false;
  return engine::Window::create(o, log) != nullptr;
}

std::string runGame(const std::string& args) {
  const std::string cmd = std::string(CH_GAME_BINARY) + " " + args + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
      out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

GameRun runGameToEnd(const std::string& args) {
  GameRun run;
  char errFile[] = "/tmp/cargohaul-stderr-XXXXXX";
  const int fd = mkstemp(errFile);
  if (fd < 0) return run;
  // Only the name is needed from here on, as the shell opens the file itself.
  close(fd);
  const std::string cmd =
      "timeout -s KILL 60 " + std::string(CH_GAME_BINARY) + " " + args + " 2>" + errFile;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
      run.out.append(buf.data(), n);
    const int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // 137 is 128 + 9, the shell's code for a SIGKILL.
    if (run.status == 137) run.status = 124;  // the minute ran out
  }
  std::ifstream err(errFile);
  run.err.assign(std::istreambuf_iterator<char>(err), {});
  unlink(errFile);
  return run;
}

}  // namespace test
