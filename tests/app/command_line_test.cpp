/*
 * Runs argument lists through CommandLine::parse and checks that good ad settings arrive as
 * numbers and bad ones are refused with a message.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The test-ad settings: fill rate 0 to 1, load time and video length 0 to an hour.
TEST(CommandLineTest, TestAdSettingsAreCheckedNumbers) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    float fill, delay, video;
  };
  // The empty list pins the defaults 1, 1 and 5, and the third case shows that setting one option
  // leaves the others alone. The refused cases cover values out of range, text, "nan" and a
  // missing value; their numbers are never compared.
  const Case cases[] = {
      {{}, true, 1, 1, 5},
      {{"--ad-fill", "0", "--ad-delay", "30", "--ad-video", "2.5"}, true, 0, 30, 2.5f},
      {{"--ad-fill", "0.25"}, true, 0.25f, 1, 5},
      {{"--ad-fill", "1.5"}, false, 0, 0, 0},
      {{"--ad-fill", "-0.1"}, false, 0, 0, 0},
      {{"--ad-delay", "soon"}, false, 0, 0, 0},
      {{"--ad-video", "nan"}, false, 0, 0, 0},
      {{"--ad-delay", "4000"}, false, 0, 0, 0},
      {{"--ad-video"}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto cl = app::CommandLine::parse(c.args, error);
    const std::string what = c.args.empty() ? "(none)" : c.args.front() + " " + c.args.back();
    ASSERT_EQ(cl.has_value(), c.ok) << what << ": " << error;
    if (!cl) {
      EXPECT_FALSE(error.empty()) << what;
      continue;
    }
    EXPECT_FLOAT_EQ(cl->adFill, c.fill) << what;
    EXPECT_FLOAT_EQ(cl->adDelay, c.delay) << what;
    EXPECT_FLOAT_EQ(cl->adVideo, c.video) << what;
  }
}

}  // namespace
