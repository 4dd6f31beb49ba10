#include "game/engagement/daily_bonus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "game/content/engagement_data.h"
#include "game/progress/static_variables.h"
#include "game/scenes/engagement_pages.h"
#include "platform/storage/prefs.h"
#include "support/engagement_rig.h"

namespace {

using std::chrono::hours;

struct DailyBonus : ::testing::Test {
  test::EngagementRig rig;
  content::EngagementSheet sheet;
  DailyBonusController* bonus = nullptr;

  DailyBonus() { sheet.dailyBonus = {100, 150, 200, 250, 300, 400, 500}; }

  // The menu scene starting: a fresh page, its check on the first frame. True when it came up.
  bool startScene() {
    if (bonus) rig.engine.destroy(bonus->gameObject());
    rig.frames(1);
    rig.engine.batch([&] { bonus = &scenes::buildDailyBonus(rig.engine, *rig.canvas, sheet); });
    rig.frames(1);
    return page()->activeSelf();
  }
  engine::GameObject* page() const { return bonus->mPageDailyBonus.get(); }
  std::string caption(int b) const { return bonus->mDayHandler[b].mTextDay->text; }
  engine::Color tint(int b) const { return bonus->mDayHandler[b].mImageDay->color; }
  // "C" collected, "N" current, "L" locked for the seven tiles.
  std::string tints() const {
    std::string out;
    for (int b = 0; b < 7; ++b) {
      const engine::Color c = tint(b);
      out += c == bonus->mColorCollected ? 'C' : c == bonus->mColorCurrent ? 'N' : 'L';
    }
    return out;
  }
};

TEST_F(DailyBonus, FirstRunShowsDayOneAndEachDueStartMovesOneDay) {
  ASSERT_TRUE(startScene());
  EXPECT_EQ(caption(0), "DAY 1");
  EXPECT_EQ(caption(6), "DAY 7");
  EXPECT_EQ(bonus->mDayHandler[3].mTextReward->text, "250");
  EXPECT_EQ(tints(), "NLLLLLL");
  EXPECT_EQ(DailyBonusController::DBDay(), 1);
  EXPECT_EQ(DailyBonusController::DBWeek(), 0);
  EXPECT_EQ(rig.prefs().getString("DBNextRewardTime"), "12/18/2026, 2:48:52\u202fPM");

  // How long the player stays away, and what the next start shows.
  struct Step {
    hours away;
    bool shown;
    int day, week;
    const char* tints;
    const char* firstCaption;
  } steps[] = {
      {hours(23), false, 1, 0, nullptr, nullptr},        // 23 h after the first: nothing
      {hours(1), true, 2, 0, "CNLLLLL", "DAY 1"},        // 24 h: day 2
      {hours(24 * 10), true, 3, 0, "CCNLLLL", "DAY 1"},  // ten days away: still one step
      {hours(0), false, 3, 0, nullptr, nullptr},         // the same moment again: nothing
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.away.count());
    rig.clock.advance(s.away);
    EXPECT_EQ(startScene(), s.shown);
    EXPECT_EQ(DailyBonusController::DBDay(), s.day);
    EXPECT_EQ(DailyBonusController::DBWeek(), s.week);
    if (s.shown) {
      EXPECT_EQ(tints(), s.tints);
      EXPECT_EQ(caption(0), s.firstCaption);
    }
  }
}

TEST_F(DailyBonus, AfterDaySevenTheSecondWeekCountsOn) {
  DailyBonusController::DBDay(7);
  DailyBonusController::DBWeek(0);
  rig.prefs().setString("DBNextRewardTime", "12/17/2026, 2:48:51\u202fPM");  // a second ago
  ASSERT_TRUE(startScene());
  EXPECT_EQ(DailyBonusController::DBDay(), 1);
  EXPECT_EQ(DailyBonusController::DBWeek(), 1);
  EXPECT_EQ(caption(0), "DAY 8");
  EXPECT_EQ(caption(6), "DAY 14");
  EXPECT_EQ(tints(), "NLLLLLL");
}

TEST_F(DailyBonus, ADueTimeItCannotTrustCountsAsDue) {
  test::FakeClock german("de_DE", "UTC");
  const std::string cases[] = {
      german.format(rig.clock.now() + hours(20)),  // written before the language changed
      "garbage",
      "",
      "12/31/2199, 11:59:59\u202fPM",  // readable, but years ahead: the clock was set back
      // Not a date of any locale: not read at all, and not logged whole.
      std::string(100000, '7'),
      "12/18/2026, 2:48:52\u202fPM" + std::string(64, ' '),
  };
  for (const std::string& stored : cases) {
    SCOPED_TRACE(stored);
    DailyBonusController::DBDay(3);
    rig.prefs().setString("DBNextRewardTime", stored);
    EXPECT_TRUE(startScene());
    EXPECT_EQ(DailyBonusController::DBDay(), 4);
    // Written again in the locale of now, so the next start reads it.
    EXPECT_EQ(rig.prefs().getString("DBNextRewardTime"), "12/18/2026, 2:48:52\u202fPM");
    EXPECT_FALSE(startScene());
  }
  for (const engine::LogLine& line : rig.engine.log().lines())
    EXPECT_LT(line.text.size(), 200u) << line.text.substr(0, 200);
}

TEST_F(DailyBonus, ClaimPaysTheCurrentTileOnceWithAToastAndClosesThePage) {
  DailyBonusController::DBDay(2);
  rig.prefs().setString("DBNextRewardTime", "12/17/2026, 2:48:52\u202fPM");
  ASSERT_TRUE(startScene());
  ASSERT_EQ(DailyBonusController::DBDay(), 3);
  bonus->ButtonClaimClick(0);  // a collected tile
  bonus->ButtonClaimClick(6);  // a locked one
  EXPECT_EQ(StaticVariables::TotalCoins(), 0);
  EXPECT_TRUE(page()->activeSelf());

  auto* claim = page()->findChild("Panel")->findChild("ClaimBtn")->getComponent<engine::Button>();
  ASSERT_TRUE(claim->click());
  EXPECT_EQ(StaticVariables::TotalCoins(), 200);
  EXPECT_EQ(rig.toast(), "200 Coins Added Successfully");
  EXPECT_FALSE(page()->activeSelf());
  bonus->ButtonClaimClick(2);  // the same claim again
  EXPECT_EQ(StaticVariables::TotalCoins(), 200);
}

TEST_F(DailyBonus, StoredDaysOutOfRangeNeitherCrashNorStick) {
  for (int stored : {-5, 42, 2147483647}) {
    SCOPED_TRACE(stored);
    DailyBonusController::DBDay(stored);
    DailyBonusController::DBWeek(2147483647);
    rig.prefs().setString("DBNextRewardTime", "garbage");
    ASSERT_TRUE(startScene());
    EXPECT_EQ(DailyBonusController::DBDay(), 1);
    EXPECT_EQ(tints(), "NLLLLLL");
    bonus->ClaimToday();
    EXPECT_FALSE(page()->activeSelf());
  }
}

}  // namespace
