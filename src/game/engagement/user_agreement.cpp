/*
 * Shows the agreement over its backdrop and, once the player agrees, hides both, tells the
 * configuration object and hands on to the welcome bonus. The two document links are passed to the
 * configuration object too.
 */
#include "game/engagement/user_agreement.h"

#include "game/engagement/welcome_bonus.h"
#include "game/remote_ads/game_configs.h"
#include "game/ui/popup_entrance.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"

void UserAgreement::Open() {
  refs::setActive(bg, true);
  refs::setActive(popup, true);
  if (engine::GameObject* panel = popup.get()) ui::popupEntrance(*panel);
}

void UserAgreement::Close() {
  // Agreeing twice (a double tap) must not open the welcome bonus twice.
  engine::GameObject* panel = popup.get();
  // The panel's own active flag is the open state: the first call clears it just below, so a
  // second one returns here.
  if (!panel || !panel->activeSelf()) return;
  refs::setActive(popup, false);
  refs::setActive(bg, false);
  if (GameConfigs* configs = GameConfigs::instance.get()) configs->AgreementAccepted();
  if (WelcomeBonus* bonus = WelcomeBonus::instance.get())
    bonus->Open();
  else
    engine().log().error("UserAgreement::no welcome bonus in the scene");
}

void UserAgreement::TermsOfService() {
  if (GameConfigs* configs = GameConfigs::instance.get()) configs->EULA();
}

void UserAgreement::PrivacyPolicy() {
  if (GameConfigs* configs = GameConfigs::instance.get()) configs->PrivacyPolicy();
}
