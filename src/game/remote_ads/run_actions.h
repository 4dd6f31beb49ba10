// Placed on a page object: reports the page each time the object is shown.
#pragma once

#include "game/remote_ads/page_type.h"
#include "platform/core/component.h"

class RunActions : public engine::Behaviour {
  ENGINE_COMPONENT(RunActions)
 public:
  PageType myPagetype = PageType::none;

  void ShowRunActions();

 protected:
  void onEnabled() override { ShowRunActions(); }
};
