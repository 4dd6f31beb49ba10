// The game's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
  bool headless = false;
  bool help = false;
  bool listNotifications = false;  // --notifications: print the pending reminders and exit
  std::string script;              // file, or "-" for standard input; empty: none
  std::string dataDir;             // empty: the default storage folder
  uint64_t seed = 1;
  bool seedGiven = false;
  // --level THEME:LEVEL starts the driving scene on that selection.
  int levelTheme = 0;
  int levelNumber = 0;
  bool autopilot = false;
  // --autopilot keys: the keyboard driver instead of the analog autopilot: it decides
  // `driverRate` times a second on what was true `driverReaction` seconds before, and each
  // tap's length varies by up to `driverNoise` of itself (seeded by --seed).
  bool keyDriver = false;
  float driverRate = 8;
  float driverReaction = 0.2f;
  float driverNoise = 0.2f;
  bool driverTuned = false;  // a --driver-* option was given
  bool devKeys = false;      // --dev-keys: the tester's shortcut keys (Space completes the level)
  std::string network = "auto";  // on | off | auto
  std::string configUrl;
  // The desktop test-ad service: the share of loads that fill, load time, video length.
  float adFill = 1;
  float adDelay = 1;
  float adVideo = 5;
  bool fullscreen = false;
  int width = 1280, height = 720;

  // Parses argv; on a bad argument returns nullopt and sets `error`.
  static std::optional<CommandLine> parse(const std::vector<std::string>& args, std::string& error);
  static const char* usage();
};

}  // namespace app
