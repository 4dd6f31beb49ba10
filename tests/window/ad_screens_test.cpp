// The ad and prompt screens in a real window: the flows of the ad tests played through the
// console on the real scenes with the desktop test-ad service, checked on their screenshots.
// With CH_SCREENSHOT_DIR set, the pictures are also kept there (docs/screenshots).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/standard_systems.h"
#include "game/level/ingame_ui_handler.h"
#include "game/remote_ads/xml_reader.h"
#include "game/ui/palette.h"
#include "platform/ads/desktop_ad_service.h"
#include "platform/console/console.h"
#include "platform/render/picture_codec.h"
#include "platform/share/share_sheet.h"
#include "platform/url/url_opener.h"
#include "platform/window/game_window.h"
#include "platform/window/window.h"
#include "support/game_process.h"
#include "support/ingame_rig.h"
#include "support/temp_dir.h"

namespace {

using test::displayAvailable;

using engine::Bitmap;
using engine::Color;
using Reach = GameConfigs::NetworkReachability;

// Share of pixels in the rect (screen pixels, y up as `rect` answers) within `tolerance` of
// `color`.
float share(const Bitmap& b, engine::Rect r, Color color, float tolerance = 24) {
  // Pixels outside the picture enter neither count, so a rect half off screen is judged by its
  // visible half.
  int n = 0, total = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
      if (x < 0 || y < 0 || x >= b.width || y >= b.height) continue;
      // The rect counts y from the bottom and the bitmap's rows from the top: y = 0 in a 720-high
      // picture is row 719.
      const uint8_t* p = b.pixel(x, b.height - 1 - y);
      const float dr = p[0] - color.r * 255, dg = p[1] - color.g * 255, db = p[2] - color.b * 255;
      // Straight-line distance in 0..255 RGB. At the default 24, a pixel off by 13 in each channel
      // (22.5) counts and one off by 14 (24.2) does not.
      n += std::sqrt(dr * dr + dg * dg + db * db) < tolerance ? 1 : 0;
      ++total;
    }
  // An empty rect, or one wholly off the picture, gives 0 instead of a division by zero.
  return total ? static_cast<float>(n) / total : 0;
}

// Members are destroyed in reverse order: the console goes before the window its hooks use, and
// the window before the rig that owns the engine.
struct AdScreens : ::testing::Test {
  test::TempDir dir;
  std::unique_ptr<test::InGameRig> rig;
  std::unique_ptr<engine::GameWindow> window;
  std::unique_ptr<engine::Console> console;

  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running, so the tests need no display
    // check of their own.
    if (!displayAvailable()) GTEST_SKIP() << "no display";
  }
  void start(float fillRate = 1) {
    rig = std::make_unique<test::InGameRig>();
    engine::Engine& e = rig->engine;
    e.addSystem<ads::DesktopAdService>(e, ads::DesktopAdSettings{fillRate, 1, 5, 1});
    e.addSystem<engine::RecordingUrlOpener>();
    e.addSystem<engine::MemoryShareSheet>();
    engine::GameWindowOptions o = app::gameWindowOptions(e);
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    window = engine::GameWindow::open(e, o);
    ASSERT_TRUE(window);
    // The console's frames and screenshots go through this window, so a scripted wait draws real
    // frames of 1/60 s. The hooks capture the fixture and read its window pointer at each call.
    console = std::make_unique<engine::Console>(
        e, engine::Console::Hooks{[this] { window->frame(1.0f / 60); },
                                  [this](const std::string& f) { return window->screenshot(f); },
                                  1.0f / 60});
    rig->start(1, 1, Reach::ReachableViaLocalAreaNetwork);
  }
  // Returns just what this script printed. A command that prints nothing gives an empty string,
  // which callers compare against to see that it went through.
  std::string play(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    console->run(in, out);
    return out.str();
  }
  // The object must exist, active or not, since the lookup's result is dereferenced unchecked.
  engine::Rect rect(const std::string& path) {
    return engine::screenRect(*rig->engine.findIncludingInactive(path), rig->engine.screenSize());
  }
  // Takes the screenshot and loads it back.
  Bitmap shot(const std::string& name) {
    const std::filesystem::path file = dir / (name + ".png");
    EXPECT_EQ(play("screenshot " + file.string() + "\n"), "");
    // Copied before loading, so the picture is kept for a look even when it can't be decoded. The
    // folder has to exist already.
    if (const char* keep = std::getenv("CH_SCREENSHOT_DIR"))
      std::filesystem::copy_file(file, std::filesystem::path(keep) / (name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    engine::Log log;
    log.setEcho(false);
    auto b = engine::loadBitmap(file, log);
    EXPECT_TRUE(b) << name;
    // An empty bitmap after a failed load lets the test go on: share finds no pixels in it and
    // answers 0.
    return b ? std::move(*b) : Bitmap{};
  }
  // Ends the level by the clock instead of by waiting it out. The console's output is dropped, so
  // a second click on OkBtn, as in the banner test, isn't checked here.
  void timeUp() {
    play("click OkBtn\nframes 1\n");
    IngameUIHandler::instance->totalTime = 0.5f;
    // At most 60 frames, one second for the half second left, and it stops on the frame that sets
    // isTimeUp. Later waits are thus counted from that moment.
    for (int i = 0; i < 60 && !IngameUIHandler::instance->isTimeUp; ++i)
      play("frames 1\n");
  }
};

TEST_F(AdScreens, BannerWhileDrivingThenTheLevelEndInterstitial) {
  start();
  XMLReader::instance->showAds = 1;
  play("click OkBtn\nkey Up 2\nwait 2\n");
  const Bitmap driving = shot("ad_banner");
  const engine::Rect banner = rect("TestAds/TestBanner");
  // With y counted up from the bottom, y = 0 puts the banner on the window's lower edge.
  EXPECT_EQ(banner.w, 320);
  EXPECT_EQ(banner.y, 0) << "at the bottom";
  EXPECT_GT(share(driving, banner, ads::test_ad_look::kBannerFace), 0.6f) << "the banner's face";

  timeUp();
  play("wait 6.2\n");
  ASSERT_EQ(play("active TestAds/TestInterstitial\n"), "active TestAds/TestInterstitial: true\n");
  const Bitmap ad = shot("ad_interstitial");
  // The whole 1280x720 window is measured, so over 645,000 of its 921,600 pixels must have the
  // page's colour; the game showing through would fail this.
  EXPECT_GT(share(ad, {0, 0, 1280, 720}, ads::test_ad_look::kPageFace, 30), 0.7f)
      << "it covers the game";
  EXPECT_GT(share(ad, rect("TestAds/TestInterstitial/CloseBtn"), ads::test_ad_look::kClose, 40),
            0.5f);
}

TEST_F(AdScreens, RewardedVideoCountdown) {
  start();
  // The counter is static and outlives a single rig, so it is set outright instead of relying on
  // what ran before.
  IngameUIHandler::lfCount = 1;  // the time-up before this attempt
  timeUp();
  play("wait 5.5\nclick ReviveVideoBtn\nwait 2\n");
  ASSERT_EQ(
      play("text TestAds/TestRewardedVideo/Countdown\n"),
      "text TestAds/TestRewardedVideo/Countdown: Reward in 3 s - closing now earns nothing\n");
  const Bitmap video = shot("ad_rewarded");
  EXPECT_GT(share(video, {0, 0, 1280, 720}, ads::test_ad_look::kPageFace, 30), 0.7f);
  // Text shows up as pixels that are not the page's colour: in a rect of 10,000 pixels, more than
  // 300 must differ. A blank countdown would score close to 1.
  EXPECT_LT(
      share(video, rect("TestAds/TestRewardedVideo/Countdown"), ads::test_ad_look::kPageFace, 30),
      0.97f)
      << "the countdown is drawn";
}

TEST_F(AdScreens, MenuAd) {
  start();
  XMLReader::instance->showMenuAd = 1;
  play("click PauseBtn\nwait 0.2\nclick PausePage_HomeBtn\nwait 5\n");
  ASSERT_EQ(play("active GameConfigs/MenuAd/Panel/MenuAdCloseBtn\n"),
            "active GameConfigs/MenuAd/Panel/MenuAdCloseBtn: true\n");
  const Bitmap menu = shot("ad_menu");
  EXPECT_GT(share(menu, rect("GameConfigs/MenuAd/Panel/MenuAdImage"), palette::kAdPicture), 0.6f)
      << "the picture's place (before a picture has been downloaded)";
}

TEST_F(AdScreens, RatePopupAndShareToast) {
  start();
  XMLReader::instance->ratingPopInLevels = {1};
  play("click OkBtn\nframes 1\n");
  // Called directly, so the level need not be driven to its end to bring up the prompt.
  IngameUIHandler::instance->LoadLevelComplete();
  play("wait 7\nclick Star4\nwait 0.2\n");
  const Bitmap rate = shot("rate_popup");
  const Color gold = palette::kGold;
  // A click on the fourth star has to fill the first four. A star leaves much of its rect
  // uncovered, hence the low 0.2, while the unfilled fifth must stay under 0.05.
  for (int i = 1; i <= 4; ++i)
    EXPECT_GT(share(rate, rect("IngameCanvas/RatePopup/Popup/Star" + std::to_string(i)), gold, 40),
              0.2f)
        << "star " << i;
  EXPECT_LT(share(rate, rect("IngameCanvas/RatePopup/Popup/Star5"), gold, 40), 0.05f);

  // The share prompt after the rate prompt is done with (a level that is only in the share list).
  ASSERT_EQ(play("click Star2\nclick ThankyouBtn\nframes 1\n"), "");
  XMLReader::instance->sharingPopInLevels = {1};
  XMLReader::instance->ratingPopInLevels.clear();
  // Asks for level 1's prompts again without replaying it; with the rating list emptied, the share
  // prompt is the one left to show.
  GameConfigs::instance->CheckAndDisplayPopups(1);
  play("wait 0.5\nclick ShareBtn\nwait 0.5\n");
  ASSERT_EQ(play("text ToastBox\n"), "text ToastBox: Share text copied to the clipboard\n");
  const Bitmap toast = shot("share_toast");
  EXPECT_GT(share(toast, rect("IngameCanvas/ToastBox"), palette::kInk, 40), 0.4f)
      << "the toast box is on screen";
}

}  // namespace
