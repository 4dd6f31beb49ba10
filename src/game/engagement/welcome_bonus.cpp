#include "game/engagement/welcome_bonus.h"

#include <string>

#include "game/progress/static_variables.h"
#include "game/remote_ads/game_configs.h"
#include "game/ui/popup_entrance.h"
#include "game/ui/toast_message.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"
#include "platform/storage/prefs.h"

namespace {
bool shown(const engine::Ref<engine::GameObject>& object) {
  const engine::GameObject* o = object.get();
  return o && o->activeInHierarchy();
}
}  // namespace

bool WelcomeBonus::GiftPaid() {
  auto* store = StaticVariables::store();
  return store && store->getInt(kGiftPaidKey, 0) != 0;
}

void WelcomeBonus::GiftPaid(bool paid) {
  if (auto* store = StaticVariables::store()) store->setInt(kGiftPaidKey, paid ? 1 : 0);
}

void WelcomeBonus::onEnabled() {
  if (const GameConfigs* configs = GameConfigs::instance.get())
    welcomeBonusAmount = configs->welcomeBonus;
  refs::setActive(bg, false);
  refs::setActive(popup, false);
  refs::setActive(doubleRewardPopup, false);
}

void WelcomeBonus::Open() {
  refs::setActive(bg, true);
  refs::setActive(popup, true);
  if (engine::GameObject* panel = popup.get()) ui::popupEntrance(*panel);
  if (engine::Text* text = welcomeBonusText.get()) text->text = std::to_string(welcomeBonusAmount);
}

void WelcomeBonus::BonusClaimBtnClicked() {
  // Only from the open gift: a second tap while the offer scales in must not pay twice.
  if (!shown(popup)) return;
  // Once per install: a player who quit on the offer meets the agreement and this gift again
  // (the session is not counted yet), but the coins came with the first claim.
  if (!GiftPaid()) {
    // Stored before the coins: a crash between the two loses the gift rather than doubling it.
    GiftPaid(true);
    StaticVariables::AddCoins(welcomeBonusAmount);
    ToastMessage::ShowToast(ToastMessage::CoinsAdded(welcomeBonusAmount));
  }
  OpenDoubleRewardPopup();
}

void WelcomeBonus::OpenDoubleRewardPopup() {
  refs::setActive(popup, false);
  refs::setActive(doubleRewardPopup, true);
  if (engine::GameObject* panel = doubleRewardPopup.get()) ui::popupEntrance(*panel);
  if (engine::Text* text = doubleRewardText.get())
    text->text = std::to_string(2LL * welcomeBonusAmount);
}

void WelcomeBonus::Close() {
  // Once: the close button and a video's reward may both arrive, and each would count the
  // session and load the menu again.
  if (!shown(doubleRewardPopup)) return;
  refs::setActive(doubleRewardPopup, false);
  gameObject().setActive(false);
  StaticVariables::SessionCount(StaticVariables::addSaturated(StaticVariables::SessionCount(), 1));
  GameConfigs* configs = GameConfigs::instance.get();
  if (!configs) {
    engine().log().error("WelcomeBonus::no configuration object to go on to the menu");
    return;
  }
  refs::setActive(configs->loadingPage, true);
  configs->LoadNextLevelNow();
}
