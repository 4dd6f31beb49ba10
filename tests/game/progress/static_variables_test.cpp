/*
 * Checks the saved progress behind StaticVariables: the typed properties, the rules that change
 * them (finishing a level, recording stars, buying a truck, adding coins) and the helpers that
 * read and edit the digit strings. Most tests run on ProgressTest, which opens a real preference
 * store in a temporary directory and binds it to the static class before each test. Because the
 * store binding and the session's selection are static, the fixture clears both again afterwards.
 * Two tables pair each property with its key and default, so the same loops cover reading,
 * writing, reopening and running without a store.
 */
#include "game/progress/static_variables.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/storage/prefs.h"
#include "support/temp_dir.h"

namespace {

using SV = StaticVariables;

// Getter and setter are overloads of one name, so the table wraps them in lambdas that capture
// nothing; those convert to plain function pointers.
struct IntProperty {
  const char* key;
  int (*get)();
  void (*set)(int);
  int def;
};

struct StringProperty {
  const char* key;
  std::string (*get)();
  void (*set)(std::string_view);
  // What the getter returns when the key is absent or no store is bound.
  const char* def;
};

const IntProperty kIntProperties[] = {
    {"totalcoins", [] { return SV::TotalCoins(); }, [](int v) { SV::TotalCoins(v); }, 0},
    {"levels", [] { return SV::LevelsUnlocked(); }, [](int v) { SV::LevelsUnlocked(v); }, 0},
    {"themes", [] { return SV::ThemesUnlocked(); }, [](int v) { SV::ThemesUnlocked(v); }, 4},
    {"latestupgradeunlocked", [] { return SV::LatestUpgradeUnlocked(); },
     [](int v) { SV::LatestUpgradeUnlocked(v); }, 0},
    {"controls", [] { return SV::GameControls(); }, [](int v) { SV::GameControls(v); }, 0},
    {"gamesession", [] { return StaticVariables::SessionCount(); },
     [](int v) { StaticVariables::SessionCount(v); }, 0},
};

// The first four rows must remain themes 1 to 4 in order, since the level completion test indexes
// them by theme number minus one.
const StringProperty kStringProperties[] = {
    {"theme1levels", [] { return SV::Theme_1_LevelsUnlocked(); },
     [](std::string_view v) { SV::Theme_1_LevelsUnlocked(v); }, "10000"},
    {"theme2levels", [] { return SV::Theme_2_LevelsUnlocked(); },
     [](std::string_view v) { SV::Theme_2_LevelsUnlocked(v); }, "10000"},
    {"theme3levels", [] { return SV::Theme_3_LevelsUnlocked(); },
     [](std::string_view v) { SV::Theme_3_LevelsUnlocked(v); }, "10000"},
    {"theme4levels", [] { return SV::Theme_4_LevelsUnlocked(); },
     [](std::string_view v) { SV::Theme_4_LevelsUnlocked(v); }, "10000"},
    {"levelstars", [] { return SV::LevelStars(); }, [](std::string_view v) { SV::LevelStars(v); },
     "000000000000000"},
    {"vehicle", [] { return SV::VehiclesUnlocked(); },
     [](std::string_view v) { SV::VehiclesUnlocked(v); }, "10000"},
    {"scenetoload", [] { return SV::_sSceneToLoad(); },
     [](std::string_view v) { SV::_sSceneToLoad(v); }, "InGame"},
};

// Theme t's progress property is kStringProperties[t - 1]; its session level field:
int* const kThemeLevel[] = {&SV::theme1_currentLevelNumber, &SV::theme2_currentLevelNumber,
                            &SV::theme3_currentLevelNumber, &SV::theme4_currentLevelNumber};

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.setEcho(false);
    store = engine::PreferenceStore::open(dir / "prefs.sqlite", log);
    // The static class gets a raw pointer while the fixture keeps ownership, so whoever replaces
    // the store must bind again.
    SV::bindStore(store.get());
    resetSelection();
  }
  void TearDown() override {
    // Unbound here because the store is destroyed with the fixture, right after this; the static
    // pointer would otherwise dangle.
    SV::bindStore(nullptr);
    resetSelection();
  }
  static void resetSelection() { SV::resetSession(); }
  bool loggedError() const {
    for (const auto& l : log.lines())
      if (l.level == engine::LogLevel::Error) return true;
    return false;
  }

  // Members are destroyed in reverse order, so the store goes before the log it was opened with
  // and the directory its file lies in. Keep them in this order.
  test::TempDir dir;
  engine::Log log;
  std::unique_ptr<engine::PreferenceStore> store;
};

TEST_F(ProgressTest, FreshInstallReadsDefaultsWithoutWritingThem) {
  for (const auto& p : kIntProperties)
    EXPECT_EQ(p.get(), p.def) << p.key;
  for (const auto& p : kStringProperties)
    EXPECT_EQ(p.get(), p.def) << p.key;
  // Looked at after the getters have run, which shows that reading a default does not store it.
  for (const auto& p : kIntProperties)
    EXPECT_FALSE(store->hasKey(p.key)) << p.key;
  for (const auto& p : kStringProperties)
    EXPECT_FALSE(store->hasKey(p.key)) << p.key;
}

TEST_F(ProgressTest, EachPropertyStoresUnderItsKeyAndSurvivesReopen) {
  // The values run 101, 102 and so on, so two properties sharing a key by mistake would be caught.
  int n = 100;
  for (const auto& p : kIntProperties)
    p.set(++n);
  for (const auto& p : kStringProperties)
    p.set(std::string("v-") + p.key);

  // The new store is opened before the assignment destroys the old one. Until the next line binds
  // it, the static class still points at the old store, so nothing may be read in between.
  store = engine::PreferenceStore::open(dir / "prefs.sqlite", log);
  SV::bindStore(store.get());
  n = 100;
  for (const auto& p : kIntProperties) {
    ++n;
    // Read past the property with -1 as fallback, so a value saved under another key shows up.
    EXPECT_EQ(store->getInt(p.key, -1), n) << p.key;
    EXPECT_EQ(p.get(), n) << p.key;
  }
  for (const auto& p : kStringProperties) {
    EXPECT_EQ(store->getString(p.key), std::string("v-") + p.key);
    EXPECT_EQ(p.get(), std::string("v-") + p.key);
  }
}

TEST_F(ProgressTest, WithoutAStoreGettersGiveDefaultsAndNothingIsWritten) {
  SV::bindStore(nullptr);
  for (const auto& p : kIntProperties) {
    p.set(55);
    EXPECT_EQ(p.get(), p.def) << p.key;
  }
  for (const auto& p : kStringProperties) {
    p.set("11111");
    EXPECT_EQ(p.get(), p.def) << p.key;
  }
  SV::UnlockNextLevel();
  SV::RecordStars(3);
  // A free truck would be sold if a store were bound, so the refusal comes from the missing store
  // and not from the price.
  EXPECT_FALSE(SV::BuyTruck(1, 0));
  StaticVariables::AddCoins(10);
  EXPECT_EQ(SV::TotalCoins(), 0);

  // With the store bound again, no key may turn up: the earlier writes were dropped, not held back
  // for later.
  SV::bindStore(store.get());
  for (const auto& p : kIntProperties)
    EXPECT_FALSE(store->hasKey(p.key)) << p.key;
  for (const auto& p : kStringProperties)
    EXPECT_FALSE(store->hasKey(p.key)) << p.key;
}

TEST_F(ProgressTest, CompletingALevelOpensTheNextOfItsTheme) {
  struct Case {
    const char* name;
    int theme, level;
    const char *before, *after;
    int countAfter;  // the completion count starts at 7
    bool error;
  };
  // Finishing level n sets character n, counted from 0, in its theme's string: theme 3, level 2
  // turns "11000" into "11100" and the count goes from 7 to 8. A replay counts too. With no such
  // character, as after level 5 or with "11" at level 3, neither string nor count changes and no
  // error is logged; a bad theme or level does log one.
  const Case cases[] = {
      {"opens level 3 of theme 3", 3, 2, "11000", "11100", 8, false},
      {"replaying counts again", 3, 2, "11100", "11100", 8, false},
      {"last level of a theme", 2, 5, "11111", "11111", 7, false},
      {"stored string too short", 1, 3, "11", "11", 7, false},
      {"negative level", 4, -1, "10000", "10000", 7, true},
      {"theme 0", 0, 2, "11000", "11000", 7, true},
      {"theme 5", 5, 2, "11000", "11000", 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh log per case, so that an error from an earlier case is not taken for this one's.
    // Echo has to be turned off again on the new object.
    log = engine::Log();
    log.setEcho(false);
    // All four themes start from the same string, so a write to the wrong theme shows up below.
    for (int t = 0; t < 4; ++t)
      kStringProperties[t].set(c.before);
    SV::LevelsUnlocked(7);
    SV::currentThemeNumber = c.theme;
    SV::currentLevelNumber = 4;  // the theme's own field decides, not this one
    if (c.theme >= 1 && c.theme <= 4) *kThemeLevel[c.theme - 1] = c.level;

    SV::UnlockNextLevel();

    for (int t = 1; t <= 4; ++t) {
      EXPECT_EQ(kStringProperties[t - 1].get(), t == c.theme ? c.after : c.before) << "theme " << t;
      EXPECT_EQ(SV::themeProgress(t), kStringProperties[t - 1].get()) << "theme " << t;
      EXPECT_EQ(SV::themeLevel(t), kThemeLevel[t - 1]) << "theme " << t;
    }
    EXPECT_EQ(SV::themeProgress(0), "");
    EXPECT_EQ(SV::themeProgress(5), "");
    EXPECT_EQ(SV::themeLevel(0), nullptr);
    EXPECT_EQ(SV::themeLevel(5), nullptr);
    EXPECT_EQ(SV::LevelsUnlocked(), c.countAfter);
    EXPECT_EQ(loggedError(), c.error);
    resetSelection();
  }
}

TEST_F(ProgressTest, NewestStarsReplaceTheRecordedOnesAtTheLevelNumber) {
  SV::currentThemeNumber = 1;
  SV::currentLevelNumber = 2;
  SV::RecordStars(3);
  EXPECT_EQ(SV::LevelStars(), "030000000000000");
  // The level number alone picks the position, so theme 4's level 2 overwrites theme 1's 3 with a
  // 1, even though it is lower.
  SV::currentThemeNumber = 4;
  SV::RecordStars(1);
  EXPECT_EQ(SV::LevelStars(), "010000000000000");
  EXPECT_FALSE(loggedError());
}

// Each route keeps its own best per level, which the shared record by level number cannot tell.
TEST_F(ProgressTest, EachRouteKeepsTheBestStarsOfItsLevels) {
  struct Step {
    int theme, level, stars;
  };
  // On theme 1, level 2 goes 2, stays 2 after a run of 1, then rises to 3; with level 5 at 3 that
  // gives "03003". Theme 4's run in between touches its own record only.
  for (const Step s : {Step{1, 2, 2}, Step{4, 2, 1}, Step{1, 2, 1}, Step{1, 5, 3}, Step{1, 2, 3}}) {
    SV::currentThemeNumber = s.theme;
    SV::currentLevelNumber = s.level;
    SV::RecordStars(s.stars);
  }
  EXPECT_EQ(SV::ThemeStars(1).substr(0, 5), "03003") << "a worse run keeps the best";
  EXPECT_EQ(SV::ThemeStars(4).substr(0, 5), "01000");
  EXPECT_EQ(SV::ThemeStars(2).substr(0, 5), "00000");
  EXPECT_EQ(SV::ThemeStars(9), "");
  resetSelection();
}

TEST_F(ProgressTest, StarsOutOfRangeChangeNothing) {
  struct Case {
    int level, stars;
    const char* stored;
  };
  // The string has 15 characters, so levels 1 to 15 are valid and stars run from 0 to 3. INT_MIN
  // is there because subtracting one from it would overflow. In the last row level 3 has no
  // character in "00", and the string is not extended.
  const Case cases[] = {{0, 2, "000000000000000"},       {16, 2, "000000000000000"},
                        {INT_MIN, 2, "000000000000000"}, {2, 4, "000000000000000"},
                        {2, -1, "000000000000000"},      {3, 2, "00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", stars " + std::to_string(c.stars));
    log = engine::Log();
    log.setEcho(false);
    SV::LevelStars(c.stored);
    SV::currentLevelNumber = c.level;
    SV::RecordStars(c.stars);
    EXPECT_EQ(SV::LevelStars(), c.stored);
    EXPECT_TRUE(loggedError());
  }
}

TEST_F(ProgressTest, BuyingATruck) {
  struct Case {
    const char* name;
    int coins;
    const char* owned;
    int index, price;
    bool bought;
    int coinsAfter;
    const char* ownedAfter;
    int inUseAfter;  // the truck in use starts at 3
  };
  // In the first row 1000 - 600 leaves 400, character 2 becomes '1' and truck 2 is put in use. A
  // refusal must leave coins, string and truck in use alone together. A price of 0 is allowed,
  // while a negative one is refused, as it would add coins.
  const Case cases[] = {
      {"buys", 1000, "10010", 2, 600, true, 400, "10110", 2},
      {"exact balance", 600, "10000", 1, 600, true, 0, "11000", 1},
      {"free truck", 0, "10000", 4, 0, true, 0, "10001", 4},
      {"balance below price", 599, "10000", 1, 600, false, 599, "10000", 3},
      {"index past the end", 5000, "10000", 5, 100, false, 5000, "10000", 3},
      {"negative index", 5000, "10000", -1, 100, false, 5000, "10000", 3},
      {"negative price", 100, "10000", 1, -50, false, 100, "10000", 3},
      {"stored string too short", 5000, "10", 3, 100, false, 5000, "10", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SV::TotalCoins(c.coins);
    SV::VehiclesUnlocked(c.owned);
    SV::LatestUpgradeUnlocked(3);
    EXPECT_EQ(SV::BuyTruck(c.index, c.price), c.bought);
    EXPECT_EQ(SV::TotalCoins(), c.coinsAfter);
    EXPECT_EQ(SV::VehiclesUnlocked(), c.ownedAfter);
    EXPECT_EQ(SV::LatestUpgradeUnlocked(), c.inUseAfter);
  }
}

TEST_F(ProgressTest, AddCoinsAddsToTheBalanceWithoutOverflow) {
  SV::TotalCoins(1000);
  StaticVariables::AddCoins(250);
  EXPECT_EQ(SV::TotalCoins(), 1250);
  // A balance may go below zero: 1250 - 1300 gives -50. Only the ends of the int range stop it, as
  // the sums below show.
  StaticVariables::AddCoins(-1300);
  EXPECT_EQ(SV::TotalCoins(), -50);
  SV::TotalCoins(INT_MAX - 10);
  StaticVariables::AddCoins(250);
  EXPECT_EQ(SV::TotalCoins(), INT_MAX);
  SV::TotalCoins(INT_MIN + 10);
  StaticVariables::AddCoins(-250);
  EXPECT_EQ(SV::TotalCoins(), INT_MIN);
}

TEST(ProgressStrings, ReadersNeverLookPastTheEnds) {
  struct Case {
    std::string_view s;
    int position;
    bool unlocked;
    int stars;
  };
  // Unlocked means exactly '1', while stars accept 0 to 3 and read anything else as 0. So '3' in
  // "13111" is three stars but not unlocked, and the '9' in "94" is no stars. Any position outside
  // the string reads as locked with no stars.
  const Case cases[] = {
      {"10000", 0, true, 1},        {"10000", 1, false, 0}, {"13111", 1, false, 3},
      {"1", 3, false, 0},           {"", 0, false, 0},      {"11111", -1, false, 0},
      {"11111", 5, false, 0},       {"1x21", 1, false, 0},  {"1x21", 2, false, 2},
      {"1 1", 1, false, 0},         {"94", 0, false, 0},    {"11111", INT_MAX, false, 0},
      {"11111", INT_MIN, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s) + " @ " + std::to_string(c.position));
    EXPECT_EQ(SV::isUnlocked(c.s, c.position), c.unlocked);
    EXPECT_EQ(SV::starsAt(c.s, c.position), c.stars);
  }
}

TEST(ProgressStrings, WithCharChangesOneCharacterInRangeOnly) {
  EXPECT_EQ(SV::withChar("10000", 0, '0'), "00000");
  EXPECT_EQ(SV::withChar("10000", 4, '1'), "10001");
  // Index 5 is one past the end of five characters: the string comes back unchanged and does not
  // grow.
  EXPECT_EQ(SV::withChar("10000", 5, '1'), "10000");
  EXPECT_EQ(SV::withChar("10000", -1, '1'), "10000");
  EXPECT_EQ(SV::withChar("", 0, '1'), "");
}

}  // namespace
