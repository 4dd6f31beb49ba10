// Downloads in tests: a web client with short limits and a frame pump that waits for real
// transfers with a bound on the wall time it may take.
#pragma once

#include <chrono>
#include <functional>

#include "platform/web/download.h"

namespace engine {
class Engine;
}

namespace test {

// The game's decoder, short timeouts (0.5 s total) and small caps (64 KiB documents, 1 MiB
// pictures), so the failure cases end quickly.
web::WebOptions testWebOptions();
// Adds a web client with `options` and a sprite sink that keeps sizes.
web::WebClient& addWebClient(engine::Engine& engine, web::WebOptions options = testWebOptions());
// Runs frames of 1/60 s of game time until `done` holds or `bound` of wall time has passed;
// true when it held.
bool pumpUntil(engine::Engine& engine, const std::function<bool()>& done,
               std::chrono::milliseconds bound = std::chrono::milliseconds(10000));
// Waits (without running frames) until the download is done or `bound` has passed.
bool waitFor(const web::Download& d,
             std::chrono::milliseconds bound = std::chrono::milliseconds(10000));

}  // namespace test
