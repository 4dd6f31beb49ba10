#include "game/scenes/placeholder_scenes.h"

#include <string>

#include "game/progress/static_variables.h"
#include "game/scenes/widgets.h"
#include "platform/engine/engine.h"

namespace scenes {

namespace {

engine::GameObject& titled(engine::Engine& e, const char* canvasName, const char* title) {
  using namespace widgets;
  engine::GameObject& canvas = e.createObject(canvasName);
  canvas.addComponent<engine::Canvas>();
  page(e, canvas, "Backdrop", engine::Color::hex(0x1d3557), true);
  label(e, canvas, "Title", {kCenter, {0, 0}, {900, 120}}, title, 72, true);
  return canvas;
}

}  // namespace

void LoadStoredScene::start() {
  invoke(&LoadStoredScene::LoadNow, delay);
}

void LoadStoredScene::LoadNow() {
  const std::string name = StaticVariables::_sSceneToLoad();
  if (!name.empty()) engine().scenes().load(name);
}

void buildMainMenuPlaceholder(engine::Engine& e) {
  titled(e, "MainMenuCanvas", "MAIN MENU");
}

void buildLoadingPlaceholder(engine::Engine& e) {
  titled(e, "LoadingCanvas", "LOADING...").addComponent<LoadStoredScene>();
}

}  // namespace scenes
