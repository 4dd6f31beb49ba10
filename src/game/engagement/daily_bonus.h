// The daily bonus: a week of seven day tiles that comes up at most once per 24 hours, when the
// menu scene starts. The day moves on by one each time the page comes up, however long the
// player was away; after day 7 a new week starts, and the captions count on across weeks
// (DAY 8 to DAY 14 in the second week). The due time is kept as local date-and-time text in the
// player's locale; a text that cannot be read counts as due.
#pragma once

#include <string>
#include <vector>

#include "game/ui/palette.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

enum class DayRewardType { Coins = 0, Diamonds = 1, Upgrades = 2 };

// One day tile of the page.
struct DayHandler {
  std::string mDay;  // a label for the scene; nothing shows it
  DayRewardType mDayRewardType = DayRewardType::Coins;
  engine::Ref<engine::Image> mImageDay;
  engine::Ref<engine::Text> mTextDay;
  engine::Ref<engine::Text> mTextReward;
  int mRewardAmount = 0;
};

class DailyBonusController : public engine::Behaviour {
  ENGINE_COMPONENT(DailyBonusController)
 public:
  engine::Ref<engine::GameObject> mPageDailyBonus;
  std::vector<DayHandler> mDayHandler;  // in day order
  engine::Color mColorCollected = palette::kEmerald;
  engine::Color mColorCurrent = palette::kOrange;
  engine::Color mColorLocked = palette::kSlate;

  // The stored cycle: the day of the week last reached (1 to 7; 0 before the first bonus), the
  // completed weeks, and the local time from which the next day is due.
  static int DBDay();
  static void DBDay(int v);
  static int DBWeek();
  static void DBWeek(int v);
  // Absent: the current time as text.
  std::string DBNextRewardTime() const;
  void DBNextRewardTime(const std::string& v) const;

  // Whether a bonus is due; when it is, the cycle moves on one day and the next due time is set a
  // day from now.
  bool IsDailyBonus();
  void ShowDailyBonus(int dayNo, int weekNo);
  // The claim of the tile at `dayNo` (0-based): the current day's coins, a toast, and the page
  // closes. Any other tile does nothing.
  void ButtonClaimClick(int dayNo);
  // The page's own claim button: the current day.
  void ClaimToday() { ButtonClaimClick(DBDay() - 1); }

  void remapRefs(const engine::RefRemap& remap) override;

 protected:
  void start() override;

 private:
  bool claimable_ = false;
};
