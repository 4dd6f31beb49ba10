// The sliding in-game message box.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class ToastMessage : public engine::Behaviour {
  ENGINE_COMPONENT(ToastMessage)
 public:
  // The scene object named "ToastBox"; between toasts it rests off-screen at local x -2500.
  static inline engine::Ref<engine::GameObject> toastBox;

  // Shows `toastMsg` in the box: it slides in, stays about 1.65 s and slides back out. Without a
  // toast box in the scene nothing is shown.
  static void ShowToast(std::string_view toastMsg);
  // The text that confirms a coin reward: the amount in digits, then " Coins Added Successfully".
  static std::string CoinsAdded(int coins);

 protected:
  void onCreated() override;
};
