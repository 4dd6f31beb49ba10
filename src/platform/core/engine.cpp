/*
 * Keeps scene objects alive, moves components through their lifecycle and runs the frame passes. A
 * behaviour that becomes live is queued in `startQueue_`, moves to `live_` when `runStarts`
 * reaches it, and is called from there by the later passes. Removal comes in stages: `destroy`
 * marks and queues, `endOfFrame` runs the final callbacks, and `compact` frees the objects and
 * closes the gaps in `live_`. While `batchDepth_` is above zero, activations collect in
 * `batchObjects_` until `flushBatch`, so half-built objects get no callbacks. Callbacks may
 * re-enter almost any of this, which is why flags are set before calls and queues are swapped out
 * before they are walked.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>

namespace engine {

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options) : options_(std::move(options)), random_(options_.seed) {}

Engine::~Engine() {
  // Tear the scene down with its callbacks so behaviours can let go of what they hold.
  forEachSystem([&](EngineSystem& s) { s.onSceneUnloading(*this); });
  for (GameObject* r : roots())
    destroyNow(*r);
  // `roots()` leaves templates out, so this second walk picks up the template roots still
  // standing.
  for (auto& o : objects_)
    if (!o->pendingDestroy_ && !o->parent_) destroyNow(*o);
  // The scheduler goes before the objects because it refers to behaviours they own; the systems go
  // last, so they are still there while objects are torn down.
  scheduler_.clear();
  objects_.clear();
  systems_.clear();
}

// --- Objects ---------------------------------------------------------------------------------

GameObject& Engine::createObject(std::string name, GameObject* parent) {
  ++sceneVersion_;
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
  GameObject& o = *objects_.back();
  if (parent) {
    o.parent_ = parent;
    // A child of a template is part of that template, so components added to it later stay dormant
    // as well.
    o.template_ = parent->template_;
    parent->children_.push_back(&o);
  } else {
    // Only roots carry a scene number that matters: `unloadScene` picks roots by it and their
    // children go with them.
    o.scene_ = currentScene_;
  }
  return o;
}

GameObject& Engine::createTemplate(std::string name) {
  GameObject& o = createObject(std::move(name));
  o.template_ = true;
  return o;
}

GameObject& Engine::instantiate(const GameObject& original, GameObject* parent) {
  RefRemap map;
  std::vector<Component*> comps;
  // Build the copy detached from the lifecycle, then wire handles, then bring it to life.
  ++batchDepth_;
  // Only the top object gets the "(Clone)" suffix; children keep their names, so lookups by path
  // below the copy still work.
  GameObject& top = createObject(original.name_ + "(Clone)", parent);
  struct Cloner {
    static void run(Engine& e, const GameObject& src, GameObject& dst, RefRemap& map,
                    std::vector<Component*>& comps) {
      dst.tag_ = src.tag_;
      dst.activeSelf_ = src.activeSelf_;
      dst.transform_.setLocalPosition(src.transform_.localPosition());
      dst.transform_.setLocalRotation(src.transform_.localRotation());
      dst.transform_.setLocalScale(src.transform_.localScale());
      // Each original is recorded with its copy, objects and components alike, for the handle pass
      // that follows the whole walk.
      map.add(&src, &dst);
      for (auto& c : src.components_) {
        if (c->pendingDestroy_) continue;
        Component& copy = dst.adopt(c->clone());
        map.add(c.get(), &copy);
        comps.push_back(&copy);
      }
      for (GameObject* ch : src.children_) {
        if (ch->pendingDestroy_) continue;
        GameObject& chCopy = e.createObject(ch->name_, &dst);
        run(e, *ch, chCopy, map, comps);
      }
    }
  };
  Cloner::run(*this, original, top, map, comps);
  // Under a template parent the copy stays part of that template, and `flushBatch` passes over it.
  if (!parent || !parent->template_) {
    // A copy of a template is a live object.
    std::vector<GameObject*> stack{&top};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      o->template_ = false;
      for (GameObject* c : o->children_)
        stack.push_back(c);
    }
  }
  // This has to wait for the complete subtree, since a handle may point to a sibling or child that
  // is copied later than its holder.
  for (Component* c : comps)
    c->remapRefs(map);
  // The same object may be queued several times; `created_` and `live_` keep a repeated activation
  // from calling anything twice.
  batchObjects_.push_back(&top);
  if (--batchDepth_ == 0) flushBatch();
  return top;
}

GameObject& Engine::instantiate(const GameObject& original, Vec3 position, Quat rotation) {
  // The extra batch level keeps the inner `instantiate` from flushing (depth goes 1, 2, 1), so
  // `onCreated` already sees the final position and rotation.
  ++batchDepth_;
  GameObject& o = instantiate(original, nullptr);
  o.transform_.setPosition(position);
  o.transform_.setRotation(rotation);
  if (--batchDepth_ == 0) flushBatch();
  return o;
}

void Engine::destroy(GameObject& object, float delaySeconds) {
  if (object.pendingDestroy_) return;
  // A delayed destroy leaves the object unmarked and fully live until it is due. With `time_` at
  // 10 and a delay of 2, it goes at the end of the first frame whose scaled time reaches 12. An
  // earlier destroy may still overtake it; the life token then voids this entry.
  if (delaySeconds > 0) {
    destroyQueue_.push_back({&object, object.lifeToken(), true, time_.time_ + delaySeconds});
    return;
  }
  // Mark the whole subtree now so passes later in this frame skip it.
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->pendingDestroy_ = true;
    for (auto& c : o->components_)
      markPendingDestroy(*c);
    for (GameObject* ch : o->children_)
      stack.push_back(ch);
  }
  destroyQueue_.push_back({&object, object.lifeToken(), true, 0});
}

// Marked components take no more callbacks from the passes (the live list drops them at once)
// but keep their disable and destroy callbacks for the end of the frame.
void Engine::markPendingDestroy(Component& c) {
  // `live_` stays as it is, which is how `destroyComponentNow` later knows that `onDisabled` is
  // still owed.
  c.pendingDestroy_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) unregisterBehaviour(*b);
}

void Engine::destroy(Component& component) {
  if (component.pendingDestroy_) return;
  markPendingDestroy(component);
  destroyQueue_.push_back({&component, component.lifeToken(), false, 0});
}

void Engine::dontDestroyOnLoad(GameObject& object) {
  // The mark goes on the root because `unloadScene` looks at roots alone; the whole tree around
  // `object` therefore survives, not just its own subtree.
  object.root().scene_ = kPersistentScene;
}

// --- Lifecycle -------------------------------------------------------------------------------

void Engine::componentAttached(Component& c) {
  ++sceneVersion_;
  GameObject& o = *c.owner_;
  if (o.template_) return;
  if (batchDepth_ > 0) {
    batchObjects_.push_back(&o);
    return;
  }
  if (!o.activeInHierarchy()) return;
  if (!c.created_) {
    // Set before the call, so an activation triggered from inside `onCreated` can't run it a
    // second time.
    c.created_ = true;
    c.onCreated();
  }
  // Everything is checked again because `onCreated` may have disabled or destroyed the component,
  // or switched the object off.
  if (c.enabled_ && !c.live_ && !c.pendingDestroy_ && o.activeInHierarchy()) enableComponent(c);
}

void Engine::activateSubtree(GameObject& o) {
  if (batchDepth_ > 0) {
    batchObjects_.push_back(&o);
    return;
  }
  if (o.template_ || o.pendingDestroy_) return;
  // Index loops: callbacks may add components or children.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    // A callback of an earlier component may have deactivated this object or a parent; the
    // remaining components then wait for the next activation.
    if (!o.activeInHierarchy()) return;
    Component& c = *o.components_[i];
    if (c.pendingDestroy_) continue;
    if (!c.created_) {
      c.created_ = true;
      c.onCreated();
    }
    if (c.enabled_ && !c.live_ && !c.pendingDestroy_ && o.activeInHierarchy()) enableComponent(c);
  }
  for (std::size_t i = 0; i < o.children_.size(); ++i) {
    if (!o.activeInHierarchy()) return;
    GameObject* ch = o.children_[i];
    if (ch->activeSelf_) activateSubtree(*ch);
  }
}

void Engine::deactivateSubtree(GameObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.live_) disableComponent(c);
    // Routines stop even on a disabled behaviour, while delayed calls are meant to outlast
    // inactivity and are left alone.
    if (auto* b = dynamic_cast<Behaviour*>(&c)) scheduler_.stopRoutines(*b);
  }
  for (std::size_t i = 0; i < o.children_.size(); ++i) {
    GameObject* ch = o.children_[i];
    if (ch->activeSelf_) deactivateSubtree(*ch);
  }
}

void Engine::enableComponent(Component& c) {
  ++sceneVersion_;
  // Marked live and registered before the callback, so a nested activation doesn't enable it
  // again.
  c.live_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) registerBehaviour(*b);
  c.onEnabled();
}

void Engine::disableComponent(Component& c) {
  ++sceneVersion_;
  c.live_ = false;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) unregisterBehaviour(*b);
  c.onDisabled();
}

void Engine::flushBatch() {
  std::vector<GameObject*> objs;
  // Taken out first, because the callbacks below may open batches of their own and refill
  // `batchObjects_`.
  objs.swap(batchObjects_);
  for (GameObject* o : objs)
    if (!o->template_ && !o->pendingDestroy_ && o->activeInHierarchy()) activateSubtree(*o);
}

// The live list holds only started behaviours, so the passes need no per-call state checks; a
// behaviour joins it when it starts.
void Engine::registerBehaviour(Behaviour& b) {
  // A behaviour that has started before rejoins the passes directly, so `start()` runs once in its
  // life. `queuedForStart_` keeps one that is toggled before its start from being queued twice.
  if (b.started_) {
    addLive(b);
  } else if (!b.queuedForStart_) {
    b.queuedForStart_ = true;
    startQueue_.push_back(&b);
  }
}

void Engine::addLive(Behaviour& b) {
  if (b.slot_ >= 0) return;
  b.slot_ = static_cast<int>(live_.size());
  live_.push_back(&b);
}

void Engine::unregisterBehaviour(Behaviour& b) {
  if (b.slot_ >= 0) {
    // The slot is emptied rather than erased, since a pass may be walking `live_` by index.
    // Removing B from {A, B, C} leaves {A, null, C} until `compact` closes the gap.
    live_[static_cast<std::size_t>(b.slot_)] = nullptr;
    b.slot_ = -1;
    ++liveHoles_;
  }
}

void Engine::forgetBehaviour(Behaviour& b) {
  unregisterBehaviour(b);
  if (b.queuedForStart_) {
    startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), &b), startQueue_.end());
    b.queuedForStart_ = false;
  }
  scheduler_.forget(b);
}

void Engine::destroyComponentNow(Component& c) {
  ++sceneVersion_;
  // `onDisabled` comes before `onDestroyed`, and the behaviour is forgotten only after both, so a
  // start or delayed call requested by those callbacks is covered too.
  if (c.live_) disableComponent(c);
  if (c.created_) c.onDestroyed();
  if (auto* b = dynamic_cast<Behaviour*>(&c)) forgetBehaviour(*b);
  c.markDestroyed();
}

// For a parent P with children A and B the order is: P's `onDisabled`, all of B, all of A, then
// P's `onDestroyed`. Each child unlinks itself from `children_`, which is what ends the loop over
// them. The memory stays in `objects_` until `compact`, so pointers held by the current walk
// remain valid.
void Engine::destroyNow(GameObject& o) {
  ++sceneVersion_;
  o.pendingDestroy_ = true;
  if (!o.template_ && o.activeInHierarchy()) {
    for (std::size_t i = 0; i < o.components_.size(); ++i)
      if (o.components_[i]->live_) disableComponent(*o.components_[i]);
  }
  // Children go first, so a parent's onDestroyed still sees a consistent object.
  while (!o.children_.empty())
    destroyNow(*o.children_.back());
  for (auto& c : o.components_)
    destroyComponentNow(*c);
  if (o.parent_) {
    auto& sib = o.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &o), sib.end());
    o.parent_ = nullptr;
    o.transform_.changed();
  }
  o.markDestroyed();
  destroyedSinceCompact_ = true;
}

// --- Finding ---------------------------------------------------------------------------------

GameObject* Engine::findIn(std::string_view nameOrPath, bool includeInactive) const {
  if (nameOrPath.empty()) return nullptr;
  std::size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    // A plain name matches at any depth, and the earliest created object wins.
    for (auto& o : objects_)
      if (o->name_ == nameOrPath && isFindable(*o, includeInactive)) return o.get();
    return nullptr;
  }
  if (slash == 0) return findIn(nameOrPath.substr(1), includeInactive);
  std::string_view rootName = nameOrPath.substr(0, slash);
  std::string_view rest = nameOrPath.substr(slash + 1);
  // Several roots may share a name, so the search goes on when the rest of the path isn't found
  // under one. "Yard/Crane/Hook" looks for "Crane/Hook" below each root called "Yard".
  for (auto& o : objects_) {
    if (o->parent_ || o->name_ != rootName || !isFindable(*o, includeInactive)) continue;
    GameObject* hit = o->findChild(rest);
    if (hit && isFindable(*hit, includeInactive)) return hit;
  }
  return nullptr;
}

GameObject* Engine::find(std::string_view nameOrPath) const {
  return findIn(nameOrPath, false);
}

GameObject* Engine::findIncludingInactive(std::string_view nameOrPath) const {
  return findIn(nameOrPath, true);
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->tag_ == tag && isFindable(*o, false)) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->parent_ && !o->template_ && !o->pendingDestroy_) out.push_back(o.get());
  return out;
}

// --- Frame -----------------------------------------------------------------------------------

template <class F>
void Engine::forEachStarted(F&& call) {
  // Additions land beyond `n` and removals become null, so the indices hold during the pass.
  // `compact` must not run inside one, as it would shift them.
  const std::size_t n = live_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Behaviour* b = live_[i]) call(*b);
}

void Engine::runFixedSteps() {
  const double step = time_.fixedDeltaTime_;
  time_.fixedAccumulator_ += time_.deltaTime_;
  // With a step of 0.02 and 0.05 due, two steps run and 0.01 carries over to the next frame. The
  // 1e-9 lets a step through that rounding left a hair short.
  for (int n = 0; time_.fixedAccumulator_ + 1e-9 >= step; ++n) {
    // Tested only when another step is due, so a frame that needs exactly the maximum drops
    // nothing.
    if (n == time_.maximumFixedSteps_) {
      dropFixedSteps(step);
      break;
    }
    time_.fixedAccumulator_ -= step;
    time_.fixedTime_ += step;
    time_.inFixedStep_ = true;
    forEachStarted([](Behaviour& b) { b.fixedUpdate(); });
    forEachSystem([&](EngineSystem& s) { s.onFixedStep(*this, time_.fixedDeltaTime_); });
    time_.inFixedStep_ = false;
  }
}

void Engine::dropFixedSteps(double step) {
  // Whole steps are dropped and the fraction is kept: 0.07 due at a step of 0.02 drops 3 and
  // leaves 0.01. The `max` catches a slightly negative rest caused by the tolerance.
  const double dropped = std::floor((time_.fixedAccumulator_ + 1e-9) / step);
  time_.fixedAccumulator_ = std::max(0.0, time_.fixedAccumulator_ - dropped * step);
  droppedSteps_ += static_cast<uint64_t>(dropped);
  // One line a second at most: a time scale held too high drops steps every frame.
  if (time_.unscaledTime_ - droppedStepsLoggedAt_ < 1.0) return;
  droppedStepsLoggedAt_ = time_.unscaledTime_;
  log_.error({"engine: ", std::to_string(droppedSteps_), " fixed steps dropped (more than ",
              std::to_string(time_.maximumFixedSteps_),
              " due in a frame); the simulation runs slower than the time scale"});
  droppedSteps_ = 0;
}

void Engine::runStarts() {
  startScratch_.clear();
  // Behaviours enabled by a `start()` below go into the emptied queue and start next frame.
  startScratch_.swap(startQueue_);
  for (Behaviour* b : startScratch_)
    b->queuedForStart_ = false;
  for (Behaviour* b : startScratch_) {
    // A behaviour destroyed by an earlier start() in this pass has been dropped from the
    // list already only if it was queued; check its state before calling.
    if (b->pendingDestroy_ || b->started_) continue;
    // One disabled since it was queued is passed over; its flag is already cleared, so enabling it
    // again queues it anew.
    if (b->live_) {
      b->started_ = true;
      addLive(*b);
      b->start();
    }
  }
  startScratch_.clear();
}

void Engine::runFrame(float realSeconds) {
  // Unscaled time follows the real duration, while scaled time is clamped first and then scaled.
  // With a maximum of 0.1 and a time scale of 0.5, a 0.4 s frame adds 0.4 unscaled and 0.05
  // scaled.
  float raw = std::max(0.0f, realSeconds);
  float clamped = std::min(raw, time_.maximumDeltaTime_);
  time_.unscaledDeltaTime_ = raw;
  time_.unscaledTime_ += raw;
  time_.deltaTime_ = clamped * time_.timeScale_;
  time_.time_ += time_.deltaTime_;
  ++time_.frameCount_;

  forEachSystem([&](EngineSystem& s) { s.onInput(*this); });
  input_.beginFrame();
  forEachSystem([&](EngineSystem& s) { s.onInputRead(*this); });
  runFixedSteps();
  // Since starts follow the fixed steps, a behaviour gets its first `update` in the frame it
  // starts, but its first `fixedUpdate` in a later one.
  runStarts();
  forEachStarted([](Behaviour& b) { b.update(); });
  scheduler_.run();
  forEachStarted([](Behaviour& b) { b.lateUpdate(); });
  forEachSystem([&](EngineSystem& s) { s.onTweens(*this, time_.deltaTime_); });
  forEachSystem([&](EngineSystem& s) { s.onRender(*this); });
  endOfFrame();
}

void Engine::endOfFrame() {
  if (!destroyQueue_.empty()) {
    std::vector<PendingDestroy> queue;
    // Destroys requested by the callbacks below collect in the emptied queue and wait for the next
    // frame's end, as do entries not yet due.
    queue.swap(destroyQueue_);
    for (auto& d : queue) {
      if (d.due > time_.time_) {
        destroyQueue_.push_back(d);
        continue;
      }
      // The target may be gone already (destroyed with a parent or its scene).
      if (!d.life->alive) continue;
      if (d.isObject) {
        destroyNow(*static_cast<GameObject*>(d.target));
      } else {
        auto* c = static_cast<Component*>(d.target);
        destroyComponentNow(*c);
        c->owner_->release(*c);
      }
    }
  }
  scenes_.advanceAsync();
  scenes_.endOfFrame();
  forEachSystem([&](EngineSystem& s) { s.onEndFrame(*this); });
  // Last, because this frees the destroyed objects, which the steps above may still point to.
  compact();
}

void Engine::compact() {
  if (liveHoles_ > 0) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < live_.size(); ++r) {
      if (!live_[r]) continue;
      // The slot must follow the move, or a later `unregisterBehaviour` would clear another
      // behaviour's entry.
      live_[r]->slot_ = static_cast<int>(w);
      live_[w++] = live_[r];
    }
    live_.resize(w);
    liveHoles_ = 0;
  }
  if (destroyedSinceCompact_) {
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return !o->alive(); }),
                   objects_.end());
    destroyedSinceCompact_ = false;
  }
}

void Engine::notifyAppPaused(bool paused) {
  forEachStarted([paused](Behaviour& b) { b.onAppPaused(paused); });
}

void Engine::dispatchContactBegin(GameObject& self, const Contact& contact) {
  // By index: a handler may add components.
  for (std::size_t i = 0; i < self.behaviours_.size(); ++i)
    if (Behaviour* b = self.behaviours_[i]; b->isActiveAndEnabled()) b->onContactBegin(contact);
}

void Engine::dispatchTrigger(GameObject& self, GameObject& other, TriggerPhase phase) {
  for (std::size_t i = 0; i < self.behaviours_.size(); ++i) {
    Behaviour* b = self.behaviours_[i];
    // Checked per behaviour, since an earlier handler may have disabled or destroyed this one.
    // `started_` isn't consulted, so a report can arrive before `start()`.
    if (!b->isActiveAndEnabled()) continue;
    switch (phase) {
      case TriggerPhase::Enter:
        b->onTriggerEnter(other);
        break;
      case TriggerPhase::Stay:
        b->onTriggerStay(other);
        break;
      case TriggerPhase::Exit:
        b->onTriggerExit(other);
        break;
    }
  }
}

// --- Scenes ----------------------------------------------------------------------------------

void Engine::unloadScene() {
  forEachSystem([&](EngineSystem& s) { s.onSceneUnloading(*this); });
  // Collected first because destroy callbacks may create objects and so reallocate `objects_`.
  // Templates are included here, unlike in `roots()`.
  std::vector<GameObject*> doomed;
  for (auto& o : objects_)
    if (!o->parent_ && o->scene_ != kPersistentScene && o->alive()) doomed.push_back(o.get());
  for (GameObject* o : doomed)
    if (o->alive()) destroyNow(*o);
  // Anything still queued belonged to the old scene or was already handled.
  destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                     [](const PendingDestroy& d) { return !d.life->alive; }),
                      destroyQueue_.end());
  compact();
  renderSettings_ = RenderSettings{};
  // Roots created from here on carry the new number.
  ++currentScene_;
}

void Engine::buildScene(const SceneBuilder& builder) {
  // The batch lets the builder finish first, so the first `onCreated` can already find the rest of
  // the scene.
  batch([&] { builder(*this); });
}

}  // namespace engine
