// The engine: owns the loaded objects, runs the frame, and hands out the services that
// behaviours use (time, input, log, random numbers, scenes, render settings, preferences).
//
// Frame order (runFrame); nothing may depend on any other order:
//   1. input          systems' onInput, then Input::beginFrame turns reports into edges, then
//                     systems' onInputRead (the frame's input as behaviours will see it)
//   2. fixed steps    while a 0.02 s step of scaled time is due (at most
//                     Time::maximumFixedSteps; the rest are dropped): fixedUpdate of started
//                     behaviours, then systems' onFixedStep (physics step, contact reports)
//   3. start          start() of behaviours enabled since the last start pass
//   4. update         update() of started behaviours
//   5. delayed        the scheduler (scheduler.h): due delayed calls by due time (never in the
//                     frame that scheduled them), then routines whose wait is over
//   6. late update    lateUpdate() of started behaviours
//   7. tweens         systems' onTweens (scaled frame time)
//   8. render         systems' onRender
//   9. end of frame   deferred destroys, then a pending scene load; systems' onEndFrame
// Every pass walks a snapshot: what is created during a pass joins the next frame, what is
// destroyed or disabled during a pass is skipped.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/render_settings.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"

namespace engine {

class PreferenceStore;

struct AppInfo {
  std::string productName = "Cargo Haul";
  std::string identifier = "com.tarvelgames.cargohaul";
  std::string version = "0.1.0";
  // The app store's details page; the game's own page adds "?id=" and the identifier.
  std::string storeDetailsPage = "https://play.google.com/store/apps/details";
};

// A subsystem that takes part in the frame (physics, tweens, audio, rendering).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void onInput(Engine&) {}
  // Once the frame's input is read, before the fixed steps: what depends on it reaches the
  // first step of the frame.
  virtual void onInputRead(Engine&) {}
  virtual void onFixedStep(Engine&, float dt) {}
  virtual void onTweens(Engine&, float dt) {}
  virtual void onRender(Engine&) {}
  virtual void onEndFrame(Engine&) {}
  // Before the objects of a replaced scene are destroyed.
  virtual void onSceneUnloading(Engine&) {}
};

class Engine {
 public:
  struct Options {
    uint64_t seed = 1;
    std::filesystem::path dataDir;
    AppInfo app;
  };
  Engine();
  explicit Engine(Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- Objects -----------------------------------------------------------------------------
  // A new active object in the current scene (or under `parent`).
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // An original for copies: never live, found by no search, gone with its scene.
  GameObject& createTemplate(std::string name);
  // Copies the whole subtree with its components; handles into the subtree follow the copy.
  // The copy keeps the original's local values under `parent` (or as a root).
  GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation);
  // Deferred to the end of the frame (or `delaySeconds` of scaled time later).
  void destroy(GameObject& object, float delaySeconds = 0);
  void destroy(Component& component);
  // Keeps the object's root alive across scene loads.
  void dontDestroyOnLoad(GameObject& object);

  // Objects created inside `build` get their lifecycle calls only once it returns, so a
  // builder can set fields after addComponent before onCreated runs.
  template <class F>
  void batch(F&& build) {
    ++batchDepth_;
    build();
    if (--batchDepth_ == 0) flushBatch();
  }

  // --- Finding -----------------------------------------------------------------------------
  // An active object by name, or by path "Root/Child" from a root; null when none.
  GameObject* find(std::string_view nameOrPath) const;
  // The same, inactive objects included.
  GameObject* findIncludingInactive(std::string_view nameOrPath) const;
  GameObject* findWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_)
      if (isFindable(*o, includeInactive))
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (isFindable(*o, includeInactive)) o->getComponents(out);
    return out;
  }
  // Live root objects in creation order.
  std::vector<GameObject*> roots() const;
  // The same without building a list (for per-frame walks).
  template <class F>
  void forEachRoot(F&& visit) const {
    for (auto& o : objects_)
      if (!o->parent_ && !o->template_ && !o->pendingDestroy_) visit(*o);
  }
  std::size_t objectCount() const { return objects_.size(); }
  // Moves whenever objects or components come or go, change parent, or become active, inactive,
  // enabled or disabled. Systems that keep lists of what the scene holds rescan when it moves.
  uint64_t sceneVersion() const { return sceneVersion_; }

  // --- Services ----------------------------------------------------------------------------
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  SceneManager& scenes() { return scenes_; }
  RenderSettings& renderSettings() { return renderSettings_; }
  const AppInfo& app() const { return options_.app; }
  const std::filesystem::path& dataDir() const { return options_.dataDir; }
  // The preference store (owned by whoever runs the engine); null until one is set.
  PreferenceStore* prefs() const { return prefs_; }
  void setPrefs(PreferenceStore* prefs) { prefs_ = prefs; }
  // The drawable size in pixels; the window backend keeps it current (headless: 1280 x 720).
  Vec2 screenSize() const { return screenSize_; }
  void setScreenSize(Vec2 size) { screenSize_ = size; }
  // Whether this engine's frames are drawn (a render system has drawn one): what only shows on
  // screen, such as spinning wheel meshes, is skipped in headless runs.
  bool drawsFrames() const { return drawsFrames_; }
  void noteFrameDrawn() { drawsFrames_ = true; }
  // The global listener volume, 0 to 1.
  float listenerVolume() const { return listenerVolume_; }
  void setListenerVolume(float v) { listenerVolume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }

  template <class S, class... Args>
  S& addSystem(Args&&... args) {
    auto s = std::make_unique<S>(std::forward<Args>(args)...);
    S& ref = *s;
    systems_.push_back(std::move(s));
    return ref;
  }
  template <class S>
  S* system() const {
    for (auto& s : systems_)
      if (auto* t = castTo<S>(s.get())) return t;
    return nullptr;
  }

  // --- Running -----------------------------------------------------------------------------
  // One frame of `realSeconds` of wall time (clamped to the maximum frame time).
  void runFrame(float realSeconds);
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Tells every live behaviour that the app was paused or resumed.
  void notifyAppPaused(bool paused);

  // Physics reports, dispatched to the behaviours on `self`.
  void dispatchContactBegin(GameObject& self, const Contact& contact);
  enum class TriggerPhase { Enter, Stay, Exit };
  void dispatchTrigger(GameObject& self, GameObject& other, TriggerPhase phase);

  SceneHandle currentScene() const { return currentScene_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Behaviour;
  friend class SceneManager;

  struct PendingDestroy {
    Object* target;  // GameObject or Component
    std::shared_ptr<LifeToken> life;
    bool isObject;
    double due;
  };

  static bool isFindable(const GameObject& o, bool includeInactive) {
    return !o.template_ && !o.pendingDestroy_ && (includeInactive || o.activeInHierarchy());
  }

  // Lifecycle plumbing used by GameObject/Component.
  void componentAttached(Component& c);
  void activateSubtree(GameObject& o);
  void deactivateSubtree(GameObject& o);
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void flushBatch();
  void registerBehaviour(Behaviour& b);
  void addLive(Behaviour& b);
  void unregisterBehaviour(Behaviour& b);
  void markPendingDestroy(Component& c);
  void destroyNow(GameObject& o);
  void destroyComponentNow(Component& c);
  void forgetBehaviour(Behaviour& b);
  GameObject* findIn(std::string_view nameOrPath, bool includeInactive) const;

  // Frame passes.
  void runFixedSteps();
  void dropFixedSteps(double step);
  void runStarts();
  template <class F>
  void forEachStarted(F&& call);
  void endOfFrame();
  void compact();

  // Scene loading (called by SceneManager).
  void unloadScene();
  void buildScene(const SceneBuilder& builder);

  Options options_;
  Time time_;
  Input input_;
  Log log_;
  // Delayed calls and routines; the behaviours reach it through their invoke and routine calls.
  Scheduler scheduler_{time_, log_};
  uint64_t droppedSteps_ = 0;           // since the last line about them
  double droppedStepsLoggedAt_ = -1e9;  // unscaled time of that line
  Random random_;
  RenderSettings renderSettings_;
  SceneManager scenes_{*this};
  PreferenceStore* prefs_ = nullptr;
  float listenerVolume_ = 1;
  bool drawsFrames_ = false;
  Vec2 screenSize_{1280, 720};
  bool quitRequested_ = false;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> live_;  // enabled behaviours on active objects; null = removed
  std::size_t liveHoles_ = 0;
  std::vector<Behaviour*> startQueue_;
  std::vector<Behaviour*> startScratch_;
  std::vector<PendingDestroy> destroyQueue_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  // Each system in the order added. One added during a pass (created on first use by a
  // behaviour the pass wakes) takes part from the end of that pass on.
  template <class F>
  void forEachSystem(F f) {
    for (std::size_t i = 0; i < systems_.size(); ++i)
      f(*systems_[i]);
  }
  int batchDepth_ = 0;
  std::vector<GameObject*> batchObjects_;
  SceneHandle currentScene_ = 1;
  bool destroyedSinceCompact_ = false;
  uint64_t sceneVersion_ = 0;
};

}  // namespace engine
