/*
 * Checks which argument lists the command line parser accepts and what values it then yields. Both
 * tests walk a table: an accepted row compares the parsed fields, including defaults for omitted
 * options, while a refused row must yield no value and a non-empty error text.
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
  // Omitted options are expected to read 1, 1 and 5. The refused rows cover values on either side
  // of the range, text, a missing value and "nan", which needs its own row because NaN compares
  // false against both limits.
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
    // front() and back() need a non-empty list, hence the separate label for no arguments.
    const std::string what = c.args.empty() ? "(none)" : c.args.front() + " " + c.args.back();
    // Stops the whole test on a mismatch, so below here a missing result means an expected
    // refusal.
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

// The drivers: plain --autopilot is the analog one, "--autopilot keys" the keyboard driver with
// its limits; Space completes a level only with --dev-keys.
TEST(CommandLineTest, DriversAndTheTestersKeys) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    // Read only where the line is accepted.
    bool keys = false, devKeys = false;
    // These defaults let refused rows stop after the false.
    float rate = 0, reaction = 0, noise = 0;
  };
  const std::vector<std::string> level = {"--level", "1:2"};
  // Works on its own copy and puts the level first: "--dev-keys" becomes "--level 1:2 --dev-keys".
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), level.begin(), level.end());
    return more;
  };
  // The numbers run rate, reaction, noise, unlike the order of the options in the third row. That
  // row expects 12, 0.3 and 0.4, all different from the defaults 8, 0.2 and 0.2, so an ignored
  // option would show.
  const Case cases[] = {
      {with({"--autopilot"}), true, false, false, 8, 0.2f, 0.2f},
      {with({"--autopilot", "keys"}), true, true, false, 8, 0.2f, 0.2f},
      {with({"--autopilot", "keys", "--driver-reaction", "0.3", "--driver-noise", "0.4",
             "--driver-rate", "12"}),
       true, true, false, 12, 0.3f, 0.4f},
      {with({"--dev-keys"}), true, false, true, 8, 0.2f, 0.2f},
      {{"--autopilot", "keys"}, false},                              // no level
      {with({"--autopilot", "--driver-rate", "8"}), false},          // not the keyboard driver
      {with({"--autopilot", "keys", "--driver-rate", "0"}), false},  // out of range
      {with({"--autopilot", "keys", "--driver-noise", "1.5"}), false},
      {with({"--autopilot", "keys", "--driver-reaction", "soon"}), false},
      {with({"--autopilot", "keys", "--driver-reaction"}), false},
  };
  for (const Case& c : cases) {
    // Joins the whole line for the failure message, since most rows begin with the same level
    // arguments.
    std::string what;
    for (const std::string& a : c.args)
      what += a + " ";
    std::string error;
    const auto cl = app::CommandLine::parse(c.args, error);
    ASSERT_EQ(cl.has_value(), c.ok) << what << ": " << error;
    if (!cl) {
      EXPECT_FALSE(error.empty()) << what;
      continue;
    }
    EXPECT_EQ(cl->keyDriver, c.keys) << what;
    EXPECT_EQ(cl->devKeys, c.devKeys) << what;
    EXPECT_FLOAT_EQ(cl->driverRate, c.rate) << what;
    EXPECT_FLOAT_EQ(cl->driverReaction, c.reaction) << what;
    EXPECT_FLOAT_EQ(cl->driverNoise, c.noise) << what;
  }
}

}  // namespace
