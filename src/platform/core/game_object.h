// Scene objects: name, tag, active flag, parent and ordered children, transform, components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace engine {

class Engine;

// Which loaded scene an object's root belongs to; objects marked persistent use kPersistent.
using SceneHandle = int;
inline constexpr SceneHandle kPersistentScene = 0;

class GameObject final : public Object {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  GameObject& root();
  const std::vector<GameObject*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  // Child at `index`, or null when out of range.
  GameObject* child(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
  }
  // Re-parents under `parent` (null: to the scene root). With `worldPositionStays` the world
  // pose is kept, otherwise the local values are kept.
  void setParent(GameObject* parent, bool worldPositionStays = true);
  // Descendant by relative path "A/B/C", active or not; null when missing.
  GameObject* findChild(std::string_view path) const;
  // "Root/Child/Leaf".
  std::string path() const;

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->pendingDestroy_)
        if (auto* t = castTo<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void getComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (!c->pendingDestroy_)
        if (auto* t = castTo<T>(c.get())) out.push_back(t);
  }
  // Depth first, this object included; inactive objects only with `includeInactive`.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (GameObject* ch : children_)
      if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  Engine& engine() const { return *engine_; }
  SceneHandle scene() const;
  // Templates (prefabs) are never live: they only serve as originals for copies.
  bool isTemplate() const { return template_; }
  bool pendingDestroy() const { return pendingDestroy_; }

 private:
  friend class Engine;
  friend class Transform;
  GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

  void attach(std::unique_ptr<Component> c);
  // The only ways a component joins or leaves the object, so the behaviour list always follows
  // the component list. `adopt` tells nobody; `attach` adopts and tells the engine.
  Component& adopt(std::unique_ptr<Component> c);
  void release(const Component& c);
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    getComponents(out);
    for (GameObject* ch : children_)
      ch->collectInChildren(out, includeInactive);
  }

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool template_ = false;
  bool pendingDestroy_ = false;
  SceneHandle scene_ = kPersistentScene;  // meaningful on roots
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // The behaviours among the components, in the same order: where physics reports go, found
  // once when a component is added rather than by a cast per report.
  std::vector<Behaviour*> behaviours_;
  Transform transform_{*this};
};

template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}

}  // namespace engine
