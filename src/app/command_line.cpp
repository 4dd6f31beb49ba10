/*
 * Turns the argument list into a CommandLine in one pass from left to right, starting from the
 * defaults in the struct. Each value is converted and range-checked where it is read, and the
 * first bad one ends the parse with a message in `error`. Rules that tie options together are
 * checked after the loop, so the order of options on the line does not matter to them. A repeated
 * option that takes a value overwrites the earlier one.
 */
#include "app/command_line.h"

#include "platform/core/parse.h"

namespace app {

namespace {
// A failed conversion may leave anything in `v`: the callers then return nullopt, which drops the
// half-filled result.
template <class T>
bool toNumber(const std::string& s, T& v) {
  return engine::parseNumber(s, v) == engine::Parsed::Ok;
}
}  // namespace

// The defaults quoted in the text are typed by hand from the member initialisers in the header, so
// a changed default has to be changed in both places.
const char* CommandLine::usage() {
  return "usage: cargohaul [options]\n"
         "  --headless           no window or audio; fixed 1/60 s frames as fast as possible\n"
         "  --script FILE|-      run automation console commands from FILE or stdin\n"
         "  --data-dir DIR       where progress and caches live (default\n"
         "                       $XDG_DATA_HOME/cargohaul)\n"
         "  --seed N             seed of the random numbers (default 1)\n"
         "  --level THEME:LEVEL  start the driving scene on that level (e.g. 2:3)\n"
         "  --autopilot [keys]   the AI drives the player's truck (prints one result line);\n"
         "                       with keys, a driver at the keyboard's arrow keys and Space\n"
         "  --driver-rate HZ     the keyboard driver's decisions a second (default 8)\n"
         "  --driver-reaction SECONDS  how old what it decides on is (default 0.2)\n"
         "  --driver-noise FRACTION    how much each tap's length varies (default 0.2)\n"
         "  --dev-keys           tester's keys: Space completes the level while driving\n"
         "  --network on|off|auto  network reachability the game sees (default auto)\n"
         "  --config-url URL     address of the remote configuration document\n"
         "  --fullscreen         start in fullscreen (F11 toggles)\n"
         "  --size WxH           window size (default 1280x720)\n"
         "  --ad-fill RATE       share of test-ad loads that fill, 0 to 1 (default 1)\n"
         "  --ad-delay SECONDS   time a test ad takes to load (default 1)\n"
         "  --ad-video SECONDS   length of a test rewarded video (default 5)\n"
         "  --notifications      list the pending reminders (in the data folder) and exit\n"
         "  --help               this text\n";
}

// `error` is written only on failure. --help does not cut the parse short, so a bad argument
// beside it still gives the error.
std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args,
                                              std::string& error) {
  CommandLine c;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps `i` onto the value, and the loop's own ++i then moves past it. The next argument is
    // taken as it stands, even with a leading dash, which is how "--script -" works.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      c.headless = true;
    } else if (a == "--help" || a == "-h") {
      c.help = true;
    } else if (a == "--notifications") {
      c.listNotifications = true;
    } else if (a == "--autopilot") {
      c.autopilot = true;
      // The word is optional, so it is looked at before it is consumed; anything else stays for
      // the next round as an option of its own.
      if (i + 1 < args.size() && args[i + 1] == "keys") {
        c.keyDriver = true;
        ++i;
      }
    } else if (a == "--dev-keys") {
      c.devKeys = true;
    } else if (a == "--driver-rate" || a == "--driver-reaction" || a == "--driver-noise") {
      if (!value(v)) return std::nullopt;
      struct Range {
        float lo, hi;
        const char* text;
      };
      // `text` repeats lo and hi for the message, so the three change together.
      const Range r = a == "--driver-rate"       ? Range{0.5f, 60, "0.5 to 60"}
                      : a == "--driver-reaction" ? Range{0, 2, "0 to 2"}
                                                 : Range{0, 1, "0 to 1"};
      float f = 0;
      // Written as "not inside" because comparisons with NaN are false: a NaN would be refused
      // too.
      if (!toNumber(v, f) || !(f >= r.lo && f <= r.hi)) {
        error = a + " needs a number from " + r.text + ", not '" + v + "'";
        return std::nullopt;
      }
      (a == "--driver-rate"       ? c.driverRate
       : a == "--driver-reaction" ? c.driverReaction
                                  : c.driverNoise) = f;
      // The values alone cannot show this, since 8 may be typed or the default.
      c.driverTuned = true;
    } else if (a == "--fullscreen") {
      c.fullscreen = true;
    } else if (a == "--script") {
      if (!value(c.script)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(c.dataDir)) return std::nullopt;
      // Empty means the default folder to the rest of the program, so an empty argument is refused
      // instead of quietly choosing that folder.
      if (c.dataDir.empty()) {
        error = "--data-dir needs a folder";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!toNumber(v, c.seed)) {
        error = "--seed needs a whole number, not '" + v + "'";
        return std::nullopt;
      }
      c.seedGiven = true;
    } else if (a == "--level") {
      if (!value(v)) return std::nullopt;
      auto colon = v.find(':');
      // "2:3" has its colon at 1 and splits into "2" and "3". The npos test must come first, as
      // npos + 1 wraps to 0. Theme 0 is refused, which keeps 0 free to mean that no level was
      // given.
      if (colon == std::string::npos || !toNumber(v.substr(0, colon), c.levelTheme) ||
          !toNumber(v.substr(colon + 1), c.levelNumber) || c.levelTheme < 1 || c.levelTheme > 4 ||
          c.levelNumber < 1 || c.levelNumber > 5) {
        error = "--level needs THEME:LEVEL with theme 1-4 and level 1-5, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--network") {
      if (!value(c.network)) return std::nullopt;
      if (c.network != "on" && c.network != "off" && c.network != "auto") {
        error = "--network takes on, off or auto, not '" + c.network + "'";
        return std::nullopt;
      }
    } else if (a == "--ad-fill" || a == "--ad-delay" || a == "--ad-video") {
      if (!value(v)) return std::nullopt;
      float f = 0;
      const float most = a == "--ad-fill" ? 1.0f : 3600.0f;
      if (!toNumber(v, f) || !(f >= 0 && f <= most)) {
        error = a + " needs a number from 0 to " + (a == "--ad-fill" ? "1" : "3600") + ", not '" +
                v + "'";
        return std::nullopt;
      }
      (a == "--ad-fill" ? c.adFill : a == "--ad-delay" ? c.adDelay : c.adVideo) = f;
    } else if (a == "--config-url") {
      if (!value(c.configUrl)) return std::nullopt;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      auto x = v.find('x');
      // "1280x720" splits at index 4 into 1280 and 720; both halves must convert before the limits
      // are compared.
      if (x == std::string::npos || !toNumber(v.substr(0, x), c.width) ||
          !toNumber(v.substr(x + 1), c.height) || c.width < 320 || c.height < 240 ||
          c.width > 16384 || c.height > 16384) {
        error = "--size needs WIDTHxHEIGHT (at least 320x240), not '" + v + "'";
        return std::nullopt;
      }
    } else {
      // Bare words end here as well, such as a "keys" that does not directly follow --autopilot.
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  if (c.autopilot && c.levelTheme == 0) {
    error = "--autopilot needs --level THEME:LEVEL";
    return std::nullopt;
  }
  if (c.driverTuned && !c.keyDriver) {
    error = "--driver-rate, --driver-reaction and --driver-noise need --autopilot keys";
    return std::nullopt;
  }
  return c;
}

}  // namespace app
