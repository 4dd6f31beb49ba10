// The back key's exit page in a real window, played through the console: with network it shows
// the sample games' pictures in its list, without it the plain question.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/render/picture_codec.h"
#include "platform/window/window.h"
#include "support/game_process.h"
#include "support/temp_dir.h"

namespace {

using test::displayAvailable;
using test::runGame;

// Strongly coloured pixels (the pictures are saturated; the panels are dark blue-grey) in a band
// across the list's middle, between the plain page's title and its buttons. Counted every other
// pixel and row of a 1280x720 frame.
int saturatedPixels(const engine::Bitmap& b) {
  int n = 0;
  for (int y = 300; y < 390 && y < b.height; y += 2)
    for (int x = 300; x < 980 && x < b.width; x += 2) {
      const uint8_t* p = b.pixel(x, y);
      const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
      n += hi - lo > 90;
    }
  return n;
}

TEST(ExitPageWindow, WithAdsAndPlain) {
  if (!displayAvailable()) GTEST_SKIP() << "no display";
  test::TempDir dir;
  const std::string d = dir.path().string();
  {
    std::ofstream s(dir / "ads.txt");
    // A returning player, on the menu (9.5 s into the launch).
    s << "pref set gamesession 1\nwait 10\nsettle\nkey Escape\nsettle\n"
      << "active ExitCanvas/ExitWithInternet\n"
      << "screenshot " << d << "/exit_with_ads.png\n"
      << "click ExitAd_CloseBtn\nframes 2\n"
      << "active ExitCanvas/ExitWithInternet\n";
    std::ofstream p(dir / "plain.txt");
    p << "pref set gamesession 1\nwait 10\nkey Escape\nframes 5\n"
      << "active ExitCanvas/ExitWithoutInternet\n"
      << "screenshot " << d << "/exit_plain.png\n";
  }
  const std::string ads =
      runGame("--data-dir " + d + "/ads --network on --script " + d + "/ads.txt");
  EXPECT_NE(ads.find("active ExitCanvas/ExitWithInternet: true"), std::string::npos) << ads;
  EXPECT_NE(ads.find("active ExitCanvas/ExitWithInternet: false"), std::string::npos) << ads;
  const std::string plain =
      runGame("--data-dir " + d + "/plain --network off --script " + d + "/plain.txt");
  EXPECT_NE(plain.find("active ExitCanvas/ExitWithoutInternet: true"), std::string::npos) << plain;

  engine::Log log;
  log.setEcho(false);
  auto withAds = engine::loadBitmap(dir / "exit_with_ads.png", log);
  auto without = engine::loadBitmap(dir / "exit_plain.png", log);
  ASSERT_TRUE(withAds && without);
  EXPECT_GT(saturatedPixels(*withAds), 340 * 45 / 4) << "the games' pictures fill the list";
  EXPECT_LT(saturatedPixels(*without), 100) << "no pictures on the plain page";
  // Kept for the README and for looking at.
  const auto keep = std::filesystem::path(CH_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(keep);
  std::filesystem::copy_file(dir / "exit_with_ads.png", keep / "exit_with_ads.png",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(dir / "exit_plain.png", keep / "exit_plain.png",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
