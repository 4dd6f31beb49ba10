#include "game/ui/toast_message.h"

#include <gtest/gtest.h>

#include "game/ui/ui_fixture.h"
#include "platform/ui/ui.h"

using namespace engine;

namespace {

struct ToastFixture : uitest::UiFixture {
  GameObject* box = nullptr;
  Text* text = nullptr;
  ToastFixture() {
    engine.batch([&] {
      GameObject& canvas = engine.createObject("Canvas");
      canvas.addComponent<Canvas>();
      // Off the origin, so local and world positions differ and x() has to read the local one.
      canvas.transform().setPosition({640, 360, 0});
      box = &engine.createObject("ToastBox", &canvas);
      box->transform().setLocalPosition({-2500, 200, 0});
      text = &engine.createObject("Label", box).addComponent<Text>();
      engine.createObject("Toasts").addComponent<ToastMessage>();
    });
  }
  float x() const { return box->transform().localPosition().x; }
};

TEST_F(ToastFixture, ToastSlidesInStaysAndSlidesOut) {
  ASSERT_EQ(ToastMessage::toastBox.get(), box);
  ToastMessage::ShowToast("500 Coins Added Successfully");
  EXPECT_EQ(text->text, "500 Coins Added Successfully");
  advance(0.175);
  EXPECT_GT(x(), 0);  // the spring overshoots its mark on the way in
  // At 0.355 s the slide in is over and the box rests exactly on 0.
  advance(0.18);
  EXPECT_EQ(x(), 0);
  EXPECT_EQ(box->transform().localPosition().y, 200);
  advance(1.6);  // 1.955 s: still shown
  EXPECT_EQ(x(), 0);
  advance(0.1);
  EXPECT_LT(x(), 0);
  advance(0.3);  // 2.355 s
  EXPECT_EQ(x(), -2500);
}

TEST_F(ToastFixture, PausedGameHoldsTheToastAndASecondToastChangesTheTextAtOnce) {
  ToastMessage::ShowToast("100 Coins Added Successfully");
  advance(0.1);
  engine.time().setTimeScale(0);
  const float held = x();
  // Five seconds of frames, longer than a whole toast lasts, yet the box must not move.
  frames(300);
  EXPECT_EQ(x(), held);
  engine.time().setTimeScale(1);
  advance(0.5);
  ToastMessage::ShowToast("250 Coins Added Successfully");
  EXPECT_EQ(text->text, "250 Coins Added Successfully");
  advance(3);
  EXPECT_EQ(x(), -2500);  // both pairs of moves have run out
}

TEST(ToastMessageAlone, WithoutAToastBoxNothingIsShown) {
  Engine engine;
  engine.log().setEcho(false);
  // Added by hand because this test avoids the fixture, which would create a box.
  engine.addSystem<tween::TweenSystem>();
  engine.createObject("Toasts").addComponent<ToastMessage>();
  EXPECT_TRUE(engine.log().contains("ToastMessage::no ToastBox in the scene"));
  ToastMessage::ShowToast("ignored");
  engine.runFrame(uitest::kFrame);
}

// The first-launch popups are built over the menu, and each canvas has its own box: the toasts of
// the one built last must show in front of it, on its own box, not on the menu's underneath.
TEST_F(ToastFixture, ACanvasWithItsOwnBoxShowsToastsThere) {
  GameObject* own = nullptr;
  engine.batch([&] {
    GameObject& popups = engine.createObject("Popups");
    popups.addComponent<Canvas>();
    own = &engine.createObject("ToastBox", &popups);
    engine.createObject("Label", own).addComponent<Text>();
    popups.addComponent<ToastMessage>();
  });
  EXPECT_EQ(ToastMessage::toastBox.get(), own);
  EXPECT_NE(own, box);
}

}  // namespace
