// Driving a scene the way a player does: fixed frames of the game's rate and taps on its
// buttons, for the scene rigs, their tests and the benchmarks.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/input_event.h"

namespace engine {
class Engine;
}

namespace test {

inline constexpr float kFrame = 1.0f / 60.0f;

// A window event as a backend reports it (a key, a pad's button or axis, a pointer).
engine::InputEvent inputEvent(engine::InputEventType type, std::string_view name = {},
                              float value = 0, int64_t id = 0);
// Whole frames covering `seconds` of frame time.
void runFor(engine::Engine& engine, float seconds);
// Clicks the active, interactable button at `path`; false when there is none.
bool tapButton(engine::Engine& engine, std::string_view path);
// Active in the hierarchy, by path (false when missing).
bool shownAt(const engine::Engine& engine, std::string_view path);

}  // namespace test
