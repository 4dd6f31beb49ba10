/*
 * Switches between scenes that are built by code. The load calls and a finished loadAsync swap
 * nothing themselves: they leave an index in pending_, which endOfFrame hands to replaceWith,
 * while loadFirst goes there directly. advanceAsync counts down the operations in async_ and files
 * their request when the count runs out. A later request overwrites one still pending, so one
 * endOfFrame makes at most one switch.
 */
#include "platform/core/scene_manager.h"

#include "platform/core/engine.h"

namespace engine {

namespace {
// How many frames an asynchronous load reports progress before the scene switches.
constexpr int kAsyncFrames = 5;
// nameAt returns a reference, so an index out of range needs a string that outlives the call.
const std::string kNoScene;
}  // namespace

void SceneManager::add(std::string name, SceneBuilder builder) {
  scenes_.push_back({std::move(name), std::move(builder)});
}

// Linear search: with duplicate names the first one added wins, and -1 means not found.
int SceneManager::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return -1;
}

const std::string& SceneManager::nameAt(int index) const {
  return index >= 0 && index < count() ? scenes_[static_cast<std::size_t>(index)].name : kNoScene;
}

void SceneManager::load(std::string_view name) {
  int i = indexOf(name);
  if (i < 0) {
    engine_.log().error("Scene '" + std::string(name) +
                        "' couldn't be loaded because it has not been added to the build list");
    return;
  }
  request(i);
}

void SceneManager::load(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= count()) {
    engine_.log().error("Cannot load scene: invalid build index " + std::to_string(buildIndex));
    return;
  }
  request(buildIndex);
}

std::shared_ptr<AsyncLoad> SceneManager::loadAsync(std::string_view name) {
  auto op = std::make_shared<AsyncLoad>();
  int i = indexOf(name);
  if (i < 0) {
    engine_.log().error("Scene '" + std::string(name) +
                        "' couldn't be loaded because it has not been added to the build list");
    return op;  // never completes, as a failed load would not
  }
  op->index_ = i;
  op->framesLeft_ = kAsyncFrames;
  async_.push_back(op);
  return op;
}

void SceneManager::loadFirst(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= count()) {
    engine_.log().error("Cannot load scene: invalid build index " + std::to_string(buildIndex));
    return;
  }
  replaceWith(buildIndex);
}

void SceneManager::request(int index) {
  pending_ = index;
}

void SceneManager::advanceAsync() {
  for (auto& op : async_) {
    if (op->framesLeft_ <= 0) continue;
    --op->framesLeft_;
    // Over five frames this gives 0.18, 0.36, 0.54, 0.72 and 0.9; the step to 1 is left to
    // replaceWith.
    op->progress_ = 0.9f * static_cast<float>(kAsyncFrames - op->framesLeft_) / kAsyncFrames;
    if (op->framesLeft_ == 0) request(op->index_);
  }
}

void SceneManager::endOfFrame() {
  if (pending_ < 0) return;
  int index = pending_;
  // Cleared before the switch, so a load called from the scene's builder stays pending for the
  // next end of frame.
  pending_ = -1;
  replaceWith(index);
}

void SceneManager::replaceWith(int index) {
  // The load that brought this scene in is done once the scene is in place.
  std::vector<std::shared_ptr<AsyncLoad>> finished;
  for (auto it = async_.begin(); it != async_.end();) {
    if ((*it)->framesLeft_ == 0 && (*it)->index_ == index) {
      finished.push_back(*it);
      it = async_.erase(it);
    } else {
      ++it;
    }
  }
  engine_.unloadScene();
  // Set before the builder runs, so code in it that asks for the active scene gets the new one.
  activeIndex_ = index;
  activeName_ = scenes_[static_cast<std::size_t>(index)].name;
  engine_.buildScene(scenes_[static_cast<std::size_t>(index)].builder);
  for (auto& op : finished) {
    op->progress_ = 1;
    op->done_ = true;
  }
}

}  // namespace engine
