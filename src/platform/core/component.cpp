/*
 * Links components to their owner object and engine. transform and engine need an owner; Behaviour
 * passes itself to the scheduler with each timed call or routine.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"

namespace engine {

Transform& Component::transform() const {
  return owner_->transform();
}
Engine& Component::engine() const {
  return owner_->engine();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored, so a template or ownerless component keeps it without the engine
  // being told.
  if (!owner_ || owner_->isTemplate() || pendingDestroy_) return;
  if (enabled) {
    // Enabling needs an active, created component; disabling needs a live one, so one that never
    // went live gets no disable call.
    if (owner_->activeInHierarchy() && created_) owner_->engine().enableComponent(*this);
  } else if (live_) {
    owner_->engine().disableComponent(*this);
  }
}

bool Component::isActiveAndEnabled() const {
  return live_ && !pendingDestroy_;
}

void Behaviour::scheduleInvoke(Method m, float delay, float rate) {
  engine().scheduler_.addInvoke(*this, m, delay, rate);
}
void Behaviour::cancelInvokes(Method m, bool all) {
  engine().scheduler_.cancelInvokes(*this, m, all);
}
bool Behaviour::invokePending(Method m, bool all) const {
  return engine().scheduler_.invokePending(*this, m, all);
}
RoutineId Behaviour::startRoutine(Routine routine) {
  return engine().scheduler_.addRoutine(*this, std::move(routine));
}
void Behaviour::stopRoutine(RoutineId id) {
  engine().scheduler_.stopRoutine(*this, id);
}

}  // namespace engine
