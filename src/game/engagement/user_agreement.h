// The first-launch agreement: the terms of use and the privacy policy, each a link that opens the
// document in the browser, and an agree button, the only way on, which opens the welcome bonus.
// Acceptance is not stored: the session count, which the welcome bonus raises when it closes,
// keeps the popup from coming back.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class UserAgreement : public engine::Behaviour {
  ENGINE_COMPONENT(UserAgreement)
 public:
  static inline engine::Ref<UserAgreement> instance;

  engine::Ref<engine::GameObject> popup;  // the agree button and the two links
  engine::Ref<engine::GameObject> bg;     // dims what is behind
  ENGINE_REFS(popup, bg)

  // Shows the popup. The session check of a first launch opens it by showing the agreement's
  // object, which opens it each time it is shown.
  void Open();
  void AgreeBtnClicked() { Close(); }
  void TermsOfService();
  void PrivacyPolicy();

 protected:
  void onCreated() override { instance = this; }
  void onEnabled() override { Open(); }

 private:
  void Close();
};
