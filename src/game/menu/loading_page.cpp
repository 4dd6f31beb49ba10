/*
 * Waits, reads the stored scene name and loads that scene in the background while update copies
 * the progress to the bar. _async links the two: it is null until the load begins, and the bar
 * stays empty until then.
 */
#include "game/menu/loading_page.h"

#include <algorithm>

#include "game/progress/static_variables.h"
#include "platform/core/engine.h"

void LoadingPage::start() {
  invoke(&LoadingPage::RequestToLoadNextScene, kWaitSeconds);
  if (engine::Image* bar = _ProgressBarSlider.get()) bar->fillAmount = 0;
}

void LoadingPage::RequestToLoadNextScene() {
  startRoutine(ieRequestToLoadNextScene());
}

engine::Routine LoadingPage::ieRequestToLoadNextScene() {
  const std::string scene = StaticVariables::_sSceneToLoad();
  if (scene.empty()) co_return;
  _async = engine().scenes().loadAsync(scene);
  // The predicate captures nothing that owns: GCC 12 may destroy a co_await operand's captures
  // twice.
  co_await engine::until([this] { return _async->isDone(); });
}

void LoadingPage::update() {
  engine::Image* bar = _ProgressBarSlider.get();
  // The bar runs 0.1 ahead, capped at full: a progress of 0.5 shows as 0.6, and 0.9 already fills
  // it.
  if (_async && bar) bar->fillAmount = std::min(1.0f, _async->progress() + 0.1f);
}
