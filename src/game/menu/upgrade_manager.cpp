/*
 * Runs the garage page around one number, carIndex, which lives in the session state. Opening the
 * page, a browse step and a purchase each bring the parts of the page that depend on it into line,
 * then call the hooks the scene has set. Ownership and coins are left to StaticVariables.
 * Selecting a truck records it in the session and loads the next scene after a short delay.
 */
#include "game/menu/upgrade_manager.h"

#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"

using SV = StaticVariables;

namespace {

// Null for an index outside the vector, so stat and price lists shorter than carArray are
// tolerated. The pointer holds only until the vector changes.
template <class T>
const T* at(const std::vector<T>& v, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < v.size() ? &v[static_cast<std::size_t>(i)]
                                                          : nullptr;
}

}  // namespace

void UpgradeManager::onCreated() {
  _instance = this;
}

void UpgradeManager::onEnabled() {
  vehicleBoughtString = SV::VehiclesUnlocked();
  carIndex = SV::LatestUpgradeUnlocked();
  if (carIndex < 0 || carIndex >= truckCount()) {
    engine().log().error("UpgradeManager: truck bought last::" + std::to_string(carIndex) +
                         " is not in the garage; showing truck 0");
    // With no trucks at all this still sets 0, and the lookups through at() then find no display.
    carIndex = 0;
  }
  refs::setActive(AllCarsParentObj, true);
  SetLatestUpgradeUnlocked();
  CarUnlockCheck(carIndex);
  GetCarDetails(carIndex);
  setArrows();
  if (onTruckShown) onTruckShown();
}

void UpgradeManager::showTruck(int index, bool shown) {
  if (const auto* display = at(carArray, index)) refs::setActive(*display, shown);
}

void UpgradeManager::SetLatestUpgradeUnlocked() {
  // Any display may have been left on, so all go off first; step needs to hide only the one it
  // leaves.
  for (int i = 0; i < truckCount(); ++i)
    showTruck(i, false);
  showTruck(carIndex, true);
}

void UpgradeManager::setArrows() {
  refs::setActive(prevBtn, carIndex > 0);
  refs::setActive(nextBtn, carIndex < truckCount() - 1);
}

// Ignores its argument and judges carIndex, so carIndex must be set before the call.
void UpgradeManager::CarUnlockCheck(int) {
  vehicleBoughtString = SV::VehiclesUnlocked();
  const bool owned = SV::isUnlocked(vehicleBoughtString, carIndex);
  refs::setActive(selectBtn, owned);
  refs::setActive(buyBtn, !owned);
}

void UpgradeManager::GetCarDetails(int index) {
  auto fill = [index](const engine::Ref<engine::Image>& bar, const std::vector<float>& values) {
    const float* v = at(values, index);
    if (engine::Image* img = bar.get()) img->fillAmount = v ? *v : 0;
  };
  fill(speedDetailImg, speedVal);
  fill(accelerationDetailImg, accelerationVal);
  fill(handlingDetailImg, handlingVal);
}

void UpgradeManager::ShowCarPrice() {
  const int* price = at(carCostAry, carIndex);
  if (engine::Text* text = carCostText.get()) text->text = price ? std::to_string(*price) : "";
}

void UpgradeManager::step(int by) {
  const int next = carIndex + by;
  if (next < 0 || next >= truckCount()) return;  // the ends: no wrap
  showTruck(carIndex, false);
  carIndex = next;
  showTruck(carIndex, true);
  ShowCarPrice();
  CarUnlockCheck(carIndex);
  GetCarDetails(carIndex);
  setArrows();
  if (onTruckShown) onTruckShown();
}

void UpgradeManager::NextBtnClicked() {
  step(1);
}

void UpgradeManager::PrevBtnClicked() {
  step(-1);
}

void UpgradeManager::BuyBtnClick(int) {
  const int* price = at(carCostAry, carIndex);
  if (!price) {
    engine().log().error("UpgradeManager: truck::" + std::to_string(carIndex) +
                         " has no price; nothing bought");
    return;
  }
  // Below the price nothing happens and nothing is shown.
  if (!SV::BuyTruck(carIndex, *price)) return;
  // Reads the store again, where the truck is now owned, so the buy button gives way to the select
  // button.
  CarUnlockCheck(carIndex);
  if (onTruckShown) onTruckShown();
  if (onTruckBought) onTruckBought();
}

void UpgradeManager::SelectBtnClicked() {
  SV::currentVehicleNumber = carIndex;
  // Without this flag drivenTruck would ignore the number just stored and use the truck bought
  // last.
  SV::session.vehicleSelected = true;
  invoke(&UpgradeManager::LoadNextLevelWithDelay, kLoadDelay);
}

void UpgradeManager::LoadNextLevelWithDelay() {
  engine().scenes().load(sceneToLoad);
}

void UpgradeManager::BackBtnClicked() {
  refs::setActive(AllCarsParentObj, false);
}
