/*
 * Routes between the menu's pages, held by slot number in allUIPages. Start chooses the first
 * page, and button names choose the later ones through EnableUIPage, which hides the pages before
 * it shows one and records its type in myUiPageType.
 */
#include "game/menu/ui_input_handler.h"

#include "game/menu/upgrade_manager.h"
#include "game/progress/static_variables.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

void UiInputHandler::onCreated() {
  instance = this;
}

void UiInputHandler::start() {
  bool& fromLevelComplete = StaticVariables::session.fromLevelComplete;
  if (fromLevelComplete) {
    EnableUIPage(kThemeSelectionPage);
    // The flag counts once: it is cleared after use, so the next start opens the main menu unless
    // it is set again.
    fromLevelComplete = false;
  } else {
    EnableUIPage(kMenuPage);
  }
}

void UiInputHandler::EnableUIPage(int ID) {
  for (auto& page : allUIPages)
    if (engine::GameObject* p = page.get()) p->setActive(false);
  // The range is tested before the slot is read. The pages are already hidden by now, so a bad
  // slot leaves none of them showing.
  if (ID < 0 || static_cast<std::size_t>(ID) >= allUIPages.size() ||
      !allUIPages[static_cast<std::size_t>(ID)]) {
    engine().log().error("UiInputHandler: no page in slot " + std::to_string(ID));
    return;
  }
  allUIPages[static_cast<std::size_t>(ID)]->setActive(true);
  switch (ID) {
    case kMenuPage:
      myUiPageType = UIPageType::menu;
      break;
    case kLevelSelectionPage:
      myUiPageType = UIPageType::levelselection;
      break;
    case kUpgradePage:
      myUiPageType = UIPageType::upgrade;
      break;
    case kSettingsPage:
      myUiPageType = UIPageType::settings;
      break;
    // The theme page has no case of its own, so myUiPageType keeps its earlier value there.
    default:
      break;
  }
}

void UiInputHandler::setBackgroundSound(bool on) {
  if (auto* music = getComponent<engine::AudioSource>()) music->setEnabled(on);
}

void UiInputHandler::OnButtonClick(std::string btnName) {
  if (btnName == "PlayBtn" || btnName == "LS_BackBtn") {
    EnableUIPage(kThemeSelectionPage);
  } else if (btnName == "SettingsPage") {
    EnableUIPage(kSettingsPage);
  } else if (btnName == "Settings_HomeBtn" || btnName == "TS_BackBtn") {
    EnableUIPage(kMenuPage);
  } else if (btnName == "Upgrade_BackBtn") {
    // The garage runs its own back handling while its page is still active, before EnableUIPage
    // hides it.
    if (UpgradeManager* garage = UpgradeManager::_instance.get()) garage->BackBtnClicked();
    // LevelSelectionHandler switches this sound off when it opens the garage; going back restores
    // it.
    setBackgroundSound(true);
    EnableUIPage(kLevelSelectionPage);
  }
}
