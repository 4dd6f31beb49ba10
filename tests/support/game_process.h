// Running the game as players and scripts do: the real binary as a child process, and a check
// that a window can open at all here.
#pragma once

#include <string>

namespace test {

// True when a (hidden) GL ES 3 window opens: a display is there and drives GL.
bool displayAvailable();

// Runs `cargohaul ARGS` (standard error dropped) and returns what it printed.
std::string runGame(const std::string& args);

// One finished run of the game: its exit status (124 when it did not end within a minute and was
// stopped), what it printed and what it logged.
struct GameRun {
  int status = -1;
  std::string out, err;
};
GameRun runGameToEnd(const std::string& args);

}  // namespace test
