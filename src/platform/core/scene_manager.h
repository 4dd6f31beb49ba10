// The build list of scenes and scene loading.
//
// Scenes are built by code: each entry of the build list has a name and a builder that creates
// the scene's objects. Loading replaces the current scene at the end of the frame; objects
// marked persistent live on. An asynchronous load reports progress over a few frames first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

using SceneBuilder = std::function<void(Engine&)>;

class AsyncLoad {
 public:
  // 0 to 0.9 while loading, 1 once the new scene is in place.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  int framesLeft_ = 0;
  int index_ = -1;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}

  // Appends to the build list; the position is the order of calls.
  void add(std::string name, SceneBuilder builder);
  int count() const { return static_cast<int>(scenes_.size()); }
  int indexOf(std::string_view name) const;
  const std::string& nameAt(int index) const;

  // Replaces the current scene at the end of this frame. An unknown scene is reported in the
  // log and nothing happens.
  void load(std::string_view name);
  void load(int buildIndex);
  std::shared_ptr<AsyncLoad> loadAsync(std::string_view name);
  // Builds the scene at once, before the first frame (start-up only).
  void loadFirst(int buildIndex);

  const std::string& activeName() const { return activeName_; }
  int activeIndex() const { return activeIndex_; }
  bool loadPending() const { return pending_ >= 0; }

  // Engine hooks.
  void endOfFrame();
  void advanceAsync();

 private:
  struct Entry {
    std::string name;
    SceneBuilder builder;
  };
  void request(int index);
  void replaceWith(int index);

  Engine& engine_;
  std::vector<Entry> scenes_;
  std::string activeName_;
  int activeIndex_ = -1;
  int pending_ = -1;
  std::vector<std::shared_ptr<AsyncLoad>> async_;
};

}  // namespace engine
