/*
 * Tries to open a small hidden window, and runs the game binary through the shell to collect its
 * standard output.
 */
#include "support/game_process.h"

#include <array>
#include <cstdio>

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

// The result is empty both when the process cannot be started and when it prints nothing.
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

}  // namespace test
