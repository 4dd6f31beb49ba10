/*
 * Checks which data directory is chosen for given environment variables, and how directories are
 * created inside a temporary folder.
 */
#include "platform/storage/storage.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace {

// Sets or clears an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // Copied at once, since setenv may invalidate the pointer that getenv returned.
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Storage, DefaultDataDirFollowsXdgThenHome) {
  struct Case {
    const char *xdg, *home, *expected;
  };
  // A relative or empty XDG_DATA_HOME counts as unset. Without HOME too, the result is relative to
  // the working directory.
  const Case cases[] = {
      {"/data/xdg", "/home/p", "/data/xdg/cargohaul"},
      {"relative/xdg", "/home/p", "/home/p/.local/share/cargohaul"},
      {"", "/home/p", "/home/p/.local/share/cargohaul"},
      {nullptr, "/home/p", "/home/p/.local/share/cargohaul"},
      {nullptr, nullptr, "cargohaul"},
  };
  for (const Case& c : cases) {
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(engine::defaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(Storage, EnsureDirCreatesParentsAndReportsAFileInTheWay) {
  test::TempDir dir;
  engine::Log log;
  log.setEcho(false);
  EXPECT_TRUE(engine::ensureDir(dir / "a" / "b", log));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b"));
  // A folder that already exists counts as success.
  EXPECT_TRUE(engine::ensureDir(dir / "a" / "b", log));
  EXPECT_TRUE(log.lines().empty());

  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(engine::ensureDir(dir / "file", log));
  EXPECT_FALSE(engine::ensureDir(dir / "file" / "below", log));
  // One line per failure: first the path itself is a file, then a file stands among its parents.
  EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
