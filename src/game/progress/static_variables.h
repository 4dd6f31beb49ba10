// The player's lasting progress and the session's selection of theme and level.
//
// Every persistent value is one property: a pair of static functions named after it, the getter
// returning the stored value or its default, the setter storing at once. Nothing is cached here;
// each read goes to the preference store (whose reads are in-memory lookups).
//
// Progress strings ("theme1levels" to "theme4levels", "vehicle") hold one character per level or
// truck, '1' for open or owned; the star string ("levelstars") holds one star digit per level
// number. Stored strings are not trusted: readers treat a short or garbled string as locked / no
// stars, and writers change exactly one character in range or nothing at all.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/storage/prefs.h"

// What a run carries from scene to scene without storing it: the selection of theme, level and
// truck, the time-ups since the revive offer was answered, the level-complete return flag and
// the garage's truck on show.
struct SessionState {
  int currentThemeNumber = 1;
  int currentLevelNumber = 1;
  std::array<int, 4> themeLevel{1, 1, 1, 1};  // the level chosen in each theme
  int currentVehicleNumber = 0;
  bool vehicleSelected = false;    // the garage's select button has run this session
  int lfCount = 0;                 // IngameUIHandler::lfCount
  bool fromLevelComplete = false;  // LevelComplete::fromLevelComplete
  int carIndex = 0;                // UpgradeManager::carIndex
};

class StaticVariables {
 public:
  // The store every property reads and writes (bound by main at start-up). Unbound, getters give
  // their defaults and setters do nothing. Binding declares the game's keys to the store.
  static void bindStore(engine::PreferenceStore* store);
  static engine::PreferenceStore* store();
  // One value of the store by key: the default while unbound, and writes then do nothing.
  static int readInt(std::string_view key, int def = 0);
  static void writeInt(std::string_view key, int v);
  static std::string readString(std::string_view key, std::string_view def = {});
  static void writeString(std::string_view key, std::string_view v);
  // Every preference key of the game with the type it holds.
  static std::span<const engine::PreferenceStore::Key> Keys();
  // Runs `writes` (setters of this class) as one write of the store: after a crash at any moment
  // the file holds all of them or none. False when they did not reach the file (a full disk, a
  // store that cannot be saved this session), so the player can be told.
  static bool InOneWrite(const std::function<void()>& writes);

  static constexpr int kThemes = 4;
  static constexpr int kLevelsPerTheme = 5;
  static bool isTheme(int theme) { return theme >= 1 && theme <= kThemes; }

  static int TotalCoins();
  static void TotalCoins(int v);
  // Adds to the coin balance, held to the int range: the rewards, bonuses and level scores.
  static void AddCoins(int coinsAmount);
  // Launches counted after the first start ("gamesession"); 0 until the first start has passed
  // the user agreement and the welcome bonus.
  static int SessionCount();
  static void SessionCount(int v);
  // Theme `theme`'s (1 to 4) progress string, stored under "theme<N>levels"; empty for any other
  // number, whose setter stores nothing.
  static std::string themeProgress(int theme);
  static void themeProgress(int theme, std::string_view v);
  // The same strings under their property names.
  static std::string Theme_1_LevelsUnlocked() { return themeProgress(1); }
  static void Theme_1_LevelsUnlocked(std::string_view v) { themeProgress(1, v); }
  static std::string Theme_2_LevelsUnlocked() { return themeProgress(2); }
  static void Theme_2_LevelsUnlocked(std::string_view v) { themeProgress(2, v); }
  static std::string Theme_3_LevelsUnlocked() { return themeProgress(3); }
  static void Theme_3_LevelsUnlocked(std::string_view v) { themeProgress(3, v); }
  static std::string Theme_4_LevelsUnlocked() { return themeProgress(4); }
  static void Theme_4_LevelsUnlocked(std::string_view v) { themeProgress(4, v); }
  static std::string LevelStars();
  static void LevelStars(std::string_view v);
  // A route's best stars, one digit a level ("theme<t>stars", all 0 at first): the route cards'
  // record of levels done and stars won. The level icons keep reading "levelstars".
  static std::string ThemeStars(int theme);
  static int LevelsUnlocked();
  static void LevelsUnlocked(int v);
  static int ThemesUnlocked();
  static void ThemesUnlocked(int v);
  static std::string VehiclesUnlocked();
  static void VehiclesUnlocked(std::string_view v);
  static int LatestUpgradeUnlocked();
  static void LatestUpgradeUnlocked(int v);
  static int GameControls();
  static void GameControls(int v);
  static std::string _sSceneToLoad();
  static void _sSceneToLoad(std::string_view v);

  static inline SessionState session;
  // Back to the values of a fresh start (tests call it between runs).
  static void resetSession() { session = SessionState{}; }

  // The session's fields under their own names.
  static inline int& currentThemeNumber = session.currentThemeNumber;
  static inline int& currentLevelNumber = session.currentLevelNumber;
  static inline int& theme1_currentLevelNumber = session.themeLevel[0];
  static inline int& theme2_currentLevelNumber = session.themeLevel[1];
  static inline int& theme3_currentLevelNumber = session.themeLevel[2];
  static inline int& theme4_currentLevelNumber = session.themeLevel[3];
  static inline int& currentVehicleNumber = session.currentVehicleNumber;
  // Theme `theme`'s level field; null outside 1 to 4.
  static int* themeLevel(int theme) {
    return isTheme(theme) ? &session.themeLevel[static_cast<std::size_t>(theme - 1)] : nullptr;
  }
  // The level page's choice: theme, level number and that theme's level field (a theme outside
  // 1 to 4 sets only the first two).
  static void selectLevel(int theme, int level);
  // The truck a level is driven with: the one selected in the garage this session while it is
  // owned, otherwise the truck bought last.
  static int drivenTruck();

  // Completing the current level of the current theme opens the theme's next level and counts the
  // completion; the theme's last level, or a theme number outside 1 to 4, changes nothing.
  static void UnlockNextLevel();
  // The star rule: records `stars` (0 to 3) for currentLevelNumber, replacing what was there, and
  // keeps the best for that level in the current route's own record. Out of range: an error
  // line, no change and false.
  static bool RecordStars(int stars);
  // Buys truck `index` when the balance covers `price`: marks it owned, makes it the truck in use
  // and takes the price. Returns whether it bought; a bad index or negative price buys nothing.
  static bool BuyTruck(int index, int price);

  // Progress-string helpers. A position past either end, or any character but '1', reads locked.
  static bool isUnlocked(std::string_view progress, int position);
  // "0".."3" read as that many stars; anything else, or a position out of range, as 0.
  static int starsAt(std::string_view stars, int position);
  // `s` with the character at `position` replaced by `c`; unchanged when position is out of range.
  static std::string withChar(std::string s, int position, char c);

  // a + b held to the int range: coin sums must not overflow into undefined behaviour.
  static int addSaturated(int a, int b);

 private:
  static inline engine::PreferenceStore* store_ = nullptr;
};
