/*
 * Builds input events, steps an engine in fixed frames, clicks buttons and reports visibility,
 * looking objects up by path so that a missing one gives false.
 */
#include "support/scene_input.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "support/vehicle_rig.h"

namespace test {

engine::InputEvent inputEvent(engine::InputEventType type, std::string_view name, float value,
                              int64_t id) {
  engine::InputEvent ev;
  ev.type = type;
  ev.name = name;
  ev.value = value;
  ev.id = id;
  return ev;
}

void runFor(engine::Engine& engine, float seconds) {
  // Whole frames rounded up: 0.11 s is 6.6 frames, so 7 run. The small subtraction keeps rounding
  // noise such as 6.0000005 from adding a frame.
  test_support::runFrames(engine, static_cast<int>(std::ceil(seconds / kFrame - 1e-3f)), kFrame);
}

bool tapButton(engine::Engine& engine, std::string_view path) {
  engine::GameObject* o = engine.find(path);
  auto* b = o ? o->getComponent<engine::Button>() : nullptr;
  return b && b->click();
}

bool shownAt(const engine::Engine& engine, std::string_view path) {
  engine::GameObject* o = engine.findIncludingInactive(path);
  return o && o->activeInHierarchy();
}

}  // namespace test
