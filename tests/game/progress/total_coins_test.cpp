/*
 * Checks that a coin label shows the stored balance one frame after it changes, whether the
 * balance was set outright or added to, and that it prints plain digits even for large values.
 */
#include "game/progress/total_coins.h"

#include <gtest/gtest.h>

#include "game/progress/static_variables.h"
#include "platform/core/engine.h"
#include "platform/storage/prefs.h"
#include "platform/ui/ui.h"
#include "support/temp_dir.h"

TEST(TotalCoinsCounter, ShowsTheBalanceOnTheNextFrame) {
  test::TempDir dir;
  engine::Engine e;
  e.log().setEcho(false);
  auto prefs = engine::PreferenceStore::open(dir / "prefs.sqlite", e.log());
  StaticVariables::bindStore(prefs.get());
  engine::GameObject& o = e.createObject("Coins");
  auto& text = o.addComponent<engine::Text>();
  o.addComponent<TotalCoins>();

  StaticVariables::TotalCoins(1000);
  StaticVariables::AddCoins(250);
  e.runFrame(1.0f / 60);
  EXPECT_EQ(text.text, "1250");
  StaticVariables::TotalCoins(-75);  // a negative balance keeps its minus, no separators
  e.runFrame(1.0f / 60);
  EXPECT_EQ(text.text, "-75");
  StaticVariables::TotalCoins(1234567);
  e.runFrame(1.0f / 60);
  EXPECT_EQ(text.text, "1234567");
  // The binding is static, so it is cleared before prefs is destroyed at the end of the test.
  StaticVariables::bindStore(nullptr);
}
