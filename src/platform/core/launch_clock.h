// Wall time since the game started, for the log's start-up lines (what a player waits through
// before the first frame). Counted from before main() runs: only the loading of the shared
// libraries the program links comes before it.
#pragma once

namespace engine {

double millisecondsSinceLaunch();

}  // namespace engine
