/*
 * Checks the engagement settings parser from three sides: one well-formed text must give the
 * expected values, small edits of that same text must each be refused with a fitting message, and
 * the file in the assets directory must load. The first two tests share one constant, so the
 * refusal cases hold only while the unedited text parses.
 */
#include "game/content/engagement_data.h"

#include <gtest/gtest.h>

#include "platform/storage/storage.h"

namespace {

const std::string kGood =
    "legalHost TarvelGames content.tarvel.example\n"
    "legalHost PelmoraStudio content.quimbo.example\n"
    "welcomeBonus 500\n"
    "dailyBonus 1 2 3 4 5 6 7\n"
    "notificationDurations 24 48 72\n"
    "randomTitles true\n"
    "title \"A\"\n"
    "text \"x\"\ntext \"y\"\ntext \"z\"\n";

TEST(EngagementData, ReadsTheSettings) {
  auto r = content::parseEngagement(kGood, "engagement.cfg");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value->legalHosts[1], "content.quimbo.example");
  EXPECT_EQ(r.value->welcomeBonus, 500);
  EXPECT_EQ(r.value->dailyBonus[6], 7);
  // The outer parentheses keep the preprocessor from splitting the braced list at its commas into
  // extra macro arguments.
  EXPECT_EQ(r.value->notificationDurations, (std::vector<int>{24, 48, 72}));
  EXPECT_TRUE(r.value->randomTitles);
  // The text has no randomText line, so this checks the value left when the key is absent.
  EXPECT_FALSE(r.value->randomText);
}

TEST(EngagementData, RejectsWhatWouldOpenTheWrongPlaceOrBreakTheSeries) {
  struct Case {
    std::string from, to;
    // Only a fragment of the message, matched anywhere in it.
    const char* error;
  } cases[] = {
      {"content.tarvel.example", "http://evil.example", "bare host name"},
      {"content.tarvel.example", "evil.example/x?y", "bare host name"},
      {"content.tarvel.example", "a..b", "bare host name"},
      {"legalHost PelmoraStudio content.quimbo.example\n", "", "needs a legalHost line"},
      {"dailyBonus 1 2 3 4 5 6 7", "dailyBonus 1 2 3", "dailyBonus"},
      {"notificationDurations 24 48 72", "notificationDurations 24 -1", "notificationDurations"},
      {"text \"x\"\ntext \"y\"\n", "", "too few titles or texts"},
      {"welcomeBonus 500", "welcomeBonus lots", "welcomeBonus"},
      {"randomTitles true", "colour red", "unknown key"},
      // Every key but title and text once (legalHost once per label), as the format says.
      {"welcomeBonus 500", "welcomeBonus 500\nwelcomeBonus 900000",
       "4: duplicate key 'welcomeBonus'"},
      {"randomTitles true", "randomTitles true\nrandomTitles false",
       "7: duplicate key 'randomTitles'"},
      {"dailyBonus 1 2 3 4 5 6 7", "dailyBonus 1 2 3 4 5 6 7\ndailyBonus 7 6 5 4 3 2 1",
       "duplicate key 'dailyBonus'"},
      {"notificationDurations 24 48 72", "notificationDurations 24 48 72\nnotificationDurations",
       "duplicate key 'notificationDurations'"},
      {"legalHost PelmoraStudio content.quimbo.example",
       "legalHost PelmoraStudio content.quimbo.example\nlegalHost TarvelGames evil.example",
       "duplicate key 'legalHost' for TarvelGames"},
      // A NUL in a quoted name would cut the name short wherever it is shown or stored.
      {"title \"A\"", std::string("title \"A\0B\"", 10), "7: a NUL byte inside a quoted name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = kGood;
    const auto at = text.find(c.from);
    // A stale `from` ends the whole test here; otherwise replace would throw on npos.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    auto r = content::parseEngagement(text, "engagement.cfg");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

TEST(EngagementData, TheShippedFileLoads) {
  auto r = content::loadEngagement(engine::assetsDir().string());
  // Must be an ASSERT, as the next line dereferences the value.
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value->notificationDurations, (std::vector<int>{24, 48, 72}));
}

}  // namespace
