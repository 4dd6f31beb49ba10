// The main menu's page router: exactly one page of `allUIPages` is shown at a time, and the
// navigation buttons report their names to OnButtonClick. Its object carries the menu's
// background sound, which is silenced while the garage is open.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class UiInputHandler : public engine::Behaviour {
  ENGINE_COMPONENT(UiInputHandler)
  ENGINE_REFS(allUIPages)
 public:
  enum class UIPageType : int {
    menu = 0,
    levelselection = 1,
    upgrade = 2,
    settings = 3,
    themeselection = 5
  };
  // The page slots.
  enum Slot : int {
    kMenuPage = 0,
    kLevelSelectionPage = 1,
    kUpgradePage = 2,
    kSettingsPage = 5,
    kThemeSelectionPage = 7,
    kSlotCount = 8
  };

  static inline engine::Ref<UiInputHandler> instance;
  std::vector<engine::Ref<engine::GameObject>> allUIPages;  // kSlotCount slots, some empty
  UIPageType myUiPageType = UIPageType::menu;

  // Hides every page, then shows slot `ID`; a slot out of range shows nothing (an error line).
  void EnableUIPage(int ID);
  void OnButtonClick(std::string btnName);

 protected:
  void onCreated() override;
  // Opens the theme page when the player comes back with the level-complete next button (and
  // clears that flag), the main menu page otherwise.
  void start() override;

 private:
  void setBackgroundSound(bool on);
};
