// A preference store in a temp folder, set on the engine and bound to StaticVariables while it
// lives: what every scene rig plays on.
#pragma once

#include <memory>

#include "support/temp_dir.h"

namespace engine {
class Engine;
class PreferenceStore;
}  // namespace engine

namespace test {

class BoundPrefs {
 public:
  explicit BoundPrefs(engine::Engine& engine);
  ~BoundPrefs();
  BoundPrefs(const BoundPrefs&) = delete;
  BoundPrefs& operator=(const BoundPrefs&) = delete;

  engine::PreferenceStore& operator*() const { return *store_; }

 private:
  TempDir dir_;
  std::unique_ptr<engine::PreferenceStore> store_;
};

}  // namespace test
