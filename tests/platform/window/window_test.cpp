#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/log.h"

namespace engine {
namespace {

// Sets an environment variable for the scope of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Window, AnInvisibleVideoDriverCountsAsNoDisplay) {
  // What SDL falls back to on a machine without a display.
  ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
  Log log;
  log.setEcho(false);
  EXPECT_EQ(Window::create({}, log), nullptr);
  EXPECT_TRUE(log.contains("window: no display available"));
}

}  // namespace
}  // namespace engine
