#include "game/level/enable_goods_in_truck.h"

#include <string>

#include "game/level/fail_reason.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/progress/static_variables.h"
#include "platform/core/engine.h"

namespace {

constexpr float kGoodsDelay = 0.2f;
constexpr float kFailAfterFall = 4;
constexpr float kFailAtFinish = 2;
// Themes 2 and 4 carry sets [0, 5), themes 1 and 3 sets [5, the number of sets).
constexpr int kFirstLateSet = 5;

}  // namespace

void EnableGoodsInTruck::onCreated() {
  instance = this;
}

void EnableGoodsInTruck::start() {
  // Outside the driving scene (a truck shown without a level) the cargo stays hidden.
  if (GameController::instance) invoke(&EnableGoodsInTruck::EnableGoods, kGoodsDelay);
}

void EnableGoodsInTruck::EnableGoods() {
  const int sets = static_cast<int>(allGoods.size());
  const int theme = StaticVariables::currentThemeNumber;
  if (theme < 1 || theme > 4) return;
  const bool lateSets = theme == 1 || theme == 3;
  const int first = lateSets ? kFirstLateSet : 0;
  const int end = lateSets ? sets : kFirstLateSet;
  if (end > sets || first >= end) {
    engine().log().error("EnableGoodsInTruck: " + std::to_string(sets) + " cargo sets, theme " +
                         std::to_string(StaticVariables::currentThemeNumber) + " needs sets " +
                         std::to_string(first) + " and up (at least six sets " +
                         "in all); the truck drives without cargo");
    return;
  }
  const int pick = engine().random().range(first, end);
  engine::GameObject* set = allGoods[static_cast<std::size_t>(pick)].get();
  if (!set) {
    engine().log().error("EnableGoodsInTruck: cargo set " + std::to_string(pick) +
                         " is missing; the truck drives without cargo");
    return;
  }
  set->setActive(true);
  for (engine::GameObject* item : set->children())
    myGoodsList.emplace_back(item);
}

void EnableGoodsInTruck::CheckGoodsFallen() {
  // Every fall from the second on schedules a fail; LoadLF lets only the first one through.
  if (noOfGoodsFallenDown <= 1) return;
  invoke(&EnableGoodsInTruck::LoadLF, kFailAfterFall);
  // The driver learns it at once: the caption stands until the page comes.
  if (noOfGoodsFallenDown == 2)
    if (IngameUIHandler* hud = IngameUIHandler::instance.get())
      hud->ShowFailCaption(fail_reason::kCargoLost);
}

void EnableGoodsInTruck::LoadLF() {
  if (isLf) return;
  isLf = true;
  if (IngameUIHandler* hud = IngameUIHandler::instance.get()) {
    hud->NoteFailReason(fail_reason::kCargoLost);
    hud->LoadLevelFail();
  } else {
    engine().log().error("EnableGoodsInTruck: no HUD to show the level fail");
  }
}

void EnableGoodsInTruck::fixedUpdate() {
  if (auto* truck = getComponent<engine::RigidBody>())
    ride_.fixedStep(*truck, myGoodsList, engine().time().fixedDeltaTime());
}

// Another body meeting the truck (a traffic car) may shove the load: it goes back to the physics.
void EnableGoodsInTruck::onContactBegin(const engine::Contact& contact) {
  if (!ride_.riding() || !contact.other) return;
  const engine::RigidBody* other = contact.other->getComponentInParent<engine::RigidBody>();
  auto* truck = getComponent<engine::RigidBody>();
  if (truck && other && other != truck && other->isActiveAndEnabled()) ride_.wake(*truck);
}

void EnableGoodsInTruck::onTriggerEnter(engine::GameObject& other) {
  if (other.name().find("FinishPoint") == std::string::npos) return;
  if (noOfGoodsFallenDown > 2)
    invoke(&EnableGoodsInTruck::LoadLF, kFailAtFinish);
  else
    engine().log().error("Collected all checkpoints:: Load LevelComplete");
}

void Goods::onContactBegin(const engine::Contact& contact) {
  engine::GameObject* other = contact.other;
  if (isFellDown || !other) return;
  if (!other->compareTag("SideRocks") && !other->compareTag("Ground")) return;
  EnableGoodsInTruck* cargo = EnableGoodsInTruck::instance.get();
  if (!cargo) return;  // an item shown without the truck's cargo rules
  ++cargo->noOfGoodsFallenDown;
  // Detached, it stays where it fell instead of riding along with the truck.
  gameObject().setParent(nullptr, true);
  isFellDown = true;
  cargo->CheckGoodsFallen();
}
