/*
 * Shows the state of the truck at UpgradeManager::carIndex and celebrates a purchase. Refresh
 * works out status and price afresh from the garage and the progress store, keeping nothing
 * between calls. Purchased starts the badge's countdown, which update runs down frame by frame
 * until it hides the badge.
 */
#include "game/menu/garage_display.h"

#include "game/menu/upgrade_manager.h"
#include "game/progress/static_variables.h"
#include "game/ui/palette.h"
#include "game/ui/popup_entrance.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"

using SV = StaticVariables;

namespace {
const engine::Color kInUse = palette::kGreen;
const engine::Color kOwned = palette::kOwnedPlate;
const engine::Color kLocked = palette::kLockedPlate;
const engine::Color kAffordable = engine::Color::white();
const engine::Color kShort = palette::kBad;
}  // namespace

void GarageDisplay::Refresh() {
  const UpgradeManager* garage = UpgradeManager::_instance.get();
  if (!garage) return;
  const int index = UpgradeManager::carIndex;
  const bool owned = SV::isUnlocked(SV::VehiclesUnlocked(), index);
  // drivenTruck can fall back to the truck bought last without checking ownership, so the owned
  // test keeps a locked truck from reading IN USE.
  const bool inUse = owned && SV::drivenTruck() == index;
  if (engine::Text* t = statusText.get()) t->text = inUse ? "IN USE" : owned ? "OWNED" : "LOCKED";
  if (engine::Image* plate = statusPlate.get())
    plate->color = inUse ? kInUse : owned ? kOwned : kLocked;
  if (engine::Text* price = priceText.get()) {
    // A truck without a price entry shows 0. At a cost of 500, 499 coins give kShort and 500 give
    // kAffordable.
    const bool known = index >= 0 && static_cast<std::size_t>(index) < garage->carCostAry.size();
    const int cost = known ? garage->carCostAry[static_cast<std::size_t>(index)] : 0;
    price->text = std::to_string(cost);
    price->color = SV::TotalCoins() >= cost ? kAffordable : kShort;
  }
}

void GarageDisplay::Purchased() {
  if (engine::AudioSource* sound = chime.get()) sound->play();
  if (engine::GameObject* badge = boughtBadge.get()) {
    badge->setActive(true);
    ui::popupEntrance(*badge);
    badgeLeft_ = kBadgeSeconds;
  }
  if (const UpgradeManager* garage = UpgradeManager::_instance.get()) {
    // A negative index becomes a huge unsigned number, so the one bound test below rejects it too.
    const auto index = static_cast<std::size_t>(UpgradeManager::carIndex);
    if (index < garage->carArray.size())
      if (engine::GameObject* truck = garage->carArray[index].get()) ui::popupEntrance(*truck);
  }
}

void GarageDisplay::update() {
  if (badgeLeft_ <= 0) return;
  badgeLeft_ -= engine().time().deltaTime();
  if (badgeLeft_ <= 0) refs::setActive(boughtBadge, false);
}
