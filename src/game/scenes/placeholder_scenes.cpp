/*
 * Builds a plain level picker and a loading screen that hand over to each other through a stored
 * scene name. A tap on an open level selects it, stores "InGame" as the next scene and opens
 * "Loading", where LoadSceneAfter waits for its delay and then loads the stored name.
 */
#include "game/scenes/placeholder_scenes.h"

#include <string>

#include "game/progress/static_variables.h"
#include "game/remote_ads/run_actions.h"
#include "game/scenes/level_start.h"
#include "game/scenes/promo_panels.h"
#include "game/scenes/widgets.h"
#include "platform/core/engine.h"

namespace scenes {

namespace {

constexpr int kThemes = 4;
constexpr int kLevelsPerTheme = 5;

engine::GameObject& titled(engine::Engine& e, const char* canvasName, const char* title,
                           engine::Vec2 titleOffset = {0, 0}) {
  using namespace widgets;
  engine::GameObject& canvas = e.createObject(canvasName);
  canvas.addComponent<engine::Canvas>();
  page(e, canvas, "Backdrop", engine::Color::hex(0x1d3557), true);
  label(e, canvas, "Title", {kCenter, titleOffset, {900, 120}}, title, 72, true);
  return canvas;
}

}  // namespace

// Schedules the load instead of blocking, so the loading screen keeps running until the delay is
// over.
void LoadSceneAfter::start() {
  invoke(&LoadSceneAfter::LoadNow, delay);
}

void LoadSceneAfter::LoadNow() {
  // Called without an argument _sSceneToLoad reads the stored name; with one, as in Pick, it
  // stores it. A name set on the component takes precedence.
  const std::string name = scene.empty() ? StaticVariables::_sSceneToLoad() : scene;
  if (!name.empty()) engine().scenes().load(name);
}

void LevelPicker::Pick(int theme, int level) {
  // The selection and the target must be stored before the load, because the loading scene reads
  // the target once it runs.
  selectLevel(theme, level);
  StaticVariables::_sSceneToLoad("InGame");
  engine().scenes().load("Loading");
}

void buildMainMenuPlaceholder(engine::Engine& e) {
  using namespace widgets;
  engine::GameObject& canvas = titled(e, "MainMenuCanvas", "CARGO HAUL", {0, 280});
  auto& picker = canvas.addComponent<LevelPicker>();
  const std::string stars = StaticVariables::LevelStars();
  for (int t = 1; t <= kThemes; ++t) {
    const std::string progress = StaticVariables::ThemeLevelsUnlocked(t);
    const bool themeOpen = t <= StaticVariables::ThemesUnlocked();
    // The four rows land at 160, 35, -90 and -215; at 110 high they leave gaps of 15.
    const float y = 160 - 125.0f * static_cast<float>(t - 1);
    engine::GameObject& row =
        group(e, canvas, "Theme" + std::to_string(t), {kCenter, {0, y}, {1100, 110}});
    label(e, row, "Name", {kCenter, {-430, 0}, {220, 60}}, "THEME " + std::to_string(t), 34, true);
    for (int l = 1; l <= kLevelsPerTheme; ++l) {
      const engine::Vec2 at{-230 + 150.0f * static_cast<float>(l - 1), 12};
      engine::Button& b = button(e, row, "Level" + std::to_string(l) + "Btn",
                                 {kCenter, at, {120, 76}}, "button", std::to_string(l));
      // Both the theme and the level must be open. Levels count from 1 but the progress string
      // from 0, hence l - 1.
      b.interactable = themeOpen && StaticVariables::isUnlocked(progress, l - 1);
      b.onClick.bind(picker, &LevelPicker::Pick, t, l);
      // The star string holds one digit per level number, shared by the themes.
      const int earned = b.interactable ? StaticVariables::starsAt(stars, l - 1) : 0;
      for (int s = 0; s < 3; ++s)
        image(e, row, "Level" + std::to_string(l) + "Star" + std::to_string(s),
              {kCenter, {at.x - 34 + 34.0f * static_cast<float>(s), at.y - 56}, {30, 30}},
              s < earned ? "star_full" : "star_empty");
    }
  }
  // The menu's cross-promotion and the back key's exit page.
  buildMoreGamesPanels(e, canvas);
  buildMoreGamesButton(e, canvas, kTopRight, {-140, -60});
  buildExitPages(e);
  canvas.addComponent<RunActions>().myPagetype = PageType::menu;
}

void buildLoadingPlaceholder(engine::Engine& e) {
  // No scene is set on the component, so it opens the stored one after the default delay.
  titled(e, "LoadingCanvas", "LOADING...").addComponent<LoadSceneAfter>();
}

}  // namespace scenes
