/*
 * Runs the rating prompt from opening to closing. A stored count gates the opening, a star tap
 * decides which of two buttons shows, and the store button raises the count, which keeps later
 * openings from showing anything.
 */
#include "game/engagement/rate_popup.h"

#include "game/engagement/share_app.h"
#include "game/progress/static_variables.h"
#include "game/ui/popup_entrance.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"
#include "platform/url/url_opener.h"

namespace {

constexpr const char* kKey = "ratethegame";
constexpr float kCloseDelay = 1.0f;
constexpr int kStarsForStore = 4;

}  // namespace

int RatePopup::GameRated() {
  return StaticVariables::readInt(kKey);
}

void RatePopup::GameRated(int v) {
  StaticVariables::writeInt(kKey, v);
}

void RatePopup::onCreated() {
  instance = this;
}

void RatePopup::onDisabled() {
  // The next opening starts with no stars.
  for (auto& star : stars)
    if (engine::GameObject* s = star.get())
      if (engine::GameObject* face = s->child(0)) face->setActive(false);
}

void RatePopup::OpenRatePopup() {
  if (GameRated() != 0) return;
  refs::setActive(bg, true);
  refs::setActive(popup, true);
  if (engine::GameObject* p = popup.get()) ui::popupEntrance(*p);
}

void RatePopup::StarsClicked(int starVal) {
  for (int i = 0; i < static_cast<int>(stars.size()); ++i) {
    engine::GameObject* star = stars[static_cast<std::size_t>(i)].get();
    engine::GameObject* face = star ? star->child(0) : nullptr;
    // starVal counts from 1: a tap on 3 lights indices 0 to 2 and, being under kStarsForStore,
    // brings the thank-you button; 4 lights 0 to 3 and brings the store button.
    if (face) face->setActive(i <= starVal - 1);
  }
  const bool toStore = starVal >= kStarsForStore;
  refs::setActive(ThankyouBtn, !toStore);
  refs::setActive(rateBtn, toStore);
}

void RatePopup::RateBtnClicked() {
  engine::openUrl(engine(), ShareApp::StorePageUrl(engine()));
  GameRated(StaticVariables::addSaturated(GameRated(), 1));
  invoke(&RatePopup::ThankyouBtnClicked, kCloseDelay);
}

// Leaves the count alone, so a player who ends on the thank-you button can be asked again.
void RatePopup::ThankyouBtnClicked() {
  refs::setActive(popup, false);
  refs::setActive(bg, false);
}
