// The cross-promotion widgets a scene adds to its canvas: the more-games icon and native ad
// panels (with the behaviour that fills them), a more-games button, the level-complete ad, and
// the two exit pages behind the back key.
#pragma once

#include "game/promo/exit_page.h"
#include "game/promo/more_games.h"
#include "game/scenes/widgets.h"
#include "platform/core/engine.h"

namespace scenes {

// "MoreGames" with its icon panel ("MoreGamesAd", copies under "MoreGamesAdPos") at the right
// edge and its native ad panel ("NativeAd", copies under "NativeAdPos") at the bottom left, both
// hidden until the page actions show them. `lcAdParent`, when given, gets the level-complete ad
// ("LcAd", shown with that page by its LcAdOnPage).
MoreGames& buildMoreGamesPanels(engine::Engine& e, engine::GameObject& canvas,
                                engine::GameObject* lcAdParent = nullptr);
// A "MoreGamesBtn" that opens the label's developer page.
engine::GameObject& buildMoreGamesButton(engine::Engine& e, engine::GameObject& parent,
                                         engine::Vec2 anchor, engine::Vec2 offset);
// The publishing labels' logos ("CompanyLogos", a SettingsCompanyLogo with one logo per label);
// the logo of this build's label is the one shown.
engine::GameObject& buildCompanyLogos(engine::Engine& e, engine::GameObject& parent,
                                      widgets::Place place);
// "ExitPage" on its own canvas above the scene's: "ExitWithInternet" (the list "ExitAdsList",
// "ExitAd_QuitBtn", "ExitAd_CloseBtn") and "ExitWithoutInternet" ("Exit_QuitBtn",
// "Exit_CloseBtn"), both hidden.
ExitPage& buildExitPages(engine::Engine& e);

}  // namespace scenes
