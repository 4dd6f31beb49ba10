// The share prompt: offered until the player has shared from it once ("share").
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class SharePopup : public engine::Behaviour {
  ENGINE_COMPONENT(SharePopup)
 public:
  static inline engine::Ref<SharePopup> instance;

  engine::Ref<engine::GameObject> bg;
  engine::Ref<engine::GameObject> popup;
  ENGINE_REFS(bg, popup)

  // Times the player shared from here (the "share" preference).
  static int GameShared();
  static void GameShared(int v);

  void OpenShare();
  void ShareBtnClicked();
  void CloseShare();

 protected:
  void onCreated() override;
};
