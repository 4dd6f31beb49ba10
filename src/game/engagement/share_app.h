// The share action: the product name as the subject and an invitation ending in the store page
// address, handed to the system's share mechanism. Where that is a clipboard (a desktop), a toast
// tells the player the text is ready to paste.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace engine {
class Engine;
}

class ShareApp : public engine::Behaviour {
  ENGINE_COMPONENT(ShareApp)
 public:
  static inline engine::Ref<ShareApp> instance;

  std::string subject;
  std::string body;

  void ShareGame();

  // The game's own store page: the store's details page with the package identifier as `id`.
  static std::string StorePageUrl(const engine::Engine& engine);
  static constexpr const char* kBodyStart =
      "Hey..! PLAY THIS AWESOME GAME. GET IT ON THE PLAYSTORE AT LINK @ ";
  static constexpr const char* kCopiedToast = "Share text copied to the clipboard";
  static constexpr const char* kUnavailableToast = "Sharing is not available here";

 protected:
  void onCreated() override;
};
