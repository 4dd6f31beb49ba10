#include "game/engagement/daily_bonus.h"

#include <chrono>
#include <string>

#include "game/progress/static_variables.h"
#include "game/ui/toast_message.h"
#include "platform/clock/device_clock.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"

namespace {

constexpr int kDaysPerWeek = 7;
constexpr auto kOneDay = std::chrono::hours(24);
constexpr std::size_t kMaxRewardTimeChars = 64;

}  // namespace

int DailyBonusController::DBDay() {
  return StaticVariables::readInt("DBDay");
}
void DailyBonusController::DBDay(int v) {
  StaticVariables::writeInt("DBDay", v);
}
int DailyBonusController::DBWeek() {
  return StaticVariables::readInt("DBWeek");
}
void DailyBonusController::DBWeek(int v) {
  StaticVariables::writeInt("DBWeek", v);
}

std::string DailyBonusController::DBNextRewardTime() const {
  const auto* clock = engine().system<engine::DeviceClock>();
  const std::string now = clock ? clock->format(clock->now()) : std::string();
  return StaticVariables::readString("DBNextRewardTime", now);
}

void DailyBonusController::DBNextRewardTime(const std::string& v) const {
  StaticVariables::writeString("DBNextRewardTime", v);
}

void DailyBonusController::start() {
  refs::setActive(mPageDailyBonus, false);
  if (IsDailyBonus()) {
    refs::setActive(mPageDailyBonus, true);
    ShowDailyBonus(DBDay(), DBWeek());
  }
}

bool DailyBonusController::IsDailyBonus() {
  const auto* clock = engine().system<engine::DeviceClock>();
  if (!clock) {
    engine().log().error("DailyBonus::no clock; no bonus this time");
    return false;
  }
  const auto now = clock->now();
  if (DBDay() != 0) {
    const std::string text = DBNextRewardTime();
    // A date of any locale is a few dozen characters: a longer text is not one of ours, and is
    // neither handed to the date reader (which takes its time over a long one) nor logged whole.
    const bool tooLong = text.size() > kMaxRewardTimeChars;
    const auto due = tooLong ? std::nullopt : clock->parse(text);
    if (!due) {
      // Written under another locale, or not a date at all: waiting for it would keep the
      // bonus away for good, so it counts as due.
      engine().log().error({"DailyBonus::cannot read the next reward time '",
                            engine::Log::printable(text, kMaxRewardTimeChars),
                            tooLong ? "' (" + std::to_string(text.size()) + " characters)" : "'",
                            "; the bonus counts as due"});
    } else if (*due > now + kOneDay) {
      // Never more than a day ahead when we wrote it: the clock was set back, or the text is
      // not ours. Waiting would hold the bonus back for as long, so it counts as due.
      engine().log().error({"DailyBonus::next reward time '", text,
                            "' is more than a day ahead; the bonus counts as due"});
    } else if (now < *due) {
      return false;
    }
  }
  int day = StaticVariables::addSaturated(DBDay(), 1);
  if (day < 1) {
    day = 1;  // a stored day below 0 is not ours: the week starts again
  } else if (day > kDaysPerWeek) {
    day = 1;
    DBWeek(StaticVariables::addSaturated(DBWeek(), 1));
  }
  DBDay(day);
  DBNextRewardTime(clock->format(now + kOneDay));
  return true;
}

void DailyBonusController::ShowDailyBonus(int dayNo, int weekNo) {
  for (std::size_t b = 0; b < mDayHandler.size(); ++b) {
    const DayHandler& day = mDayHandler[b];
    const long long index = static_cast<long long>(b);
    if (engine::Text* reward = day.mTextReward.get())
      reward->text = std::to_string(day.mRewardAmount);
    if (engine::Text* caption = day.mTextDay.get())
      caption->text =
          "DAY " + std::to_string(static_cast<long long>(weekNo) * kDaysPerWeek + index + 1);
    if (engine::Image* tile = day.mImageDay.get()) {
      const long long current = static_cast<long long>(dayNo) - 1;
      tile->color = index < current    ? mColorCollected
                    : index == current ? mColorCurrent
                                       : mColorLocked;
    }
  }
  claimable_ = true;
}

void DailyBonusController::ButtonClaimClick(int dayNo) {
  if (!claimable_ || dayNo != DBDay() - 1) return;
  if (dayNo < 0 || static_cast<std::size_t>(dayNo) >= mDayHandler.size()) {
    engine().log().error({"DailyBonus::no tile for day ", std::to_string(dayNo + 1)});
    return;
  }
  claimable_ = false;
  const DayHandler& day = mDayHandler[static_cast<std::size_t>(dayNo)];
  switch (day.mDayRewardType) {
    case DayRewardType::Coins:
      StaticVariables::AddCoins(day.mRewardAmount);
      ToastMessage::ShowToast(ToastMessage::CoinsAdded(day.mRewardAmount));
      break;
    case DayRewardType::Diamonds:
    case DayRewardType::Upgrades:
      // The game has no diamonds and gives trucks only in the garage.
      engine().log().error("DailyBonus::this reward type grants nothing");
      break;
  }
  refs::setActive(mPageDailyBonus, false);
}

void DailyBonusController::remapRefs(const engine::RefRemap& remap) {
  remap.applyAll(mPageDailyBonus);
  for (DayHandler& day : mDayHandler)
    remap.applyAll(day.mImageDay, day.mTextDay, day.mTextReward);
}
