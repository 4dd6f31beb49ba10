/*
 * Checks that LocaleClock writes a moment as its locale does, reads that text back to the same
 * second, refuses other text, and clamps dates to the range it supports. The time zone is named in
 * each clock, so results do not depend on the machine's own.
 */
#include "platform/clock/device_clock.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace {

using engine::LocaleClock;

const LocaleClock::TimePoint kDay(std::chrono::seconds(1797518932));  // 2026-12-17 14:48:52 UTC

TEST(LocaleClock, WritesTheLocalesDateAndTimeAndReadsItBack) {
  struct Case {
    const char* locale;
    const char* zone;
    const char* text;
  } cases[] = {
      {"en_US", "UTC", "12/17/2026, 2:48:52\u202fPM"},
      {"de_DE", "UTC", "17.12.2026, 14:48:52"},
      {"de_DE", "Europe/Berlin", "17.12.2026, 15:48:52"},
      {"en_GB", "UTC", "17/12/2026, 14:48:52"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    LocaleClock clock(c.locale, c.zone);
    EXPECT_EQ(clock.format(kDay), c.text);
    // Asserted first, because the result is dereferenced on the next line.
    ASSERT_TRUE(clock.parse(c.text));
    EXPECT_EQ(*clock.parse(c.text), kDay);
  }
}

TEST(LocaleClock, TextItCannotReadIsNoDate) {
  LocaleClock us("en_US", "UTC");
  LocaleClock de("de_DE", "UTC");
  // 17.12.2026 puts the day first and uses dots, which the en_US clock must refuse rather than
  // read as something else.
  const std::string german = de.format(kDay);
  // What another locale wrote, what is not a date, or is a date with something after it.
  for (const std::string& text :
       {german, std::string("garbage"), std::string(""), us.format(kDay) + " tomorrow",
        std::string("13/45/2026, 1:00:00\u202fPM"), std::string("\xff\xfe"),
        std::string("12/17/99999999, 2:48:52\u202fPM")}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(us.parse(text));
  }
}

// Dates before 1970 or after 2200, written or read, count as the nearest end of the game's dates.
TEST(LocaleClock, DatesOutsideTheGamesRangeSaturate) {
  LocaleClock us("en_US", "UTC");
  // The row for 1/1/2200 shows that kLatest is midnight at the start of that day.
  struct Case {
    const char* text;
    LocaleClock::TimePoint read;
  } cases[] = {
      {"1/1/1900, 12:00:00\u202fAM", LocaleClock::kEarliest},
      {"6/1/2250, 12:00:00\u202fPM", LocaleClock::kLatest},
      {"1/1/2200, 12:00:00\u202fAM", LocaleClock::kLatest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(us.parse(c.text));
    EXPECT_EQ(*us.parse(c.text), c.read);
  }
  EXPECT_EQ(us.format(LocaleClock::TimePoint::max()), "1/1/2200, 12:00:00\u202fAM");
  EXPECT_EQ(us.format(LocaleClock::TimePoint::min()), "1/1/1970, 12:00:00\u202fAM");
}

TEST(LocaleClock, WholeSecondsOnly) {
  LocaleClock clock("en_US", "UTC");
  // The fraction is cut off and not rounded: 14:48:52.999 is written as 52 seconds.
  const auto text = clock.format(kDay + std::chrono::milliseconds(999));
  EXPECT_EQ(*clock.parse(text), kDay);
}

TEST(FakeClock, KeepsTheTimeItIsGiven) {
  test::FakeClock clock;
  // The fake clock starts at kDay and moves when it is told to, so one hour later is 3:48:52 PM.
  EXPECT_EQ(clock.now(), kDay);
  clock.advance(std::chrono::seconds(3600));
  EXPECT_EQ(clock.format(clock.now()), "12/17/2026, 3:48:52\u202fPM");
}

}  // namespace
