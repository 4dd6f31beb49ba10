// The real main menu scene "MainMenu" on an engine with the standard systems, the garage holding
// the shipped trucks, a preference store in a temp folder bound to StaticVariables, and the
// session fresh. "Loading" and "InGame" are in the build list as empty scenes so the menu's
// scene changes can be seen.
#pragma once

#include <string_view>

#include "platform/core/engine.h"
#include "support/bound_prefs.h"

namespace test {

class MenuRig {
 public:
  MenuRig();
  ~MenuRig();
  MenuRig(const MenuRig&) = delete;
  MenuRig& operator=(const MenuRig&) = delete;

  // Loads "MainMenu" and runs its first frame.
  void start();
  void frames(int n);
  void run(float seconds);
  // Clicks the active, interactable button at `path`; false when there is none.
  bool tap(std::string_view path);
  bool active(std::string_view path) const;
  engine::GameObject* find(std::string_view path) const { return engine.find(path); }

  engine::Engine engine;

 private:
  BoundPrefs prefs_{engine};
};

}  // namespace test
