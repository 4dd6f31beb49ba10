// A key that presses a button: while the button's object is active and the button can be used,
// a press of one of `keys` clicks it, as a tap released over it would. A player at the keyboard
// confirms a page (OK on the briefing, RESUME, RETRY, NEXT) with Enter instead of reaching for
// the mouse; a page that is not on screen takes no key.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace engine {

class ButtonKey : public Behaviour {
  ENGINE_COMPONENT(ButtonKey)
 public:
  std::vector<std::string> keys{"Return", "Keypad Enter"};

 protected:
  void update() override;
};

}  // namespace engine
