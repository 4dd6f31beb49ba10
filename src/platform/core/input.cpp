/*
 * Gathers key and pointer reports and applies them together in beginFrame, while axis values show
 * at once.
 */
#include "platform/core/input.h"

namespace engine {

void Input::pressKey(std::string_view key) {
  pendingDown_.insert(std::string(key));
}
void Input::releaseKey(std::string_view key) {
  pendingUp_.insert(std::string(key));
}

float Input::axis(std::string_view name) const {
  auto it = axes_.find(std::string(name));
  return it == axes_.end() ? 0.0f : it->second;
}

void Input::pointerDown(Vec2 p) {
  pending_.position = p;
  pendingPress_ = true;
}

void Input::pointerUp(Vec2 p) {
  pending_.position = p;
  pendingRelease_ = true;
}

void Input::beginFrame() {
  down_.clear();
  // Presses go before releases, so a tap between frames still gives a down edge; a repeat while
  // held gives none.
  for (auto& k : pendingDown_)
    if (held_.insert(k).second) down_.insert(k);
  for (auto& k : pendingUp_)
    held_.erase(k);
  pendingDown_.clear();
  pendingUp_.clear();

  pointer_.position = pending_.position;
  // Both edges need the old held flag; a tap within one frame sets both.
  pointer_.pressed = pendingPress_ && !pointer_.held;
  pointer_.released = pendingRelease_ && (pointer_.held || pointer_.pressed);
  if (pendingPress_) pointer_.held = true;
  if (pendingRelease_) pointer_.held = false;
  pendingPress_ = pendingRelease_ = false;
}

}  // namespace engine
