// The route pages' own words: a route card's record (levels done and stars won on that route)
// and the level page's title, which names the route chosen. Both are read from the progress
// store each time their page opens.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/ui.h"

// On a route card: "3/5 DONE" and "7/15" beside a star.
class RouteProgress : public engine::Behaviour {
  ENGINE_COMPONENT(RouteProgress)
  ENGINE_REFS(levelsText, starsText)
 public:
  int theme = 1;
  engine::Ref<engine::Text> levelsText;
  engine::Ref<engine::Text> starsText;

 protected:
  void onEnabled() override;
};

// On the level page's title: the chosen route's name, in capitals.
class RouteTitle : public engine::Behaviour {
  ENGINE_COMPONENT(RouteTitle)
 public:
  std::vector<std::string> routeNames;  // theme 1 first

 protected:
  void onEnabled() override;
};
