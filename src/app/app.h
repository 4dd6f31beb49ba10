// The composition root: builds the engine with its systems and backends for one run of the game
// and runs the loop the command line asks for (window, headless, script, autopilot).
#pragma once

#include "app/command_line.h"

namespace app {

// The process exit code: 0 on success, 1 for a failed autopilot run, 2 for bad input.
int run(const CommandLine& cl);

}  // namespace app
