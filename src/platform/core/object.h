// Base of everything that lives in a scene, and the weak handle that reads empty once its
// target is destroyed.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {

// `p` as a T, or null when it is none: the lookups of components and systems by type. A final
// T can only be the exact type, which is a comparison instead of a search of the class tree;
// the per-frame lookups (the HUD's, the cargo's, the controls') are of such types.
template <class T, class Base>
T* castTo(Base* p) {
  if constexpr (std::is_final_v<T>)
    return p && typeid(*p) == typeid(T) ? static_cast<T*>(p) : nullptr;
  else
    return dynamic_cast<T*>(p);
}

// Shared between an object and every handle to it; outlives the object.
struct LifeToken {
  bool alive = true;
};

class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  // A copy is a new object with a life of its own.
  Object(const Object&) : life_(std::make_shared<LifeToken>()) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { life_->alive = false; }

  bool alive() const { return life_->alive; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

 protected:
  void markDestroyed() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
};

// Weak handle to a scene object or component. Reads as empty after its target is destroyed,
// so static `instance` fields and cross-object fields never dangle.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p), life_(p ? p->lifeToken() : nullptr) {}
  Ref(T& p) : Ref(&p) {}
  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& o)
      : Ref(o.get()) {}

  T* get() const { return life_ && life_->alive ? p_ : nullptr; }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferencing an empty Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    p_ = nullptr;
    life_.reset();
  }

 private:
  T* p_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

// Maps originals to their copies while a template is being copied, so handles that point
// inside the copied subtree point at the copy afterwards (handles outside it stay as they are).
class RefRemap {
 public:
  void add(const Object* from, Object* to) { map_[from] = to; }
  Object* find(const Object* from) const {
    auto it = map_.find(from);
    return it == map_.end() ? nullptr : it->second;
  }

  template <class T>
  void apply(Ref<T>& r) const {
    if (T* p = r.get())
      if (Object* to = find(p)) r = Ref<T>(dynamic_cast<T*>(to));
  }
  template <class T>
  void apply(std::vector<Ref<T>>& v) const {
    for (auto& r : v)
      apply(r);
  }
  template <class... R>
  void applyAll(R&... refs) const {
    (apply(refs), ...);
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

}  // namespace engine
