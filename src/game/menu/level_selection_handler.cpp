/*
 * Rebuilds the level page each time it is enabled: shows the icon group of the current theme,
 * copies the themes' progress strings, then draws the icons from the copy. LevelLockCheck reads
 * those copies, so they are taken before it runs. A tapped icon stores its level and swaps this
 * page for the garage, keeping the page router's state and sound in step.
 */
#include "game/menu/level_selection_handler.h"

#include "game/menu/ui_input_handler.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

using SV = StaticVariables;

namespace {
constexpr float kPopInStep = 0.2f;  // icon i pops in over (i + 1) x this
}

// The references each object holds are listed by hand, the nested icon lists one by one; a new
// reference field needs its own line here.
void LevelSelectionHandler::remapRefs(const engine::RefRemap& remap) {
  remap.apply(allThemeLevelsObj);
  for (auto& icons : themeIcons)
    remap.apply(icons);
  remap.apply(upgradePage);
}

void LevelSelectionHandler::onEnabled() {
  Instance = this;
  themeNum = SV::currentThemeNumber - 1;
  engine().log().error("currentthemeNum" + std::to_string(themeNum));
  // All groups go off first, so a theme number without a group leaves none of them showing.
  for (auto& group : allThemeLevelsObj)
    refs::setActive(group, false);
  if (themeNum >= 0 && static_cast<std::size_t>(themeNum) < allThemeLevelsObj.size())
    refs::setActive(allThemeLevelsObj[static_cast<std::size_t>(themeNum)], true);
  for (int t = 1; t <= SV::kThemes; ++t)
    themeLevelPrefs[static_cast<std::size_t>(t - 1)] = SV::themeProgress(t);
  LevelLockCheck();
}

void LevelSelectionHandler::LevelLockCheck() {
  engine().log().info("theme num::" + std::to_string(SV::ThemesUnlocked()));
  const int theme = SV::currentThemeNumber;
  // The lookups below index fixed arrays with theme - 1, so a number that is not a theme must stop
  // here.
  if (!SV::isTheme(theme)) return;
  const IconList& icons = themeIcons[static_cast<std::size_t>(theme - 1)];
  const std::string& progress = themeLevelPrefs[static_cast<std::size_t>(theme - 1)];
  for (int i = 0; i < SV::kLevelsPerTheme; ++i) {
    engine::GameObject* icon = static_cast<std::size_t>(i) < icons.size()
                                   ? icons[static_cast<std::size_t>(i)].get()
                                   : nullptr;
    // A missing icon is logged and skipped, and the remaining levels are still drawn.
    if (!icon) {
      engine().log().error("LevelSelectionHandler: theme " + std::to_string(theme) +
                           " has no icon for level " + std::to_string(i + 1));
      continue;
    }
    // Each icon grows from zero size: the first takes 0.2 s, the fifth 0.2 x 5 = 1.0 s, so they
    // settle one after another.
    tween::scaleFrom(*icon, {{"x", 0},
                             {"y", 0},
                             {"time", kPopInStep * static_cast<float>(i + 1)},
                             {"easetype", tween::Ease::spring}});
    const bool open = SV::isUnlocked(progress, i);
    if (auto* face = icon->getComponent<engine::Image>()) {
      face->sprite = open ? unlockedSpr : lockedSpr;
      face->raycastTarget = open;
    }
    if (auto* button = icon->getComponent<engine::Button>()) button->interactable = open;
    // Only the open case sets a caption colour; a locked icon's caption keeps the one it has.
    if (open)
      if (engine::GameObject* caption = icon->child(0))
        if (auto* text = caption->getComponent<engine::Text>())
          text->color = engine::Color::white();
    if (engine::GameObject* third = icon->child(2)) third->setActive(open);
  }
}

void LevelSelectionHandler::LevelIconClicked(int lvlNum) {
  SV::selectLevel(SV::currentThemeNumber, lvlNum);
  gameObject().setActive(false);
  refs::setActive(upgradePage, true);
  // This page change does not go through the router's EnableUIPage, so the router's page type is
  // set by hand.
  if (UiInputHandler* router = UiInputHandler::instance.get())
    router->myUiPageType = UiInputHandler::UIPageType::upgrade;
  // The router switches its own audio source on again when the garage's back button is handled.
  if (engine::GameObject* routerObj = engine().find("UiInputHandler"))
    refs::setEnabled(routerObj->getComponent<engine::AudioSource>(), false);
}
