/*
 * Turns the stored star digits and the chosen theme number into the texts of the route pages as
 * each component is enabled. Nothing is kept, so later progress shows at the next enabling.
 */
#include "game/menu/route_cards.h"

#include <cctype>

#include "game/progress/static_variables.h"
#include "platform/core/game_object.h"

using SV = StaticVariables;

void RouteProgress::onEnabled() {
  const std::string best = SV::ThemeStars(theme);
  int done = 0, stars = 0;
  for (int level = 0; level < SV::kLevelsPerTheme; ++level) {
    const int s = SV::starsAt(best, level);
    // A level counts as done from one star up: best stars of 30200 give 2/5 DONE and 5/15.
    done += s > 0 ? 1 : 0;
    stars += s;
  }
  if (engine::Text* t = levelsText.get())
    t->text = std::to_string(done) + "/" + std::to_string(SV::kLevelsPerTheme) + " DONE";
  if (engine::Text* t = starsText.get())
    t->text = std::to_string(stars) + "/" + std::to_string(3 * SV::kLevelsPerTheme);
}

void RouteTitle::onEnabled() {
  const int theme = SV::currentThemeNumber;
  if (theme < 1 || static_cast<std::size_t>(theme) > routeNames.size()) return;
  std::string name = routeNames[static_cast<std::size_t>(theme - 1)];
  // toupper is undefined for negative char values, hence the step through unsigned char.
  for (char& c : name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (auto* text = getComponent<engine::Text>()) text->text = name;
}
