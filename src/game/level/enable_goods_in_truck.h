// The truck's cargo: which set it carries, how fallen items are counted, and when too many fallen
// items fail the level.
#pragma once

#include <string>
#include <vector>

#include "game/level/cargo_ride.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

class EnableGoodsInTruck : public engine::Behaviour {
  ENGINE_COMPONENT(EnableGoodsInTruck)
 public:
  static inline engine::Ref<EnableGoodsInTruck> instance;

  // Cargo sets (parents of the items), inactive at first. Sets 0 to 4 serve themes 2 and 4, sets
  // 5 and up themes 1 and 3.
  std::vector<engine::Ref<engine::GameObject>> allGoods;
  std::vector<engine::Ref<engine::GameObject>> myGoodsList;  // items of the chosen set
  int noOfGoodsFallenDown = 0;
  bool isLf = false;  // the level fail has been asked for
  ENGINE_REFS(allGoods, myGoodsList)

  // Called by a cargo item after its fall has been counted.
  void CheckGoodsFallen();
  void EnableGoods();
  void LoadLF();
  // Whether the load rides along with the truck outside the physics (see CargoRide).
  bool loadRides() const { return ride_.riding(); }

 protected:
  void onCreated() override;
  void start() override;
  void fixedUpdate() override;
  void onContactBegin(const engine::Contact& contact) override;
  void onTriggerEnter(engine::GameObject& other) override;

 private:
  CargoRide ride_;
};

// On each cargo item: counts its first touch of the ground or the roadside rocks as a fall.
class Goods final : public engine::Behaviour {
  ENGINE_COMPONENT(Goods)
 public:
  bool isFellDown = false;
  std::string icon = "crate";  // the sprite the HUD's cargo row shows for it

 protected:
  void onContactBegin(const engine::Contact& contact) override;
};
