/*
 * Builds the share text once, when the component is created, and turns the outcome of each share
 * into a toast or silence.
 */
#include "game/engagement/share_app.h"

#include "game/ui/toast_message.h"
#include "platform/core/engine.h"
#include "platform/share/share_sheet.h"

// The identifier is appended as the first query parameter, so storeDetailsPage must not carry a
// query of its own.
std::string ShareApp::StorePageUrl(const engine::Engine& engine) {
  return engine.app().storeDetailsPage + "?id=" + engine.app().identifier;
}

void ShareApp::onCreated() {
  instance = this;
  subject = engine().app().productName;
  body = std::string(kBodyStart) + StorePageUrl(engine());
}

void ShareApp::ShareGame() {
  auto* sheet = engine().system<engine::ShareSheet>();
  // A missing share system takes the same path as a failed share: the player sees the unavailable
  // toast.
  const auto outcome = sheet ? sheet->share(subject, body, engine().log())
                             : engine::ShareSheet::Outcome::Unavailable;
  switch (outcome) {
    case engine::ShareSheet::Outcome::SheetOpened:
      break;
    case engine::ShareSheet::Outcome::CopiedToClipboard:
      ToastMessage::ShowToast(kCopiedToast);
      break;
    case engine::ShareSheet::Outcome::Unavailable:
      ToastMessage::ShowToast(kUnavailableToast);
      break;
  }
}
