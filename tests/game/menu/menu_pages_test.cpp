// The main menu scene as a player meets it: the router's pages and buttons, the level icons built
// from the progress strings, the garage, the sound setting.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "game/level/ingame_ui_handler.h"
#include "game/menu/level_selection_handler.h"
#include "game/menu/sound_btn.h"
#include "game/menu/ui_input_handler.h"
#include "game/menu/upgrade_manager.h"
#include "game/progress/static_variables.h"
#include "platform/audio/audio_source.h"
#include "platform/storage/prefs.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "support/ingame_rig.h"
#include "support/menu_rig.h"

namespace {

using SV = StaticVariables;
using engine::GameObject;

// shownPage counts over this list, so a page left out of it could be open beside another without
// the router tests noticing.
const char* const kPages[] = {"MainMenuPage", "LevelSelectionPage", "UpgradePage", "SettingsPage",
                              "ThemeSelectionPage"};

std::string page(const std::string& name) {
  return "MenuCanvas/" + name;
}
// Buttons and texts hang under a page's Panel: part("MainMenuPage", "PlayBtn") gives
// "MenuCanvas/MainMenuPage/Panel/PlayBtn".
std::string part(const std::string& pageName, const std::string& path) {
  return page(pageName) + "/Panel/" + path;
}
// Theme and level count from 1, as in the scene: icon(2, 3) ends in "Theme2Levels/Level3".
std::string icon(int theme, int level) {
  return part("LevelSelectionPage",
              "Theme" + std::to_string(theme) + "Levels/Level" + std::to_string(level));
}

// The one page shown, or "" when not exactly one is.
std::string shownPage(const test::MenuRig& m) {
  std::string shown;
  int n = 0;
  for (const char* p : kPages)
    if (m.active(page(p))) {
      shown = p;
      ++n;
    }
  // Two pages open at once give "" just as none does, so comparing the result with one page name
  // also proves that the others are hidden.
  return n == 1 ? shown : "";
}

// Reads whether the audio source is enabled, not whether a clip is playing at that moment.
bool musicOn(const test::MenuRig& m) {
  return m.find("UiInputHandler")->getComponent<engine::AudioSource>()->enabled();
}

// Theme page -> theme `theme` -> its level `level` (the garage opens).
void toGarage(test::MenuRig& m, int theme, int level) {
  // The main page must be showing when this is called. A failed ASSERT leaves only this helper,
  // not the calling test, so the caller goes on from whatever page was reached.
  ASSERT_TRUE(m.tap(part("MainMenuPage", "PlayBtn")));
  ASSERT_TRUE(m.tap(part("ThemeSelectionPage", "Theme" + std::to_string(theme) + "Btn")));
  ASSERT_TRUE(m.tap(icon(theme, level)));
}

TEST(MenuRouter, EveryPageHasItsWayInAndItsWayBack) {
  test::MenuRig m;
  m.start();
  EXPECT_EQ(shownPage(m), "MainMenuPage");
  EXPECT_TRUE(musicOn(m));

  struct Step {
    const char* button;  // under the shown page's panel
    const char* then;
  };
  // The steps form one walk: each button is looked up on the page the step before it ended on, so
  // the order matters. "SettingsPage" appears as a button because the main page's settings button
  // bears the same name as the page it opens.
  const Step steps[] = {
      {"SettingsPage", "SettingsPage"},       {"Settings_HomeBtn", "MainMenuPage"},
      {"PlayBtn", "ThemeSelectionPage"},      {"TS_BackBtn", "MainMenuPage"},
      {"PlayBtn", "ThemeSelectionPage"},      {"Theme3Btn", "LevelSelectionPage"},
      {"LS_BackBtn", "ThemeSelectionPage"},   {"Theme3Btn", "LevelSelectionPage"},
      {"Theme3Levels/Level1", "UpgradePage"}, {"Upgrade_BackBtn", "LevelSelectionPage"}};
  for (const Step& s : steps) {
    // Taken before the tap, because it serves both as the panel to search and as the starting
    // point named in the failure message.
    const std::string from = shownPage(m);
    ASSERT_TRUE(m.tap(part(from, s.button))) << from << " / " << s.button;
    EXPECT_EQ(shownPage(m), s.then) << "after " << s.button;
  }
  // The walk ends by backing out of the garage, and the choice of theme 3, level 1 outlasts that.
  // The shared level number and the theme's own field both hold it.
  EXPECT_EQ(SV::currentThemeNumber, 3);
  EXPECT_EQ(SV::currentLevelNumber, 1);
  EXPECT_EQ(SV::theme3_currentLevelNumber, 1);
}

TEST(MenuRouter, TheGarageSilencesTheMenuSoundAndItsBackButtonRestoresSoundAndPages) {
  test::MenuRig m;
  m.start();
  toGarage(m, 1, 1);
  EXPECT_FALSE(musicOn(m));
  EXPECT_TRUE(m.active("AllCars"));
  // The router's page type must follow the page on screen, so it is checked on the way in and
  // again after the way back.
  EXPECT_EQ(UiInputHandler::instance->myUiPageType, UiInputHandler::UIPageType::upgrade);
  ASSERT_TRUE(m.tap(part("UpgradePage", "Upgrade_BackBtn")));
  EXPECT_TRUE(musicOn(m));
  EXPECT_FALSE(m.active("AllCars"));
  EXPECT_EQ(shownPage(m), "LevelSelectionPage") << "the garage opened directly is hidden too";
  EXPECT_EQ(UiInputHandler::instance->myUiPageType, UiInputHandler::UIPageType::levelselection);
}

TEST(MenuRouter, NamesOutsideTheTableAndSlotsOutOfRangeChangeNothing) {
  test::MenuRig m;
  m.start();
  UiInputHandler& router = *UiInputHandler::instance;
  // Names are matched whole and exactly: an empty name, another case, a trailing space, a bare
  // "HomeBtn" and a cut-off "Upgrade_Back" all leave the main page up.
  for (const char* name : {"", "playbtn", "PlayBtn ", "HomeBtn", "Upgrade_Back"})
    router.OnButtonClick(name);
  m.frames(1);
  EXPECT_EQ(shownPage(m), "MainMenuPage");
  // Slot numbers behave differently from unknown names: after these two calls the main page is no
  // longer the single page shown, which shownPage reports as "". The log names the slot that was
  // asked for.
  router.EnableUIPage(8);
  router.EnableUIPage(-1);
  EXPECT_EQ(shownPage(m), "");
  EXPECT_TRUE(m.engine.log().contains("UiInputHandler: no page in slot 8"));
}

TEST(MenuRouter, TheLevelCompleteNextButtonOpensTheThemePageOnceAndClearsTheFlag) {
  test::MenuRig m;
  // Set before start(), so that the flag is already there when the menu scene comes up and picks
  // its first page.
  SV::session.fromLevelComplete = true;
  m.start();
  EXPECT_EQ(shownPage(m), "ThemeSelectionPage");
  EXPECT_FALSE(SV::session.fromLevelComplete);
  // The same scene is loaded a second time within one session. With the flag cleared by the first
  // visit, it must come up on the main page again.
  m.engine.scenes().load("MainMenu");
  m.frames(2);
  EXPECT_EQ(shownPage(m), "MainMenuPage") << "every other way in opens the main page";
}

TEST(MenuLife, ThePlayButtonPulsesOneRouteBreathesAndTheGarageTurntableTurns) {
  test::MenuRig m;
  m.start();
  GameObject& play = *m.find(part("MainMenuPage", "PlayBtn"));
  // The two runs bracket the start of the pulse: still at rest after 1.0 s, moving after 1.5 s.
  m.run(1.0f);
  EXPECT_FALSE(tween::isTweening(play)) << "it waits for the entrance";
  m.run(0.5f);
  EXPECT_TRUE(tween::isTweening(play));

  ASSERT_TRUE(m.tap(part("MainMenuPage", "PlayBtn")));
  // Counts the route buttons in motion instead of naming one, so the test holds whichever of the
  // four is picked.
  auto breathing = [&] {
    int n = 0;
    for (int t = 1; t <= 4; ++t)
      n += tween::isTweening(
               *m.find(part("ThemeSelectionPage", "Theme" + std::to_string(t) + "Btn")))
               ? 1
               : 0;
    return n;
  };
  // 1.9 s and then 0.2 s more put the checks just before and just after the 2 s mark, counted from
  // the tap that opened the page.
  m.run(1.9f);
  EXPECT_EQ(breathing(), 0);
  m.run(0.2f);
  EXPECT_EQ(breathing(), 1) << "one of the four, 2 s after the page opened";

  ASSERT_TRUE(m.tap(part("ThemeSelectionPage", "Theme1Btn")));
  ASSERT_TRUE(m.tap(icon(1, 1)));
  // The rotation is copied before the run and compared with the one a second later. The tolerance
  // of one degree leaves room for time advancing in whole frames.
  const engine::Quat before = m.find("AllCars/Turntable")->transform().localRotation();
  m.run(1.0f);
  const engine::Quat after = m.find("AllCars/Turntable")->transform().localRotation();
  EXPECT_NEAR(engine::angleBetween(before, after), 30, 1) << "30 degrees a second";
}

// --- Level icons -------------------------------------------------------------------------------

struct IconCase {
  // The raw text stored as theme 2's progress; it may be short, long or garbled.
  const char* progress;
  const char* open;  // per level 1..5: 'o' open, '-' locked
};

class LevelIcons : public ::testing::TestWithParam<IconCase> {};

TEST_P(LevelIcons, OpenLevelsTakeTapsShowTheirMarkAndAWhiteCaption) {
  const IconCase c = GetParam();
  test::MenuRig m;
  // Stored before the menu starts, so the icons are built from this string and not from the
  // default.
  SV::themeProgress(2, c.progress);
  m.start();
  ASSERT_TRUE(m.tap(part("MainMenuPage", "PlayBtn")));
  ASSERT_TRUE(m.tap(part("ThemeSelectionPage", "Theme2Btn")));
  EXPECT_TRUE(m.active(part("LevelSelectionPage", "Theme2Levels")));
  EXPECT_FALSE(m.active(part("LevelSelectionPage", "Theme1Levels")));
  for (int n = 1; n <= 5; ++n) {
    // Level n is read at index n - 1, so level 1 is the first character.
    const bool open = c.open[n - 1] == 'o';
    GameObject* o = m.find(icon(2, n));
    ASSERT_NE(o, nullptr);
    auto* face = o->getComponent<engine::Image>();
    EXPECT_EQ(face->sprite, open ? "level_open" : "level_locked") << c.progress << " " << n;
    // An icon's face stops catching taps when its level is locked, and its button is switched off
    // as well; the two must change together.
    EXPECT_EQ(face->raycastTarget, open);
    EXPECT_EQ(o->getComponent<engine::Button>()->interactable, open);
    // Children are reached by position: 0 is the caption and 2 the mark. Reordering the icon's
    // children in the scene breaks these lookups.
    EXPECT_EQ(o->child(2)->activeSelf(), open) << "the third child shows only on open levels";
    const engine::Color caption = o->child(0)->getComponent<engine::Text>()->color;
    // A locked caption may have any colour but white; its exact shade is not fixed here.
    EXPECT_EQ(caption == engine::Color::white(), open);
  }
  // A locked icon takes no tap: the page stays.
  for (int n = 1; n <= 5; ++n)
    if (c.open[n - 1] != 'o') {
      EXPECT_FALSE(m.tap(icon(2, n)));
      EXPECT_EQ(shownPage(m), "LevelSelectionPage");
    }
}

// Only '1' opens a level, and each level is judged by itself: "01" opens level 2 while level 1
// stays locked. In "1x1?12" characters 1, 3 and 5 open their levels and the sixth is ignored. An
// empty string that was stored opens nothing.
INSTANTIATE_TEST_SUITE_P(ProgressStrings, LevelIcons,
                         ::testing::Values(IconCase{"10000", "o----"}, IconCase{"11111", "ooooo"},
                                           IconCase{"10101", "o-o-o"}, IconCase{"1", "o----"},
                                           IconCase{"", "-----"}, IconCase{"1x1?12", "o-o-o"},
                                           IconCase{"01", "-o---"}, IconCase{"111111111", "ooooo"}),
                         [](const ::testing::TestParamInfo<IconCase>& info) {
                           // Test names take letters, digits and underscores only.
                           std::string name = "Progress_";
                           // Punctuation becomes 'X', so "1x1?12" is named "Progress_1x1X12". Two
                           // strings that differ only in such characters would get the same name,
                           // which GoogleTest refuses. The cast keeps isalnum defined for
                           // characters with negative values.
                           for (const char* ch = info.param.progress; *ch; ++ch)
                             name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : 'X';
                           // Without the suffix the empty string would leave a bare "Progress_".
                           return *info.param.progress ? name : name + "Empty";
                         });

TEST(LevelIconsPopIn, TheIconsGrowInOneAfterAnotherEachTimeThePageOpens) {
  test::MenuRig m;
  m.start();
  ASSERT_TRUE(m.tap(part("MainMenuPage", "PlayBtn")));
  // The second visit shows that the icons start small again and do not stay at the full size the
  // first visit left them with.
  for (int visit = 0; visit < 2; ++visit) {
    ASSERT_TRUE(m.tap(part("ThemeSelectionPage", "Theme1Btn")));
    // Both lambdas look the icon up anew at each call, so they give its state at that moment.
    auto scale = [&](int n) { return m.find(icon(1, n))->transform().localScale().x; };
    auto growing = [&](int n) { return tween::isTweening(*m.find(icon(1, n))); };
    // Icon 5 grows the slowest, so it is the one sure to be still small right after the tap.
    EXPECT_LT(scale(5), 0.2f) << "just opened";
    // At 0.45 s icons 1 and 2 are done (0.2 and 0.4 s), while icon 3 needs 0.6 s and is still
    // growing.
    m.run(0.45f);  // icon n takes n x 0.2 s
    for (int n = 1; n <= 5; ++n)
      EXPECT_EQ(growing(n), n >= 3) << n;
    // That makes 1.05 s in all, just past the 1.0 s icon 5 needs.
    m.run(0.6f);
    for (int n = 1; n <= 5; ++n) {
      EXPECT_FALSE(growing(n)) << n;
      EXPECT_NEAR(scale(n), 1, 1e-3f) << n;
    }
    // Back to the theme page, where the next round's Theme1Btn is found.
    ASSERT_TRUE(m.tap(part("LevelSelectionPage", "LS_BackBtn")));
  }
}

TEST(LevelIconsStars, EachIconShowsTheStarsStoredForItsLevelNumber) {
  test::MenuRig m;
  // Position is level number minus one: levels 1 to 3 read 3, 2 and 1, and the 'x' at level 4
  // counts as no stars.
  SV::LevelStars("321x00000000000");
  SV::LevelsUnlocked(4);  // level 5's stars stay dark whatever the string says
  SV::themeProgress(1, "11111");
  m.start();
  ASSERT_TRUE(m.tap(part("MainMenuPage", "PlayBtn")));
  ASSERT_TRUE(m.tap(part("ThemeSelectionPage", "Theme1Btn")));
  m.run(0.6f);
  const int expected[] = {3, 2, 1, 0, 0};
  for (int n = 1; n <= 5; ++n) {
    int lit = 0;
    // Counts the gold sprites, so the number of lit stars is checked but not which of the three
    // they are.
    for (int s = 1; s <= 3; ++s)
      lit += m.find(icon(1, n) + "/Stars/Star" + std::to_string(s))
                         ->getComponent<engine::Image>()
                         ->sprite == "star_gold"
                 ? 1
                 : 0;
    EXPECT_EQ(lit, expected[n - 1]) << "level " << n;
  }
}

// Each route card tells how far the player has come on that route, and the level page is
// titled with the route chosen.
TEST(RoutePages, CardsShowTheirRecordAndTheLevelPageNamesItsRoute) {
  test::MenuRig m;
  // Written straight to the store under the route's own key. "32100" has three levels with stars,
  // hence "3/5 DONE", and 3 + 2 + 1 = 6 of the 15 that five levels can give. Theme 2 has no record
  // and reads as zero.
  StaticVariables::store()->setString("theme1stars", "32100");
  StaticVariables::store()->setString("theme3stars", "10000");
  m.start();
  ASSERT_TRUE(m.tap(part("MainMenuPage", "PlayBtn")));
  auto text = [&](const std::string& path) {
    return m.find(part("ThemeSelectionPage", path))->getComponent<engine::Text>()->text;
  };
  EXPECT_EQ(text("Theme1Btn/LevelsDone"), "3/5 DONE");
  EXPECT_EQ(text("Theme1Btn/StarsWon/Count"), "6/15");
  EXPECT_EQ(text("Theme2Btn/LevelsDone"), "0/5 DONE");
  EXPECT_EQ(text("Theme3Btn/StarsWon/Count"), "1/15");
  ASSERT_TRUE(m.tap(part("ThemeSelectionPage", "Theme3Btn")));
  EXPECT_EQ(m.find(part("LevelSelectionPage", "Title"))->getComponent<engine::Text>()->text,
            "SNOW MOUNTAINS");
}

// --- Garage ------------------------------------------------------------------------------------

std::string garage(const std::string& path) {
  return part("UpgradePage", path);
}

// A snapshot of what the garage shows; take a new one after each tap, since it does not follow
// later changes.
struct GarageView {
  int shown;  // index of the one display shown, -1 when not exactly one
  bool prev, next, select, buy;
};

GarageView view(const test::MenuRig& m) {
  // Filled by position, so the order here must match the order of the fields in GarageView.
  GarageView v{-1, m.active(garage("PrevBtn")), m.active(garage("NextBtn")),
               m.active(garage("SelectBtn")), m.active(garage("BuyBtn"))};
  int n = 0;
  for (int i = 0; i < 5; ++i)
    if (m.active("AllCars/Turntable/TruckDisplay" + std::to_string(i))) {
      v.shown = i;
      ++n;
    }
  // With two displays on, shown would hold the higher index; this turns that case, and none at
  // all, into -1.
  if (n != 1) v.shown = -1;
  return v;
}

TEST(Garage, OpensOnTheTruckBoughtLastAndBrowsesWithoutWrapping) {
  test::MenuRig m;
  m.start();
  toGarage(m, 1, 1);
  GarageView v = view(m);
  // Nothing has been bought, so the garage opens on truck 0, which a new player already owns:
  // Select is offered and Buy is not.
  EXPECT_EQ(v.shown, 0);
  EXPECT_FALSE(v.prev);
  EXPECT_TRUE(v.next);
  EXPECT_TRUE(v.select);
  EXPECT_FALSE(v.buy);
  UpgradeManager& g = *UpgradeManager::_instance;
  // The bars are compared with the manager's own tables, so tuning a truck's figures does not
  // break this test.
  EXPECT_FLOAT_EQ(g.speedDetailImg->fillAmount, g.speedVal[0]);
  EXPECT_FLOAT_EQ(g.handlingDetailImg->fillAmount, g.handlingVal[0]);

  // Called directly because the Prev button is hidden at the first truck and no tap could reach
  // it. The same holds for NextBtnClicked at the last truck below.
  g.PrevBtnClicked();  // the first truck: nothing
  EXPECT_EQ(view(m).shown, 0);
  for (int i = 1; i <= 4; ++i) {
    ASSERT_TRUE(m.tap(garage("NextBtn"))) << i;
    v = view(m);
    EXPECT_EQ(v.shown, i);
    EXPECT_TRUE(v.prev);
    // Next goes away at truck 4, the last one, while Prev is there from truck 1 on.
    EXPECT_EQ(v.next, i < 4);
    EXPECT_TRUE(v.buy) << "not owned";
    EXPECT_EQ(g.carCostText->text, std::to_string(g.carCostAry[static_cast<std::size_t>(i)]));
    EXPECT_FLOAT_EQ(g.accelerationDetailImg->fillAmount,
                    g.accelerationVal[static_cast<std::size_t>(i)]);
  }
  g.NextBtnClicked();  // the last truck: nothing
  EXPECT_EQ(view(m).shown, 4);
  // The index must stop with the display; if it ran on to 5, it would point past the tables of
  // five trucks.
  EXPECT_EQ(UpgradeManager::carIndex, 4);
}

struct BuyCase {
  int coins;
  // Counts from 0, and is also the number of Next taps needed to get there from the opening truck.
  int truck;
  bool bought;
};

class GarageBuy : public ::testing::TestWithParam<BuyCase> {};

TEST_P(GarageBuy, AtTheExactPriceItBuysBelowItNothingHappens) {
  const BuyCase c = GetParam();
  test::MenuRig m;
  SV::TotalCoins(c.coins);
  m.start();
  toGarage(m, 1, 1);
  for (int i = 0; i < c.truck; ++i)
    ASSERT_TRUE(m.tap(garage("NextBtn")));
  // Taken after the browsing, so that any line added later comes from the tap on Buy.
  const std::size_t lines = m.engine.log().lines().size();
  ASSERT_TRUE(m.tap(garage("BuyBtn")));
  const int price = UpgradeManager::_instance->carCostAry[static_cast<std::size_t>(c.truck)];
  // A new player owns truck 0 alone; buying truck 1 turns "10000" into "11000", and a refused
  // purchase leaves it as it was.
  std::string owned = "10000";
  if (c.bought) owned[static_cast<std::size_t>(c.truck)] = '1';
  EXPECT_EQ(SV::VehiclesUnlocked(), owned);
  EXPECT_EQ(SV::TotalCoins(), c.bought ? c.coins - price : c.coins);
  EXPECT_EQ(SV::LatestUpgradeUnlocked(), c.bought ? c.truck : 0);
  // After a purchase Select takes the place of Buy on the same truck, without leaving the page.
  EXPECT_EQ(view(m).select, c.bought);
  EXPECT_EQ(view(m).buy, !c.bought);
  if (!c.bought) {
    EXPECT_EQ(m.engine.log().lines().size(), lines) << "nothing is said";
  }
}

// Trucks 1 and 4 are tried at their price and one coin below it. The balances repeat the prices
// 2500 and 20000 from carCostAry, so they must change along with that table.
INSTANTIATE_TEST_SUITE_P(Balances, GarageBuy,
                         ::testing::Values(BuyCase{2500, 1, true}, BuyCase{2499, 1, false},
                                           BuyCase{0, 4, false}, BuyCase{20000, 4, true},
                                           BuyCase{19999, 4, false}),
                         [](const ::testing::TestParamInfo<BuyCase>& info) {
                           return "Truck" + std::to_string(info.param.truck) + "With" +
                                  std::to_string(info.param.coins) + "Coins";
                         });

TEST(Garage, AfterABuyTheNextOpeningShowsTheTruckBoughtEvenIfAnotherWasSelected) {
  test::MenuRig m;
  SV::TotalCoins(6000);
  SV::VehiclesUnlocked("11000");
  m.start();
  toGarage(m, 1, 1);
  ASSERT_TRUE(m.tap(garage("NextBtn")));
  ASSERT_TRUE(m.tap(garage("NextBtn")));
  ASSERT_TRUE(m.tap(garage("BuyBtn")));  // truck 2, the balance exactly
  EXPECT_EQ(SV::TotalCoins(), 0);
  // Steps back to truck 1 before leaving, so that reopening on truck 2 can only come from the
  // purchase and not from the truck last looked at.
  ASSERT_TRUE(m.tap(garage("PrevBtn")));
  ASSERT_TRUE(m.tap(garage("Upgrade_BackBtn")));
  ASSERT_TRUE(m.tap(icon(1, 1)));
  EXPECT_EQ(view(m).shown, 2);
  EXPECT_TRUE(view(m).next);
  EXPECT_TRUE(view(m).prev);
}

// Browsing says what each truck is to the player, and a purchase shows itself: the truck turns
// from LOCKED with its price (red while the coins fall short) to IN USE, with a badge for a
// moment and the till's chime.
TEST(Garage, EachTruckSaysInUseOwnedOrLockedAndAPurchaseShowsItself) {
  test::MenuRig m;
  // 3000 coins cover truck 1 at 2500 but not truck 3 at 12000, which gives both price colours in
  // one pass.
  SV::TotalCoins(3000);
  SV::VehiclesUnlocked("10100");
  m.start();
  toGarage(m, 1, 1);
  auto status = [&] {
    return m.engine.find(garage("StatusPanel/StatusText"))->getComponent<engine::Text>()->text;
  };
  auto price = [&] {
    return m.engine.find(garage("BuyBtn/CarCostText"))->getComponent<engine::Text>();
  };
  EXPECT_EQ(status(), "IN USE");
  ASSERT_TRUE(m.tap(garage("NextBtn")));
  EXPECT_EQ(status(), "LOCKED");
  EXPECT_EQ(price()->text, "2500");
  EXPECT_EQ(price()->color, engine::Color::white()) << "affordable";
  ASSERT_TRUE(m.tap(garage("NextBtn")));
  // Truck 2 is owned but is not the one bought last, so it reads OWNED and not IN USE.
  EXPECT_EQ(status(), "OWNED");
  ASSERT_TRUE(m.tap(garage("NextBtn")));
  EXPECT_EQ(status(), "LOCKED");
  EXPECT_NE(price()->color, engine::Color::white()) << "12000 is out of reach";
  // Two steps back from truck 3 lead to truck 1, the one within reach.
  ASSERT_TRUE(m.tap(garage("PrevBtn")));
  ASSERT_TRUE(m.tap(garage("PrevBtn")));
  EXPECT_FALSE(m.active(garage("BoughtBadge")));
  ASSERT_TRUE(m.tap(garage("BuyBtn")));
  EXPECT_EQ(status(), "IN USE") << "the truck bought last is the one driven";
  EXPECT_TRUE(m.active(garage("BoughtBadge")));
  EXPECT_TRUE(m.engine.find(page("UpgradePage"))->getComponent<engine::AudioSource>()->isPlaying());
  // The badge hides itself; two seconds are enough for it to be gone.
  m.run(2);
  EXPECT_FALSE(m.active(garage("BoughtBadge")));
}

TEST(Garage, SelectingRecordsTheTruckAndLoadsTheLoadingSceneAThirdOfASecondLater) {
  test::MenuRig m;
  SV::VehiclesUnlocked("11000");
  // The truck bought last is 0 and the one selected is 1, so drivenTruck shows which of the two
  // wins.
  SV::LatestUpgradeUnlocked(0);
  m.start();
  toGarage(m, 2, 1);
  ASSERT_TRUE(m.tap(garage("NextBtn")));
  ASSERT_TRUE(m.tap(garage("SelectBtn")));
  EXPECT_EQ(SV::currentVehicleNumber, 1);
  EXPECT_EQ(SV::drivenTruck(), 1) << "the selected truck drives, not the one bought last";
  // The menu is still there after 0.3 s and gone after 0.4 s, which brackets the delay of a third
  // of a second.
  m.run(0.3f);
  EXPECT_EQ(m.engine.scenes().activeName(), "MainMenu");
  m.run(0.1f);
  EXPECT_EQ(m.engine.scenes().activeName(), "Loading");
}

TEST(Garage, AShortOrGarbledTruckStringShowsTrucksUnownedAndNeverCrashes) {
  for (const char* owned : {"", "1", "x1", "1?1"}) {
    test::MenuRig m;
    SV::VehiclesUnlocked(owned);
    // No truck has index 9: the garage falls back to truck 0 and logs that 9 is not in the garage,
    // for every string tried.
    SV::LatestUpgradeUnlocked(9);  // past the last truck
    m.start();
    toGarage(m, 1, 1);
    const std::string s = owned;
    // The length is checked first, so trucks beyond a short string count as not owned. In "1?1"
    // trucks 0 and 2 are owned.
    auto isOwned = [&](int i) { return i < static_cast<int>(s.size()) && s[i] == '1'; };
    EXPECT_EQ(view(m).shown, 0) << owned;
    EXPECT_EQ(view(m).select, isOwned(0)) << owned;
    for (int i = 1; i <= 4; ++i) {
      ASSERT_TRUE(m.tap(garage("NextBtn")));
      EXPECT_EQ(view(m).select, isOwned(i)) << owned << " " << i;
      EXPECT_EQ(view(m).buy, !isOwned(i)) << owned << " " << i;
    }
    EXPECT_TRUE(m.engine.log().contains("is not in the garage"));
  }
}

// --- Sound ------------------------------------------------------------------------------------

std::string soundCaption(const test::MenuRig& m) {
  // The settings page is closed during some of these checks, so the caption has to be looked up
  // among inactive objects too.
  return m.engine.findIncludingInactive(part("SettingsPage", "SettingsPanel/SoundText"))
      ->getComponent<engine::Text>()
      ->text;
}
float captionAlpha(const test::MenuRig& m) {
  return m.engine.findIncludingInactive(part("SettingsPage", "SettingsPanel/SoundText"))
      ->getComponent<engine::Text>()
      ->color.a;
}

TEST(SoundSetting, AFreshInstallStoresOnAndEachToggleFlipsCaptionFaceAndVolume) {
  test::MenuRig m;
  m.start();
  // Starting the menu writes the missing setting at once, before the settings page has been
  // opened.
  EXPECT_EQ(SV::store()->getString("sound"), "On");
  EXPECT_EQ(soundCaption(m), "Sound \n ON");
  EXPECT_EQ(m.engine.listenerVolume(), 1);

  ASSERT_TRUE(m.tap(part("MainMenuPage", "SettingsPage")));
  const std::string toggle = part("SettingsPage", "SettingsPanel/SoundBtn");
  struct Expect {
    const char* stored;
    const char* caption;
    float alpha, volume;
    const char* face;
  };
  // The setting begins as On, so the first tap gives Off. Three taps end on Off, which the reload
  // below relies on.
  for (const Expect x : {Expect{"Off", "Sound \n OFF", 0.7f, 0, "speaker_off"},
                         Expect{"On", "Sound \n ON", 1, 1, "speaker"},
                         Expect{"Off", "Sound \n OFF", 0.7f, 0, "speaker_off"}}) {
    ASSERT_TRUE(m.tap(toggle));
    EXPECT_EQ(SV::store()->getString("sound"), x.stored);
    EXPECT_EQ(soundCaption(m), x.caption);
    EXPECT_FLOAT_EQ(captionAlpha(m), x.alpha);
    EXPECT_EQ(m.engine.listenerVolume(), x.volume);
    EXPECT_EQ(m.find(toggle + "/Icon")->getComponent<engine::Image>()->sprite, x.face);
  }
  // Off is kept: the next visit of the menu starts silent, before the page is opened.
  m.engine.scenes().load("MainMenu");
  m.frames(2);
  EXPECT_EQ(m.engine.listenerVolume(), 0);
  EXPECT_FLOAT_EQ(captionAlpha(m), 0.7f);
}

TEST(SoundSetting, AToggleWithoutACaptionStillSwitchesFaceAndVolume) {
  test::MenuRig m;
  m.start();
  SoundBtn* t = nullptr;
  GameObject* face = nullptr;
  // The key and the face are assigned in the same batch that creates the toggle, before the next
  // frame runs. No caption is ever given to it.
  m.engine.batch([&] {
    GameObject& o = m.engine.createObject("BareToggle");
    face = &m.engine.createObject("Face", &o);
    face->addComponent<engine::Image>();
    t = &o.addComponent<SoundBtn>();
    // A key of its own keeps this toggle's state apart from the menu's "sound", though both act on
    // the one listener volume.
    t->SoundString = "sound2";
    t->Btn_Sound = face;
  });
  m.frames(1);
  EXPECT_EQ(SV::store()->getString("sound2"), "On") << "written as the toggle is created";
  t->SoundBtnAct();
  EXPECT_EQ(face->getComponent<engine::Image>()->sprite, "sound_off");
  EXPECT_EQ(m.engine.listenerVolume(), 0);
  EXPECT_EQ(SV::store()->getString("sound2"), "Off");
}

// Leaving the pause page gives back the volume the setting calls for, not always full volume.
TEST(SoundSetting, LeavingThePausePageRestoresTheStoredSettingsVolume) {
  struct Case {
    const char* setting;
    const char* exit;
    float volume;
  };
  for (const Case c : {Case{"Off", "Pause_CloseBtn", 0}, Case{"On", "Pause_CloseBtn", 1},
                       Case{"Off", "Pause_RetryBtn", 0}, Case{"Off", "PausePage_HomeBtn", 0},
                       Case{"On", "PausePage_HomeBtn", 1}}) {
    test::InGameRig rig;
    // Stored before the level starts, and each case gets a new rig, so no volume carries over from
    // the case before.
    SV::store()->setString("sound", c.setting);
    rig.start(1, 1);
    rig.acceptBriefing();
    IngameUIHandler& hud = *IngameUIHandler::instance;
    hud.OnButtonClick("PauseBtn");
    // Pausing is silent under either setting, so a volume of 1 after the exit must have been put
    // back by that exit.
    EXPECT_EQ(rig.engine.listenerVolume(), 0);
    hud.OnButtonClick(c.exit);
    EXPECT_EQ(rig.engine.listenerVolume(), c.volume) << c.setting << " " << c.exit;
  }
}

}  // namespace
