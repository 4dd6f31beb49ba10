// Helper for the preference store's crash test: opens the store given on the command line and sets
// "counter" to ever larger values, reporting each value on stdout once its set has returned. It
// runs until it is killed.
#include <cstdio>

#include "platform/storage/prefs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prefs_crash_child STORE_FILE\n");
    return 2;
  }
  engine::Log log;
  auto store = engine::PreferenceStore::open(argv[1], log);
  for (int i = store->getInt("counter") + 1;; ++i) {
    store->setInt("counter", i);
    std::printf("%d\n", i);
    std::fflush(stdout);
  }
}
