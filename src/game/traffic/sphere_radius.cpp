#include "game/traffic/sphere_radius.h"

#include "game/traffic/ai_car_starting_waypoint.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace {

constexpr float kGrowthPerSecond = 30;
constexpr float kColliderOffDelay = 0.2f;
// Where a sleeper's AI parent collider goes: above and ahead along world z of where the car
// stopped, whatever its heading.
constexpr engine::Vec3 kSleeperOffset{0, 1, 2};

void setParentCollider(engine::GameObject& aiParent, bool on) {
  if (auto* box = aiParent.getComponent<engine::BoxCollider>()) box->setEnabled(on);
}

}  // namespace

void SphereRadius::onCreated() {
  instance = this;
}

void SphereRadius::update() {
  engine::GameObject* truck = follow.get();
  if (!truck) return;
  transform().setPosition(truck->transform().position());
  if (!isSphereIncrease) return;
  const float grow = kGrowthPerSecond * engine().time().deltaTime();
  engine::Vec3 s = transform().localScale() + engine::Vec3{grow, grow, grow};
  if (s.x >= sphereSize) {
    s = {sphereSize, sphereSize, sphereSize};
    isSphereIncrease = false;
  }
  transform().setLocalScale(s);
}

void SphereRadius::onTriggerStay(engine::GameObject& other) {
  if (!other.compareTag("AI_Vehicle")) return;
  engine::GameObject* aiCar = other.child(0);
  if (!aiCar) return;  // a parent whose car is detached right now has nothing to wake
  // A car that is awake already reports every step: nothing to do for it. A car placed with its
  // gate closed is active but not yet awake; the gate is its car's first component.
  auto* gate = aiCar->getComponent<AiCarStartingWaypoint>();
  if (aiCar->activeSelf() && (!gate || gate->moveAiNow)) return;
  aiCar->setActive(true);
  if (gate) gate->moveAiNow = true;
}

void SphereRadius::onTriggerExit(engine::GameObject& other) {
  if (!other.compareTag("Ai_VehicleChildTrigger")) return;
  engine::GameObject& trigger = other;
  engine::GameObject& aiParent = trigger.root();
  engine::GameObject* aiCar = aiParent.child(0);
  if (!aiCar || &aiParent == &trigger) {
    engine().log().error("SphereRadius: '" + trigger.path() +
                         "' is not inside an AI vehicle (AI parent with its car as child 0)");
    return;
  }
  if (auto* gate = aiCar->getComponent<AiCarStartingWaypoint>()) gate->moveAiNow = false;
  go = aiParent;
  aiCar->setActive(false);
  aiCar->setParent(nullptr, true);
  setParentCollider(aiParent, false);
  aiParent.transform().setPosition(trigger.transform().position() + kSleeperOffset);
  aiParent.transform().setRotation(trigger.transform().rotation());
  // The car is now the top of the trigger's hierarchy: it goes back under its parent where it
  // stopped, and only the parent (with the collider the sphere looks for) has moved.
  trigger.root().setParent(&aiParent, true);
  waitingColliders_.emplace_back(&aiParent);
  invoke(&SphereRadius::EnableAIPrentCollider, kColliderOffDelay);
}

void SphereRadius::EnableAIPrentCollider() {
  if (waitingColliders_.empty()) return;
  engine::Ref<engine::GameObject> next = waitingColliders_.front();
  waitingColliders_.pop_front();
  if (engine::GameObject* aiParent = next.get()) setParentCollider(*aiParent, true);
}
