/*
 * Exercises the rate and share prompts from tap to result, on an engine whose link opener and
 * share sheet record what they are given. SetUp binds a temporary preference store, build creates
 * the popups and the toast, and the tests then tap buttons by path and step frames. The answers
 * are remembered in that store, which is why a prompt that was accepted does not open again. The
 * last two tests look at the sharing code on engines of their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/engagement/rate_popup.h"
#include "game/engagement/share_app.h"
#include "game/engagement/share_popup.h"
#include "game/progress/static_variables.h"
#include "game/scenes/prompt_popups.h"
#include "game/ui/toast_message.h"
#include "platform/core/engine.h"
#include "platform/share/share_sheet.h"
#include "platform/storage/prefs.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "platform/url/url_opener.h"
#include "support/temp_dir.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kStorePage =
    "https://play.google.com/store/apps/details?id=com.tarvelgames.cargohaul";

// The member order matters: members are destroyed in reverse, so the preference store goes first
// and the folder that holds its file goes last.
struct Prompts : ::testing::Test {
  test::TempDir dir;
  engine::Engine engine;
  std::unique_ptr<engine::PreferenceStore> prefs;
  engine::RecordingUrlOpener* opener = nullptr;
  engine::MemoryShareSheet* sheet = nullptr;

  void SetUp() override {
    engine.log().setEcho(false);
    prefs = engine::PreferenceStore::open(dir / "prefs.sqlite", engine.log());
    StaticVariables::bindStore(prefs.get());
    engine.addSystem<tween::TweenSystem>();
    opener = &engine.addSystem<engine::RecordingUrlOpener>();
    sheet = &engine.addSystem<engine::MemoryShareSheet>();
  }
  // The binding is static and would outlive the fixture, so it is cleared before the store is
  // destroyed.
  void TearDown() override { StaticVariables::bindStore(nullptr); }
  // Kept apart from SetUp because the tests with their own engine need no canvas here. The toast
  // box and its text are created before the ToastMessage that shows them.
  void build() {
    engine.batch([&] {
      engine::GameObject& canvas = engine.createObject("Canvas");
      canvas.addComponent<engine::Canvas>();
      scenes::buildPromptPopups(engine, canvas);
      engine::GameObject& box = engine.createObject("ToastBox", &canvas);
      box.addComponent<engine::RectTransform>();
      engine.createObject("Message", &box).addComponent<engine::Text>();
      canvas.addComponent<ToastMessage>();
    });
    engine.runFrame(kFrame);
  }
  void run(float seconds) {
    // Adding a half rounds to the nearest frame, so 0.95 s gives 57 frames even when the division
    // lands just below that.
    const int n = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < n; ++i)
      engine.runFrame(kFrame);
  }
  bool shown(const std::string& path) {
    engine::GameObject* o = engine.findIncludingInactive(path);
    return o && o->activeInHierarchy();
  }
  // Uses find, unlike shown, so a button that is switched off is not looked up. A missing object
  // or button gives false rather than a crash.
  bool tap(const std::string& path) {
    engine::GameObject* o = engine.find(path);
    auto* b = o ? o->getComponent<engine::Button>() : nullptr;
    return b && b->click();
  }
  // Draws the row as text, so a failure shows at once which stars are lit: two stars read as
  // "**...".
  std::string filled() {
    std::string out;
    for (int i = 1; i <= 5; ++i)
      out += shown("Canvas/RatePopup/Popup/Star" + std::to_string(i) + "/Filled") ? '*' : '.';
    return out;
  }
};

TEST_F(Prompts, StarsChooseBetweenTheStoreAndAThankYou) {
  build();
  RatePopup::instance->OpenRatePopup();
  ASSERT_TRUE(shown("Canvas/RatePopup/Popup"));
  EXPECT_TRUE(shown("Canvas/RatePopup/Bg"));
  struct Case {
    int star;
    const char* filled;
    bool rate;
  };
  // The order jumps up and down on purpose of the check: going from 4 to 2 must put stars out, and
  // from 2 to 5 light them again. Four and five stars offer the store, fewer a thank-you. The row
  // for 3 comes last because the next step needs the thank-you button.
  const Case cases[] = {{4, "****.", true},
                        {2, "**...", false},
                        {5, "*****", true},
                        {1, "*....", false},
                        {3, "***..", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(tap("Canvas/RatePopup/Popup/Star" + std::to_string(c.star)));
    EXPECT_EQ(filled(), c.filled) << "star " << c.star;
    EXPECT_EQ(shown("Canvas/RatePopup/Popup/RateBtn"), c.rate) << "star " << c.star;
    EXPECT_EQ(shown("Canvas/RatePopup/Popup/ThankyouBtn"), !c.rate) << "star " << c.star;
  }
  // A thank-you closes without counting: the next listed level asks again, with no stars.
  ASSERT_TRUE(tap("Canvas/RatePopup/Popup/ThankyouBtn"));
  EXPECT_FALSE(shown("Canvas/RatePopup/Popup"));
  EXPECT_FALSE(shown("Canvas/RatePopup/Bg"));
  EXPECT_EQ(RatePopup::GameRated(), 0);
  engine.findIncludingInactive("Canvas/RatePopup")->setActive(false);  // the behaviour goes off
  engine.findIncludingInactive("Canvas/RatePopup")->setActive(true);
  RatePopup::instance->OpenRatePopup();
  EXPECT_TRUE(shown("Canvas/RatePopup/Popup"));
  EXPECT_EQ(filled(), ".....");
}

TEST_F(Prompts, RatingSendsToTheStorePageOnceAndClosesASecondLater) {
  build();
  RatePopup::instance->OpenRatePopup();
  // Gives the popup time to finish opening before the tap.
  run(0.4f);
  tap("Canvas/RatePopup/Popup/Star5");
  ASSERT_TRUE(tap("Canvas/RatePopup/Popup/RateBtn"));
  EXPECT_EQ(opener->opened, std::vector<std::string>{kStorePage});
  EXPECT_EQ(prefs->getInt("ratethegame"), 1);
  // The popup is still there 0.95 s after the rate and gone at 1.05 s, which places the close at
  // about one second.
  run(0.95f);
  EXPECT_TRUE(shown("Canvas/RatePopup/Popup"));
  run(0.1f);
  EXPECT_FALSE(shown("Canvas/RatePopup/Popup"));
  EXPECT_FALSE(shown("Canvas/RatePopup/Bg"));
  RatePopup::instance->OpenRatePopup();
  EXPECT_FALSE(shown("Canvas/RatePopup/Popup")) << "after a rate it never opens again";
}

TEST_F(Prompts, SharingCopiesTheInvitationAndSaysSo) {
  build();
  SharePopup::instance->OpenShare();
  ASSERT_TRUE(shown("Canvas/SharePopup/Popup"));
  ASSERT_TRUE(tap("Canvas/SharePopup/Popup/ShareBtn"));
  EXPECT_EQ(sheet->subject, "Cargo Haul");
  EXPECT_EQ(sheet->clipboard,
            std::string("Hey..! PLAY THIS AWESOME GAME. GET IT ON THE PLAYSTORE AT LINK @ ") +
                kStorePage);
  EXPECT_EQ(ToastMessage::toastBox->getComponentInChildren<engine::Text>(true)->text,
            "Share text copied to the clipboard");
  // The flag is already stored while the popup is still open, so the offer counts as used before
  // the delayed close.
  EXPECT_EQ(prefs->getInt("share"), 1);
  run(1.05f);
  EXPECT_FALSE(shown("Canvas/SharePopup/Popup"));
  EXPECT_FALSE(shown("Canvas/SharePopup/Bg"));
  SharePopup::instance->OpenShare();
  EXPECT_FALSE(shown("Canvas/SharePopup/Popup")) << "shared once: never offered again";
}

// The address is the configured page followed by "?id=" and the identifier. A separate engine is
// needed because the options are given at construction.
TEST_F(Prompts, TheStorePageFollowsTheSettingAndTheIdentifier) {
  engine::Engine::Options options;
  options.app.identifier = "com.example.truck";
  options.app.storeDetailsPage = "https://store.example/apps/details";
  engine::Engine other(options);
  EXPECT_EQ(ShareApp::StorePageUrl(other),
            "https://store.example/apps/details?id=com.example.truck");
}

TEST_F(Prompts, WithoutAShareSheetThePlayerIsTold) {
  // This engine has the tween system and a toast but no share sheet, so ShareGame has to take its
  // other path and tell the player.
  engine::Engine bare;
  bare.log().setEcho(false);
  bare.addSystem<tween::TweenSystem>();
  ShareApp* share = nullptr;
  bare.batch([&] {
    engine::GameObject& canvas = bare.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::GameObject& box = bare.createObject("ToastBox", &canvas);
    box.addComponent<engine::RectTransform>();
    bare.createObject("Message", &box).addComponent<engine::Text>();
    canvas.addComponent<ToastMessage>();
    share = &canvas.addComponent<ShareApp>();
  });
  share->ShareGame();
  EXPECT_EQ(ToastMessage::toastBox->getComponentInChildren<engine::Text>(true)->text,
            "Sharing is not available here");
}

}  // namespace
