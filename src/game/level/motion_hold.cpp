/*
 * Freezes bodies by making them kinematic and later restores their saved motion from one shared
 * list, which release() empties so that a new hold can begin.
 */
#include "game/level/motion_hold.h"

#include "game/level/enable_goods_in_truck.h"

void MotionHold::hold(engine::GameObject* truck) {
  if (truck) holdBody(truck->getComponent<engine::RigidBody>());
  if (EnableGoodsInTruck* goods = EnableGoodsInTruck::instance.get())
    for (const engine::Ref<engine::GameObject>& item : goods->myGoodsList)
      if (engine::GameObject* o = item.get()) holdBody(o->getComponent<engine::RigidBody>());
}

void MotionHold::holdBody(engine::RigidBody* body) {
  // Skipping kinematic bodies keeps a second hold() from listing a body twice with the motion it
  // has while frozen.
  if (!body || body->isKinematic()) return;
  held_.push_back({*body, body->velocity(), body->angularVelocity()});
  body->setKinematic(true);
}

void MotionHold::release() {
  for (const Held& h : held_) {
    engine::RigidBody* body = h.body.get();
    if (!body) continue;
    body->setKinematic(false);
    body->setVelocity(h.velocity);
    body->setAngularVelocity(h.spin);
  }
  held_.clear();
}
