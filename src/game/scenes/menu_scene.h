// The main menu scene "MainMenu": the page router and its pages (main menu, theme selection,
// level selection, garage with its 3D truck display, settings), the menu's background sound and
// the sound setting.
//
// Pages and panels of other subsystems join through `MenuScene`: `addMenuExtras` (menu_scene.cpp)
// calls one builder per subsystem after the router's pages are built; each adds its own objects
// under `canvas` (or a page), and may put a page in a free router slot (3, 4, 6).
#pragma once

#include "game/content/engagement_data.h"
#include "game/menu/ui_input_handler.h"
#include "platform/core/engine.h"

namespace scenes {

struct InGameAssets;

struct MenuScene {
  engine::Engine& engine;
  engine::GameObject& canvas;  // "MenuCanvas", over every page
  UiInputHandler& router;      // on "UiInputHandler"; its allUIPages are filled
  // The router's page in `slot`; null for an empty slot.
  engine::GameObject* page(int slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < router.allUIPages.size()
               ? router.allUIPages[static_cast<std::size_t>(slot)].get()
               : nullptr;
  }
};

// Builds the scene; the garage shows the trucks of `assets` (none when null) and the daily bonus
// pays the amounts of `engagement`.
void buildMainMenuScene(engine::Engine& engine, const InGameAssets* assets,
                        const content::EngagementSheet& engagement);

}  // namespace scenes
