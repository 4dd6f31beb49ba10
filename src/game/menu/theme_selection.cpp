/*
 * Redraws the theme buttons from the unlocked count each time the page is enabled, and passes the
 * chosen theme on through the shared currentThemeNumber.
 */
#include "game/menu/theme_selection.h"

#include "game/menu/ui_input_handler.h"
#include "game/progress/static_variables.h"
#include "platform/ui/ui.h"

void ThemeSelection::onCreated() {
  instance = this;
}

void ThemeSelection::CheckThemeUnlock() {
  themeCount = StaticVariables::ThemesUnlocked();
  for (std::size_t i = 0; i < themes.size(); ++i) {
    engine::GameObject* theme = themes[i].get();
    if (!theme) continue;
    // Entries count from 0: a count of 2 opens entries 0 and 1, themes 1 and 2.
    const bool open = static_cast<int>(i) <= themeCount - 1;
    if (auto* button = theme->getComponent<engine::Button>()) button->interactable = open;
    if (auto* image = theme->getComponent<engine::Image>())
      image->color = open ? unlockedThemeColor : lockedThemeColor;
  }
}

void ThemeSelection::SelectTheme(int themeNum) {
  // Must be set before the page opens, because LevelSelectionHandler reads it in onEnabled.
  StaticVariables::currentThemeNumber = themeNum;
  if (UiInputHandler* router = UiInputHandler::instance.get())
    router->EnableUIPage(UiInputHandler::kLevelSelectionPage);
}
