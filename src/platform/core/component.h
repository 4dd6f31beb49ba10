// Components and behaviours: the pieces attached to scene objects.
//
// A concrete component starts its class body with ENGINE_COMPONENT(Type), which gives it a
// type name (shown by the console's `tree`) and lets template copies clone it. A component
// whose handles may point inside its own template (a truck's child sphere, say) lists them
// with ENGINE_REFS(a, b, ...) so copies point at their own children.
#pragma once

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {

class Engine;
class GameObject;
class Transform;

#define ENGINE_COMPONENT(Type)                                  \
 public:                                                        \
  const char* typeName() const override {                       \
    return #Type;                                               \
  }                                                             \
  std::unique_ptr<::engine::Component> clone() const override { \
    return std::make_unique<Type>(*this);                       \
  }

#define ENGINE_REFS(...)                                     \
 public:                                                     \
  void remapRefs(const ::engine::RefRemap& remap) override { \
    remap.applyAll(__VA_ARGS__);                             \
  }

class Component : public Object {
 public:
  Component() = default;
  // Copies keep their settings, not their place in a scene.
  Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  virtual const char* typeName() const = 0;
  virtual std::unique_ptr<Component> clone() const = 0;
  virtual void remapRefs(const RefRemap&) {}

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and not about to be destroyed.
  bool isActiveAndEnabled() const;

  template <class T>
  T* getComponent() const;

 protected:
  // Lifecycle, called by the engine:
  //   onCreated   once, the first time the object is active in the hierarchy
  //   onEnabled   each time the component becomes enabled and active
  //   onDisabled  each time it stops being so
  //   onDestroyed once, when destroyed (only if onCreated ran)
  virtual void onCreated() {}
  virtual void onEnabled() {}
  virtual void onDisabled() {}
  virtual void onDestroyed() {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class Scheduler;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // onEnabled ran and onDisabled has not
  bool pendingDestroy_ = false;
};

// What a physics contact tells the two objects that touched.
struct Contact {
  GameObject* other = nullptr;
  Vec3 point;
  Vec3 normal;
  Vec3 relativeVelocity;
};

class Behaviour : public Component {
 public:
  using Method = void (Behaviour::*)();

  Behaviour() = default;
  Behaviour(const Behaviour& o) : Component(o) {}

  // Delayed calls by method, in scaled time. They keep running while the object is inactive
  // and end with the object.
  template <class T>
  void invoke(void (T::*method)(), float delaySeconds) {
    scheduleInvoke(static_cast<Method>(method), delaySeconds, -1.0f);
  }
  template <class T>
  void invokeRepeating(void (T::*method)(), float delaySeconds, float rateSeconds) {
    scheduleInvoke(static_cast<Method>(method), delaySeconds, rateSeconds);
  }
  template <class T>
  void cancelInvoke(void (T::*method)()) {
    cancelInvokes(static_cast<Method>(method), false);
  }
  void cancelInvoke() { cancelInvokes(nullptr, true); }
  template <class T>
  bool isInvoking(void (T::*method)()) const {
    return invokePending(static_cast<Method>(method), false);
  }
  bool isInvoking() const { return invokePending(nullptr, true); }

  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);

  bool started() const { return started_; }

 protected:
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onContactBegin(const Contact&) {}
  virtual void onTriggerEnter(GameObject& other) {}
  virtual void onTriggerStay(GameObject& other) {}
  virtual void onTriggerExit(GameObject& other) {}
  virtual void onAppPaused(bool paused) {}

 private:
  friend class Engine;
  void scheduleInvoke(Method m, float delay, float rate);
  void cancelInvokes(Method m, bool all);
  bool invokePending(Method m, bool all) const;

  bool started_ = false;
  bool queuedForStart_ = false;
  int slot_ = -1;  // index in the engine's list of live behaviours
};

}  // namespace engine
