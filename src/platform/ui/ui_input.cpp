#include "platform/ui/ui_input.h"

namespace engine {

namespace {

PointerTarget* targetOf(Component* c) {
  return c && c->isActiveAndEnabled() ? dynamic_cast<PointerTarget*>(c) : nullptr;
}

}  // namespace

UiInputSystem& uiInput(Engine& engine) {
  if (auto* s = engine.system<UiInputSystem>()) return *s;
  return engine.addSystem<UiInputSystem>();
}

void UiInputSystem::pointerDown(int64_t id, Vec2 position) {
  pending_.push_back({Kind::Down, id, position});
}

void UiInputSystem::pointerMove(int64_t id, Vec2 position) {
  // Only the latest position of a move matters; merge runs of moves of one pointer.
  if (!pending_.empty() && pending_.back().kind == Kind::Move && pending_.back().id == id) {
    pending_.back().position = position;
    return;
  }
  pending_.push_back({Kind::Move, id, position});
}

void UiInputSystem::pointerUp(int64_t id, Vec2 position) {
  pending_.push_back({Kind::Up, id, position});
}

void UiInputSystem::cancelAll() {
  pending_.push_back({Kind::Cancel, 0, {}});
}

UiInputSystem::Capture* UiInputSystem::find(int64_t id) {
  for (Capture& c : captures_)
    if (c.id == id) return &c;
  return nullptr;
}

void UiInputSystem::release(Capture& c) {
  Button* b = c.button.get();
  if (!b) return;
  for (const Capture& other : captures_)
    if (&other != &c && other.button == b) return;  // another finger still holds it
  b->pressed = false;
}

void UiInputSystem::down(Engine& engine, const Pending& p) {
  if (Capture* old = find(p.id)) {
    // A press without its release (lost on the way): let the old one go first.
    up(engine, {Kind::Up, old->id, p.position}, false);
  }
  const Vec2 screen = engine.screenSize();
  GameObject* hit = hitTest(engine, p.position, screen);
  for (GameObject* o = hit; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (PointerTarget* t = targetOf(c.get())) {
        captures_.push_back({p.id, p.position, nullptr, Ref<Component>(c.get())});
        t->onPointerDown({p.id, p.position, p.position, screen});
        return;
      }
    }
    if (Button* b = o->getComponent<Button>(); b && b->isActiveAndEnabled()) {
      if (!b->interactable) return;  // a greyed-out button swallows the press
      captures_.push_back({p.id, p.position, Ref<Button>(b), nullptr});
      b->pressed = true;
      return;
    }
  }
}

void UiInputSystem::move(Engine& engine, const Pending& p) {
  Capture* c = find(p.id);
  if (!c) return;
  if (PointerTarget* t = targetOf(c->target.get()))
    t->onDrag({p.id, p.position, c->pressPosition, engine.screenSize()});
}

void UiInputSystem::up(Engine& engine, const Pending& p, bool click) {
  Capture* c = find(p.id);
  if (!c) return;
  Capture held = *c;
  release(*c);
  captures_.erase(captures_.begin() + (c - captures_.data()));
  const Vec2 screen = engine.screenSize();
  if (PointerTarget* t = targetOf(held.target.get()))
    t->onPointerUp({p.id, p.position, held.pressPosition, screen});
  Button* b = held.button.get();
  if (!click || !b) return;
  // Released over the same button (or one of its children): that is a click.
  for (GameObject* o = hitTest(engine, p.position, screen); o; o = o->parent()) {
    if (Button* under = o->getComponent<Button>()) {
      if (under == b) b->click();
      return;
    }
  }
}

void UiInputSystem::onInput(Engine& engine) {
  // Handlers may report more pointer events (or load a scene): work on a copy of the queue.
  working_.swap(pending_);
  pending_.clear();
  for (const Pending& p : working_) {
    switch (p.kind) {
      case Kind::Down:
        down(engine, p);
        break;
      case Kind::Move:
        move(engine, p);
        break;
      case Kind::Up:
        up(engine, p, true);
        break;
      case Kind::Cancel:
        while (!captures_.empty())
          up(engine, {Kind::Up, captures_.back().id, captures_.back().pressPosition}, false);
        break;
    }
  }
  working_.clear();
}

void UiInputSystem::onSceneUnloading(Engine&) {
  // The widgets go with the scene; a finger still down starts over on the next one.
  captures_.clear();
}

}  // namespace engine
