/*
 * Opens a store, lends it as a raw pointer to the engine and to StaticVariables, and unbinds the
 * latter before the store is destroyed.
 */
#include "support/bound_prefs.h"

#include "game/progress/static_variables.h"
#include "platform/core/engine.h"
#include "platform/storage/prefs.h"

namespace test {

BoundPrefs::BoundPrefs(engine::Engine& engine)
    : store_(engine::PreferenceStore::open(dir_ / engine::kPrefsFileName, engine.log())) {
  engine.setPrefs(store_.get());
  StaticVariables::bindStore(store_.get());
}

BoundPrefs::~BoundPrefs() {
  StaticVariables::bindStore(nullptr);
}

}  // namespace test
