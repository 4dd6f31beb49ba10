// The theme page: the four theme buttons, open ones tinted and taking taps.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

class ThemeSelection : public engine::Behaviour {
  ENGINE_COMPONENT(ThemeSelection)
  ENGINE_REFS(themes)
 public:
  static inline engine::Ref<ThemeSelection> instance;
  std::vector<engine::Ref<engine::GameObject>> themes;  // entry 0 is theme 1; button + image
  engine::Color lockedThemeColor{0.4f, 0.4f, 0.4f, 1};
  engine::Color unlockedThemeColor = engine::Color::white();
  int themeCount = 0;

  void CheckThemeUnlock();
  // Bound to the theme buttons (1 to 4): records the theme and opens the level page.
  void SelectTheme(int themeNum);

 protected:
  void onCreated() override;
  void onEnabled() override { CheckThemeUnlock(); }
};
