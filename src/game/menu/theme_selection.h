// The theme page: the four theme buttons, open ones tinted and taking taps.
#pragma once

#include <vector>

#include "game/ui/palette.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

class ThemeSelection : public engine::Behaviour {
  ENGINE_COMPONENT(ThemeSelection)
  ENGINE_REFS(themes)
 public:
  static inline engine::Ref<ThemeSelection> instance;
  std::vector<engine::Ref<engine::GameObject>> themes;  // entry 0 is theme 1; button + image
  // The route cards' faces: glass like the other panels while open, greyed while locked.
  engine::Color lockedThemeColor = palette::kLockedRoute;
  engine::Color unlockedThemeColor = palette::kGlass;
  int themeCount = 0;

  void CheckThemeUnlock();
  // Bound to the theme buttons (1 to 4): records the theme and opens the level page.
  void SelectTheme(int themeNum);

 protected:
  void onCreated() override;
  void onEnabled() override { CheckThemeUnlock(); }
};
