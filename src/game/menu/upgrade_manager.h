// The garage: one truck at a time on the 3D display with its three stat bars; browse (no wrap),
// buy a locked truck with coins, select an owned one, which starts the level.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/progress/static_variables.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

class UpgradeManager : public engine::Behaviour {
  ENGINE_COMPONENT(UpgradeManager)
  ENGINE_REFS(carArray, AllCarsParentObj, nextBtn, prevBtn, selectBtn, buyBtn, carCostText,
              speedDetailImg, accelerationDetailImg, handlingDetailImg)
 public:
  static constexpr float kLoadDelay = 0.35f;
  static inline engine::Ref<UpgradeManager> _instance;
  // The truck on show; it survives closing the page but opening resets it to the truck bought
  // last.
  static inline int& carIndex = StaticVariables::session.carIndex;

  std::vector<engine::Ref<engine::GameObject>> carArray;  // the truck displays, in truck order
  engine::Ref<engine::GameObject> AllCarsParentObj;
  engine::Ref<engine::GameObject> nextBtn, prevBtn;
  engine::Ref<engine::GameObject> selectBtn, buyBtn;
  std::vector<int> carCostAry;
  engine::Ref<engine::Text> carCostText;
  std::vector<float> speedVal, accelerationVal, handlingVal;  // 0 to 1 per truck
  engine::Ref<engine::Image> speedDetailImg, accelerationDetailImg, handlingDetailImg;
  std::string vehicleBoughtString;
  std::string sceneToLoad = "Loading";
  // What the page shows about the truck on show follows these (set by the scene): after every
  // opening, browse step and purchase; and once more for a purchase, to show it.
  std::function<void()> onTruckShown;
  std::function<void()> onTruckBought;

  void NextBtnClicked();
  void PrevBtnClicked();
  void BuyBtnClick(int index);
  void SelectBtnClicked();
  void BackBtnClicked();

  void SetLatestUpgradeUnlocked();
  void CarUnlockCheck(int _index);
  void GetCarDetails(int index);
  void ShowCarPrice();
  void LoadNextLevelWithDelay();

 protected:
  void onCreated() override;
  void onEnabled() override;

 private:
  int truckCount() const { return static_cast<int>(carArray.size()); }
  void step(int by);
  void showTruck(int index, bool shown);
  void setArrows();
};
