/*
 * Keeps parent links and child lists in step while objects are switched, moved, searched and given
 * components. Effective activity is never stored but derived by walking up the parents. setActive
 * and setParent compare it before and after a change, and tell the engine only when it flipped and
 * the object is no template.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace engine {

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  // Under an inactive parent both readings are false, so the engine hears nothing.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  bool now = activeInHierarchy();
  if (template_ || was == now) return;
  if (now)
    engine_->activateSubtree(*this);
  else
    engine_->deactivateSubtree(*this);
}

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_)
    o = o->parent_;
  return *o;
}

SceneHandle GameObject::scene() const {
  const GameObject* o = this;
  while (o->parent_)
    o = o->parent_;
  return o->scene_;
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Meeting this object on the way up would mean a loop, and upward walks would never end.
  for (GameObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      engine_->log().error("setParent: '" + name_ + "' cannot become a child of its own subtree");
      return;
    }
  }
  // These depend on the old ancestors, so they are read before unlinking.
  bool wasActive = activeInHierarchy();
  Vec3 worldPos = transform_.position();
  Quat worldRot = transform_.rotation();
  Vec3 worldScale = transform_.lossyScale();
  SceneHandle oldScene = scene();

  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  ++engine_->sceneVersion_;
  if (parent) {
    parent->children_.push_back(this);
  } else {
    // scene() reads the root's handle only, so a new root takes over its old root's.
    scene_ = oldScene;
  }

  if (worldPositionStays) {
    transform_.setPosition(worldPos);
    transform_.setRotation(worldRot);
    Vec3 ps = parent ? parent->transform_.lossyScale() : Vec3::one();
    // World scale 6 under parent scale 2 gives local 3; a parent axis near zero keeps the world
    // value.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    transform_.setLocalScale(
        {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
  }
  transform_.changed();

  bool nowActive = activeInHierarchy();
  if (template_ || wasActive == nowActive) return;
  if (nowActive)
    engine_->activateSubtree(*this);
  else
    engine_->deactivateSubtree(*this);
}

GameObject* GameObject::findChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    std::size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    const GameObject* next = nullptr;
    // The first match not pending destruction wins, with no backtracking into a later sibling of
    // the same name.
    for (GameObject* c : cur->children_)
      if (!c->pendingDestroy_ && c->name_ == seg) {
        next = c;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // An empty path never leaves this object and yields null.
  return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const GameObject* o = parent_; o; o = o->parent_)
    p = o->name_ + "/" + p;
  return p;
}

Component& GameObject::adopt(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (auto* b = dynamic_cast<Behaviour*>(&ref)) behaviours_.push_back(b);
  return ref;
}

void GameObject::release(const Component& c) {
  // The raw pointer goes first: erasing the owning entry destroys the component.
  std::erase(behaviours_, &c);
  std::erase_if(components_, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void GameObject::attach(std::unique_ptr<Component> c) {
  engine_->componentAttached(adopt(std::move(c)));
}

}  // namespace engine
