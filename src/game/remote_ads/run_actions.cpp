#include "game/remote_ads/run_actions.h"

#include "game/remote_ads/game_configs.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"

namespace {

// The line each page writes after its actions; reserved values write none.
const char* reportLine(PageType page) {
  switch (page) {
    case PageType::menu:
      return "MenuPage;;";
    case PageType::upgrade:
      return "upgrade;;";
    case PageType::playarea:
      return "playarea;;";
    case PageType::settings:
      return "settings;;";
    case PageType::modeselection:
      return "Mode selection;;";
    case PageType::levelselection:
      return "level selection;;";
    case PageType::characterselection:
      return "character selection;;";
    case PageType::loading:
      return "loading;;";
    case PageType::pause:
      return "pause;;";
    case PageType::exit:
      return "exit;;";
    case PageType::prelc:
      return "prelc;;";
    case PageType::prelf:
      return "prelf;;";
    case PageType::revive:
      return "revive;;";
    case PageType::levelcomplete:
      return "level complete;;";
    case PageType::levelfail:
      return "Levelfail";
    default:
      return nullptr;
  }
}

}  // namespace

void RunActions::ShowRunActions() {
  if (!isReportablePage(myPagetype)) return;
  GameConfigs* configs = GameConfigs::instance.get();
  // The start-up loading page goes once the menu is reached, network or not.
  if (configs && myPagetype == PageType::menu) refs::setActive(configs->loadingPage, false);
  // Pages report level 1: only the level-complete page's own report carries the real count.
  if (configs) configs->RunActions(myPagetype, 1, 0);
  if (PagePanels* more = configs ? configs->panels() : nullptr) {
    if (myPagetype == PageType::menu) {
      more->EnableMoreGamesAd();
      more->EnableNativeAd();
    } else {
      // The native ad belongs to the main menu page: left up on the next page it would lie
      // over that page's own labels and buttons (the route names).
      more->DisableNativeAd();
    }
  }
  if (const char* line = reportLine(myPagetype)) engine().log().error(line);
}
