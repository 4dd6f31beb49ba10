// The game in a real window: a level played through the console in the game binary, checked on
// its screenshots; and the window's mouse reaching the on-screen controls in-process.
#include "platform/window/game_window.h"
#include "app/standard_systems.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "game/content/theme_data.h"
#include "game/ui/palette.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/picture_codec.h"
#include "platform/render/render_system.h"
#include "platform/storage/storage.h"
#include "platform/vehicle/on_screen_controls.h"
#include "platform/vehicle/player_input.h"
#include "platform/window/window.h"
#include "support/game_process.h"
#include "support/temp_dir.h"
#include "support/vehicle_rig.h"

namespace {

using test::displayAvailable;
using test::runGame;

using engine::Bitmap;
using engine::Color;

// Channels run from 0 to 255 as floats, the common scale for palette colours, which are stored as
// 0..1, and for the bytes of a screenshot.
struct Rgb {
  float r, g, b;
};
Rgb rgb(Color c) {
  return {c.r * 255, c.g * 255, c.b * 255};
}
// Here y counts rows from the top, unlike the console's rects. The position must lie inside the
// bitmap; the loops that call this keep to its size.
Rgb at(const Bitmap& b, int x, int y) {
  const uint8_t* p = b.pixel(x, y);
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}
float dist(Rgb a, Rgb b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                   (a.b - b.b) * (a.b - b.b));
}
// Distance from `p` to the colour segment a-b.
float distToSegment(Rgb p, Rgb a, Rgb b) {
  // Projects p onto the line and clamps to its ends. With a = (0,0,0) and b = (100,0,0), p =
  // (50,10,0) gives t = 0.5 and distance 10, while (130,0,0) gives 1.3, clamped to 1, and distance
  // 30. If a equals b, t is 0 and the result is the distance to a.
  Rgb ab{b.r - a.r, b.g - a.g, b.b - a.b}, ap{p.r - a.r, p.g - a.g, p.b - a.b};
  float len = ab.r * ab.r + ab.g * ab.g + ab.b * ab.b;
  float t = len > 0 ? std::clamp((ap.r * ab.r + ap.g * ab.g + ap.b * ab.b) / len, 0.0f, 1.0f) : 0;
  return dist(p, {a.r + ab.r * t, a.g + ab.g * t, a.b + ab.b * t});
}
// The region is half-open, in rows from the top, and clipped to the picture; a negative x1 or y1
// means up to the edge. The predicate runs exactly once for each pixel in the region, which the
// timer's histogram below relies on.
template <class Pred>
int countPixels(const Bitmap& b, Pred pred, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = b.width;
  if (y1 < 0) y1 = b.height;
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(b.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(b.width, x1); ++x)
      n += pred(at(b, x, y)) ? 1 : 0;
  return n;
}

// A picture with content: many colours, and brightness that varies.
void expectNotBlank(const Bitmap& b, const std::string& what) {
  std::map<int, int> colours;
  double sum = 0, sum2 = 0;
  for (int y = 0; y < b.height; y += 2)
    for (int x = 0; x < b.width; x += 2) {
      Rgb c = at(b, x, y);
      // Four bits per channel make the key, so near shades share an entry: (200,100,50) becomes
      // 12, 6, 3 and the key 3171. Slight noise on a flat picture therefore can't pass for many
      // colours.
      colours[(static_cast<int>(c.r) >> 4) << 8 | (static_cast<int>(c.g) >> 4) << 4 |
              (static_cast<int>(c.b) >> 4)]++;
      double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
      sum += l;
      sum2 += l * l;
    }
  // The number of samples taken at every other row and column: 640 x 360 = 230,400 for a 1280x720
  // picture. It is exact for even sizes.
  const double n = (b.width / 2.0) * (b.height / 2.0);
  // The standard deviation of brightness, from the mean of the squares less the square of the
  // mean. Rounding can push that just below zero on a flat picture, so it is held at 0 before the
  // root.
  const double sd = std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
  EXPECT_GE(colours.size(), 40u) << what;
  EXPECT_GT(sd, 12) << what;
}

// The value after "PREFIX: " on the line that starts with PREFIX.
std::string answer(const std::string& out, const std::string& prefix) {
  // The first matching line wins, so a question asked twice in a script yields its first answer.
  // "timescale: 0" gives "0". With no match the returned text names the question, which makes a
  // failed comparison explain itself.
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix + ": ", 0) == 0) return line.substr(prefix.size() + 2);
  return "<no answer to " + prefix + ">";
}

// The whole session is scripted up front and run in the game's own process; afterwards the test
// has just its output and the saved pictures to judge by.
TEST(PlayThroughTest, BriefingDrivingPauseAndLevelCompleteInARealWindow) {
  if (!displayAvailable()) GTEST_SKIP() << "no display";
  test::TempDir dir;
  const std::string d = dir.path().string();
  const std::string timer = "IngameCanvas/PlayAreaUI/TimerPanel";
  {
    // The inner block closes the stream, so the script is fully on disk before the game reads it.
    std::ofstream s(dir / "session.txt");
    s << "wait 0.8\n"
      << "screenshot " << d << "/briefing.png\n"
      << "click OkBtn\n"
      << "key Up 2.5\n"
      << "wait 2.5\n"
      << "screenshot " << d << "/driving.png\n"
      << "rect " << timer << "\n"
      << "text " << timer << "/LevelTimerText\n"
      << "click PauseBtn\n"
      << "wait 1\n"
      << "screenshot " << d << "/paused.png\n"
      << "timescale\n"
      << "click Pause_CloseBtn\n"
      << "wait 0.3\n"
      << "key Space\n"
      << "wait 6.6\n"
      << "screenshot " << d << "/complete.png\n"
      << "active IngameCanvas/LevelComplete\n"
      << "quit\n";
  }
  const std::string out = runGame("--level 1:1 --dev-keys --size 1280x720 --data-dir " + d +
                                  "/data --script " + d + "/session.txt");
  EXPECT_EQ(out.find("error:"), std::string::npos) << out;
  EXPECT_EQ(answer(out, "timescale"), "0") << "the pause page stops the game";
  EXPECT_EQ(answer(out, "active IngameCanvas/LevelComplete"), "true");
  const std::string shown = answer(out, "text " + timer + "/LevelTimerText");
  // Five characters is the length of a clock such as 01:30.
  EXPECT_EQ(shown.size(), 5u) << shown;
  EXPECT_NE(shown, "00:00") << "the countdown runs";

  engine::Log log;
  log.setEcho(false);
  std::map<std::string, Bitmap> shots;
  for (const char* name : {"briefing", "driving", "paused", "complete"}) {
    auto b = engine::loadBitmap(dir / (std::string(name) + ".png"), log);
    ASSERT_TRUE(b) << name;
    EXPECT_EQ(b->width, 1280);
    EXPECT_EQ(b->height, 720);
    expectNotBlank(*b, name);
    // Moved out last, because the checks above still read the bitmap through b.
    shots[name] = std::move(*b);
  }

  // The desert's fog and sky, as its theme data gives them.
  auto themes = content::loadThemes((engine::assetsDir() / "themes.cfg").string());
  ASSERT_TRUE(themes.ok()) << themes.error;
  // The level played is 1:1, and the first theme in the list supplies the colours expected in its
  // picture.
  const content::ThemeLook& desert = themes.value->front();
  const Rgb fog = rgb(desert.theme_SkyColor), top = rgb(desert.skyTop),
            horizon = rgb(desert.skyHorizon);
  const Bitmap& driving = shots["driving"];
  const int total = driving.width * driving.height;
  const int fogged = countPixels(driving, [&](Rgb c) { return dist(c, fog) < 10; });
  EXPECT_GT(fogged, total / 50) << "far ground and the horizon melt into the fog colour";
  // The gradient runs from the top colour to the horizon and on to the fog, so a sky pixel lies
  // near one of those two segments. Anything within 25 of the fog is left out, so pixels counted
  // as fog above can't count again as sky.
  const int sky = countPixels(driving, [&](Rgb c) {
    return dist(c, fog) > 25 &&
           std::min(distToSegment(c, top, horizon), distToSegment(c, horizon, fog)) < 8;
  });
  EXPECT_GT(sky, total / 40) << "the sky gradient of the theme";

  // The countdown's digits: pixels of the timer's rect that are not its panel.
  std::istringstream r(answer(out, "rect " + timer));
  // Starting from zeros matters: if the game gave no rect, the parse fails, w stays 0 and the
  // check below stops the test.
  int x = 0, y = 0, w = 0, h = 0;
  r >> x >> y >> w >> h;
  ASSERT_GT(w, 100);
  // Turns the rect's y, counted up, into a row counted down: y = 600 and h = 80 in a 720-high
  // picture start at row 40.
  const int top0 = driving.height - (y + h);
  // Finds the panel's colour from the picture itself. The predicate is used for its side effect
  // and the count is ignored; the inset of 30 columns and 15 rows keeps the panel's rim out of the
  // tally.
  std::map<int, int> hist;
  countPixels(
      driving,
      [&](Rgb c) {
        // Steps of 8 leave 0 to 31 per channel, which fits two decimal digits each: (40,80,160)
        // becomes 5, 10, 20 and the key 51020.
        hist[static_cast<int>(c.r) / 8 * 10000 + static_cast<int>(c.g) / 8 * 100 +
             static_cast<int>(c.b) / 8]++;
        return true;
      },
      x + 30, top0 + 15, x + w - 30, top0 + h - 15);
  // The panel's face covers more area than any one shade of the digits, so the fullest entry is
  // taken as the background.
  auto panel = std::max_element(hist.begin(), hist.end(),
                                [](auto& a, auto& b) { return a.second < b.second; });
  // Unpacks the key and adds 4 to land mid-step: 51020 gives (44,84,164), at most 4 per channel
  // from the colours that went in.
  const Rgb background{panel->first / 10000 * 8.0f + 4, panel->first / 100 % 100 * 8.0f + 4,
                       panel->first % 100 * 8.0f + 4};
  const int digits = countPixels(
      driving, [&](Rgb c) { return dist(c, background) > 80; }, x, top0, x + w, top0 + h);
  EXPECT_GT(digits, 1000) << "the timer text is drawn";

  // The stars came in.
  const Rgb gold = rgb(palette::kGold);
  EXPECT_GT(countPixels(shots["complete"], [&](Rgb c) { return dist(c, gold) < 30; }), 5000);
}

// One session walks through the menu's pages and back, taking a picture at each stop. The waits
// leave time for a page to come in before its picture, so a longer transition needs a longer wait
// here.
TEST(PlayThroughTest, TheMenuPagesAndTheGarageTruckInARealWindow) {
  if (!displayAvailable()) GTEST_SKIP() << "no display";
  test::TempDir dir;
  const std::string d = dir.path().string();
  const std::string levels = "MenuCanvas/LevelSelectionPage/Panel/Theme1Levels/";
  {
    std::ofstream s(dir / "session.txt");
    // A returning player: no first-launch popups over the menu.
    s << "pref set gamesession 1\n"
      << "wait 1\nscreenshot " << d << "/splash.png\n"
      << "wait 4.6\nscreenshot " << d << "/loadingpage.png\n"
      << "wait 4.5\n"
      // Today's daily bonus comes first.
      << "click MenuCanvas/DailyBonus/DailyBonusPage/Panel/ClaimBtn\nwait 1\n"
      << "screenshot " << d << "/menu.png\n"
      << "click PlayBtn\nwait 1.2\nscreenshot " << d << "/theme.png\n"
      << "click Theme1Btn\nwait 1.5\nscreenshot " << d << "/levels.png\n"
      << "click " << levels << "Level1\nwait 1.5\nscreenshot " << d << "/garage.png\n"
      << "click NextBtn\nwait 0.2\nclick NextBtn\nwait 0.5\nscreenshot " << d << "/garage2.png\n"
      << "click Upgrade_BackBtn\nwait 0.2\nclick LS_BackBtn\nwait 0.2\nclick TS_BackBtn\n"
      << "wait 0.2\nclick SettingsPage\nwait 1.2\nscreenshot " << d << "/settings.png\n"
      << "scene\nquit\n";
  }
  const std::string out =
      // No network: the pages without the menu ad and the cross-promotion panels over them.
      runGame("--size 1280x720 --network off --data-dir " + d + "/data --script " + d +
              "/session.txt");
  EXPECT_EQ(out.find("error:"), std::string::npos) << out;
  EXPECT_EQ(answer(out, "scene"), "MainMenu");

  engine::Log log;
  log.setEcho(false);
  std::map<std::string, Bitmap> shots;
  for (const char* name :
       {"splash", "loadingpage", "menu", "theme", "levels", "garage", "garage2", "settings"}) {
    auto b = engine::loadBitmap(dir / (std::string(name) + ".png"), log);
    ASSERT_TRUE(b) << name;
    EXPECT_EQ(b->width, 1280);
    EXPECT_EQ(b->height, 720);
    // The loading page is let off the variety check; its size and, further down, its gold title
    // are still checked.
    if (std::string(name) != "loadingpage") expectNotBlank(*b, name);
    shots[name] = std::move(*b);
  }
  const Rgb gold = rgb(palette::kTitle);
  auto near = [](Rgb want, float within) {
    // The colour and the distance are captured by value, since the returned predicate outlives
    // this call and its parameters.
    return [want, within](Rgb c) { return dist(c, want) < within; };
  };
  EXPECT_GT(countPixels(shots["menu"], near(gold, 30)), 20000) << "the title";
  EXPECT_GT(countPixels(shots["loadingpage"], near(gold, 30)), 20000) << "the title";
  // The splash's road and grass.
  EXPECT_GT(countPixels(shots["splash"], [](Rgb c) { return c.g > c.r + 30 && c.g > c.b + 40; }),
            100000);
  // One open badge, four locked ones.
  const int open = countPixels(shots["levels"], near(rgb(Color::hex(0xf39a3a)), 40));
  const int locked = countPixels(shots["levels"], near(rgb(Color::hex(0x4a5a6b)), 22));
  EXPECT_GT(open, 8000);
  // Four locked badges against one open should give about four times the pixels; asking for three
  // leaves slack for text and edges. With 9,000 open pixels, more than 27,000 locked ones are
  // needed.
  EXPECT_GT(locked, 3 * open);
  // The 3D truck on the turntable: truck 0 is red-brown, truck 2 deep blue.
  auto red = [](Rgb c) { return c.r > c.g + 60 && c.r > c.b + 70; };
  auto blue = [](Rgb c) { return c.b > c.r + 80 && c.b > c.g + 40 && c.r < 80; };
  // The region, 680 x 330 pixels in the middle, keeps buttons and panels at the edges out of the
  // count. Both colours are checked in both pictures, so a truck that fails to change after the
  // two NextBtn clicks is caught.
  EXPECT_GT(countPixels(shots["garage"], red, 300, 150, 980, 480), 3000);
  EXPECT_LT(countPixels(shots["garage"], blue, 300, 150, 980, 480), 300);
  EXPECT_GT(countPixels(shots["garage2"], blue, 300, 150, 980, 480), 3000);
  EXPECT_LT(countPixels(shots["garage2"], red, 300, 150, 980, 480), 300);
  EXPECT_GT(countPixels(shots["settings"], near(rgb(palette::kPurple), 30)), 8000)
      << "the sound key";
}

// The first launch in a real window: the agreement, the welcome bonus and, on the menu, the
// daily bonus, each checked on its screenshot.
TEST(PlayThroughTest, FirstLaunchAgreementWelcomeBonusAndDailyBonus) {
  if (!displayAvailable()) GTEST_SKIP() << "no display";
  test::TempDir dir;
  const std::string d = dir.path().string();
  // The same string serves the script and the lookup of its answer, so the two must stay
  // identical: answer() matches the command as the game echoes it.
  const std::string agree = "FirstLaunchCanvas/UserAgreement/UserAgreementPopup/AgreeBtn";
  const std::string day1 = "MenuCanvas/DailyBonus/DailyBonusPage/Panel/Day1";
  const std::string day2 = "MenuCanvas/DailyBonus/DailyBonusPage/Panel/Day2";
  {
    std::ofstream s(dir / "session.txt");
    // No gamesession preference is set here, unlike in the menu test, so the first-launch popups
    // do appear. The agree key's rect is asked for before the click, while its popup is still up.
    s << "wait 7.6\n"
      << "screenshot " << d << "/agreement.png\n"
      << "rect " << agree << "\n"
      << "click " << agree << "\n"
      << "wait 0.6\n"
      << "screenshot " << d << "/welcome.png\n"
      << "click ClaimBtn\n"
      << "wait 0.6\n"
      << "click CloseBtn\n"
      << "wait 3.5\n"
      << "scene\n"
      << "screenshot " << d << "/dailybonus.png\n"
      << "rect " << day1 << "\n"
      << "rect " << day2 << "\n"
      << "text " << day1 << "/DayText\n"
      << "quit\n";
  }
  const std::string out =
      runGame("--size 1280x720 --data-dir " + d + "/data --script " + d + "/session.txt");
  EXPECT_EQ(out.find("error:"), std::string::npos) << out;
  EXPECT_EQ(answer(out, "scene"), "MainMenu");
  EXPECT_EQ(answer(out, "text " + day1 + "/DayText"), "DAY 1");

  engine::Log log;
  log.setEcho(false);
  std::map<std::string, Bitmap> shots;
  for (const char* name : {"agreement", "welcome", "dailybonus"}) {
    auto b = engine::loadBitmap(dir / (std::string(name) + ".png"), log);
    ASSERT_TRUE(b) << name;
    EXPECT_EQ(b->width, 1280);
    EXPECT_EQ(b->height, 720);
    shots[name] = std::move(*b);
  }
  // Pixels of a widget's rect (console answer "X Y W H", y up) close to `colour`.
  auto inRect = [&](const Bitmap& b, const std::string& path, Rgb colour, float near) {
    std::istringstream r(answer(out, "rect " + path));
    int x = 0, y = 0, w = 0, h = 0;
    r >> x >> y >> w >> h;
    // An EXPECT, because ASSERT needs a function returning void and this one returns a count.
    // Without an answer w is 0, so this reports the path and the count comes out as 0.
    EXPECT_GT(w, 50) << path;
    const int top = b.height - (y + h);
    return countPixels(
        b, [&](Rgb c) { return dist(c, colour) < near; }, x, top, x + w, top + h);
  };
  const Rgb gold = rgb(palette::kTitle), orange = rgb(palette::kOrange),
            locked = rgb(palette::kSlate);
  // Titles in gold on both popups, the agree key in orange.
  EXPECT_GT(countPixels(shots["agreement"], [&](Rgb c) { return dist(c, gold) < 30; }), 3000);
  EXPECT_GT(inRect(shots["agreement"], agree, orange, 60), 8000) << "the agree key is drawn";
  EXPECT_GT(countPixels(shots["welcome"], [&](Rgb c) { return dist(c, gold) < 30; }), 5000)
      << "the title and the gift's amount";
  // Today's tile is tinted as current, tomorrow's as locked.
  const int current = inRect(shots["dailybonus"], day1, orange, 60);
  EXPECT_GT(current, 8000);
  EXPECT_GT(inRect(shots["dailybonus"], day2, locked, 40), 8000);
  // The second tile may hold some orange, but less than a third of today's: with 9,000 pixels
  // there, it has to stay under 3,000.
  EXPECT_LT(inRect(shots["dailybonus"], day2, orange, 60) * 3, current) << "only its coin";
}

// --- In-process: the window's mouse on the on-screen controls ---------------------------------

// A 640 x 360 window as the game opens one, without vsync, for the in-process tests.
std::unique_ptr<engine::GameWindow> openSmallWindow(engine::Engine& e) {
  engine::GameWindowOptions o = app::gameWindowOptions(e);
  o.width = 640;
  o.height = 360;
  // Without vsync a frame doesn't wait for the display, so the many frames of these tests pass
  // quickly.
  o.vsync = false;
  return engine::GameWindow::open(e, o);
}

TEST(GameWindowTest, TheMouseHoldsThePedalTurnsTheWheelAndClosingQuits) {
  if (!displayAvailable()) GTEST_SKIP() << "no display";
  // Declared before the window, so it is destroyed after the window that was opened on it.
  engine::Engine e;
  e.log().setEcho(false);
  auto window = openSmallWindow(e);
  ASSERT_TRUE(window) << (e.log().lines().empty() ? "" : e.log().lines().back().text);

  using namespace engine;
  GameObject& canvas = e.createObject("Canvas");
  canvas.addComponent<Canvas>().referenceResolution = {640, 360};
  GameObject& pedal = e.createObject("Gas", &canvas);
  auto& rt = pedal.addComponent<RectTransform>();
  rt.anchorMin = rt.anchorMax = {1, 0};
  rt.sizeDelta = {100, 160};
  pedal.transform().setLocalPosition({-80, 100, 0});
  pedal.addComponent<Image>();
  auto& gas = pedal.addComponent<Button>();
  GameObject& wheelObj = e.createObject("Wheel", &canvas);
  wheelObj.addComponent<RectTransform>().sizeDelta = {200, 200};
  wheelObj.addComponent<Image>();
  wheelObj.addComponent<vehicle::SteeringWheel>();
  auto& controls = canvas.addComponent<vehicle::OnScreenControls>();
  controls.gasButton = Ref<Button>(gas);
  vehicle::DrivingControls& dc = vehicle::drivingControls(e);
  window->frame(1.0f / 60);

  // Window coordinates: y down, in screen units (the drawable may be larger on high-DPI).
  const PixelSize px = window->window().drawableSize();
  // Scales drawable pixels to window units. On a display with twice the density, 640 / 1280 = 0.5,
  // so the UI point (1120, 200) in a 720-high drawable becomes (560, 260), with y flipped. The
  // cast avoids an integer division that would give 0.
  const float sx = static_cast<float>(window->window().windowSize().width) / px.width;
  auto mouse = [&](Uint32 type, Vec2 ui) {
    SDL_Event ev{};
    ev.type = type;
    const int wx = static_cast<int>(ui.x * sx), wy = static_cast<int>((px.height - ui.y) * sx);
    if (type == SDL_MOUSEMOTION) {
      ev.motion.x = wx;
      ev.motion.y = wy;
      // Marks the left button as still down, so the motion reads as a drag rather than a hover.
      ev.motion.state = SDL_BUTTON_LMASK;
    } else {
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.x = wx;
      ev.button.y = wy;
    }
    // The event only joins SDL's queue; the frame that follows is what takes it up.
    SDL_PushEvent(&ev);
    window->frame(1.0f / 60);
  };
  // The target comes from the laid-out rect, so the clicks follow the pedal if its size or anchor
  // changes.
  const Rect gasRect = screenRect(pedal, e.screenSize());
  mouse(SDL_MOUSEBUTTONDOWN, gasRect.center());
  // The helper already ran the frame that took the event; one more gives the controls a further
  // update before the flag is read.
  window->frame(1.0f / 60);
  EXPECT_TRUE(dc.gasHeld);
  mouse(SDL_MOUSEBUTTONUP, gasRect.center());
  window->frame(1.0f / 60);
  EXPECT_FALSE(dc.gasHeld);

  // Grab the wheel's top and drag it round to its right: a quarter turn clockwise.
  const Rect wheelRect = screenRect(wheelObj, e.screenSize());
  const Vec2 c = wheelRect.center();
  // 0.4 of the height stays inside the rim, which is at 0.5: 80 out of 100 for a wheel 200 high.
  const float rad = wheelRect.h * 0.4f;
  mouse(SDL_MOUSEBUTTONDOWN, {c.x, c.y + rad});
  // Starting from 90 degrees at the top, each step is 25 degrees or less, far below half a turn,
  // so the direction of the drag is unambiguous. At 70 the pointer sits about 27 right of the
  // centre and 75 above it.
  for (float a : {70.0f, 45.0f, 20.0f, 0.0f})
    mouse(SDL_MOUSEMOTION,
          {c.x + rad * std::cos(a * kDeg2Rad), c.y + rad * std::sin(a * kDeg2Rad)});
  EXPECT_GT(dc.wheelSteer, 0.6f) << "steering right";
  mouse(SDL_MOUSEBUTTONUP, {c.x + rad, c.y});
  for (int i = 0; i < 30; ++i)
    window->frame(1.0f / 60);
  EXPECT_EQ(dc.wheelSteer, 0) << "it lets go";
  // The temporary folder lives until the end of this statement, long enough for the picture to be
  // written; only the success of the write is checked.
  EXPECT_TRUE(window->screenshot(test::TempDir().path() / "frame.png"));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // Closing is expected to reach the engine as a request, so the frame returns and the test can
  // read the flag.
  window->frame(1.0f / 60);
  EXPECT_TRUE(e.quitRequested());
}

// A pad's trigger and stick, as SDL reports them to the window, drive a truck through the
// player's driver: it sets off, turns right, and stops on the other trigger.
TEST(GameWindowTest, AGamepadDrivesATruckThroughTheWindow) {
  if (!displayAvailable()) GTEST_SKIP() << "no display";
  engine::Engine e;
  e.log().setEcho(false);
  e.addSystem<engine::PhysicsSystem>(e);
  auto window = openSmallWindow(e);
  ASSERT_TRUE(window) << (e.log().lines().empty() ? "" : e.log().lines().back().text);
  test_support::addRoad(e, 2000, 40);
  // Starts 0.45 m above its settled height of 0.75 m, so the truck drops onto its springs during
  // the first second run below.
  vehicle::CarController& car = test_support::addTruck(e, {0, 1.2f, 0});
  car.gameObject().addComponent<vehicle::PlayerDriver>();
  auto run = [&](float seconds) {
    // Frames of 0.02 s match the physics rate, 50 to the second: run(1.5f) is 75 frames.
    for (int i = 0; i < static_cast<int>(seconds * 50); ++i)
      window->frame(0.02f);
  };
  auto axis = [&](SDL_GameControllerAxis a, float v) {
    SDL_Event ev{};
    ev.type = SDL_CONTROLLERAXISMOTION;
    ev.caxis.which = 7;
    ev.caxis.axis = static_cast<Uint8>(a);
    // Maps -1..1 to SDL's signed 16-bit range: 0.8 becomes 26213. A value beyond 1 would not fit.
    // Unlike the mouse helper, this runs no frame, so the change takes effect at the next run().
    ev.caxis.value = static_cast<Sint16>(v * 32767);
    SDL_PushEvent(&ev);
  };
  const engine::Transform& t = car.transform();
  // Zero along +Z, the way the road runs, and growing towards +X, so a right turn reads as
  // positive degrees.
  auto heading = [&] { return std::atan2(t.forward().x, t.forward().z) * engine::kRad2Deg; };
  run(1);
  // A copy, taken after settling, because t is a reference and follows the truck as it moves.
  const engine::Vec3 start = t.position();

  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.8f);
  run(3);
  EXPECT_GT(car.speedKmh(), 15);
  EXPECT_GT(engine::distance(t.position(), start), 5);
  EXPECT_NEAR(heading(), 0, 2) << "straight on while the stick rests";

  axis(SDL_CONTROLLER_AXIS_LEFTX, 0.6f);
  run(1.5f);
  EXPECT_GT(heading(), 8) << "the stick steers right";

  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  // Read before the brake gets a frame. The stick, throttle and brake events are all queued by the
  // time run(1) starts, so the whole second is braking: from 40 km/h it must end below 24.
  const float before = car.speedKmh();
  axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);
  run(1);
  EXPECT_LT(car.speedKmh(), before * 0.6f) << "the left trigger brakes";
}

}  // namespace
