// Tells the player once, on the first scene with a toast box, that this session's changes cannot
// be saved (the preference store runs read-only or in memory). The app adds it to a persistent
// object when the store says so.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/component.h"

class SaveWarning : public engine::Behaviour {
  ENGINE_COMPONENT(SaveWarning)
 public:
  // Also what the level-end page says when its outcome could not be saved.
  static constexpr std::string_view kMessage = "Your progress cannot be saved this time";
  std::string message{kMessage};

 protected:
  void update() override;
};
