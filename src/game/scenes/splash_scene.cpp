/*
 * Builds the launch screen on one canvas: a full-size backdrop, the title, and a timed loader that
 * leaves for the menu without any input.
 */
#include "game/scenes/splash_scene.h"

#include "game/scenes/placeholder_scenes.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace scenes {

void buildSplashScene(engine::Engine& e) {
  using namespace engine;
  GameObject& canvasObj = e.createObject("SplashCanvas");
  canvasObj.addComponent<Canvas>();
  GameObject& bg = e.createObject("Backdrop", &canvasObj);
  bg.addComponent<RectTransform>().stretchToParent();
  bg.addComponent<Image>().color = Color::hex(0x1d3557);
  GameObject& title = e.createObject("Title", &canvasObj);
  auto& rt = title.addComponent<RectTransform>();
  // Only the size is set; anchors and position keep the RectTransform defaults.
  rt.sizeDelta = {900, 160};
  auto& t = title.addComponent<Text>();
  t.text = "CARGO HAUL";
  t.fontSize = 96;
  t.bold = true;
  t.color = Color::hex(0xf1c40f);
  // Until the configuration scene exists, the splash hands over straight to the menu.
  auto& next = canvasObj.addComponent<LoadSceneAfter>();
  // In seconds. The loader sits on the canvas object, so it belongs to this scene's own tree.
  next.delay = 5;
  next.scene = "MainMenu";
}

}  // namespace scenes
