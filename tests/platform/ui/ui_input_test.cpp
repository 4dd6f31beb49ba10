// Pointer presses on the widgets, and window events turned into the engine's input.
#include "platform/ui/ui_input.h"

#include <gtest/gtest.h>

#include "platform/window/window_input.h"
#include "support/scene_input.h"

namespace engine {
namespace {

// A 1280 x 720 canvas with two overlapping buttons (B drawn over A) and a tap-through label.
class UiInputTest : public ::testing::Test {
 protected:
  UiInputTest() {
    e.log().setEcho(false);
    GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<Canvas>();
    // Positions count from the canvas centre (640, 360), so A covers x 490 to 790 and B covers 590
    // to 890, both y 310 to 410. They overlap from 590 to 790; the points used in the tests follow
    // from this.
    a = &button(canvas, "A", {0, 0}, {300, 100});
    b = &button(canvas, "B", {100, 0}, {300, 100});
    GameObject& label = e.createObject("Label", &b->gameObject());
    label.addComponent<RectTransform>().sizeDelta = {300, 100};
    label.addComponent<Text>().text = "B";  // texts take no taps: the press reaches B
    e.runFrame(0.02f);
  }
  Button& button(GameObject& parent, const std::string& name, Vec2 at, Vec2 size) {
    GameObject& o = e.createObject(name, &parent);
    o.addComponent<RectTransform>().sizeDelta = size;
    o.transform().setLocalPosition({at.x, at.y, 0});
    o.addComponent<Image>();
    auto& btn = o.addComponent<Button>();
    // The name is captured by value because the parameter may refer to a temporary that is gone
    // before any click. Each click appends its button's name, so the string records both count and
    // order.
    btn.onClick.add([this, name] { clicks += name; });
    return btn;
  }
  void frame() { e.runFrame(0.02f); }

  Engine e;
  // Needs e to be built first, so it must stay declared after it.
  UiInputSystem& ui = uiInput(e);
  Button* a = nullptr;
  Button* b = nullptr;
  std::string clicks;
};

TEST_F(UiInputTest, AClickIsAReleaseOverTheButtonThatWasPressed) {
  const Vec2 onlyA{500, 360}, both{700, 360}, nothing{100, 100};
  ui.pointerDown(UiInputSystem::kMousePointer, both);
  frame();
  EXPECT_TRUE(b->pressed) << "the later sibling is on top";
  EXPECT_FALSE(a->pressed);
  // The press alone must not click; the name appears only after the release.
  EXPECT_EQ(clicks, "");
  ui.pointerUp(UiInputSystem::kMousePointer, both);
  frame();
  EXPECT_FALSE(b->pressed);
  EXPECT_EQ(clicks, "B");

  // Pressed on A, released elsewhere (over B, or over nothing): no click.
  for (Vec2 away : {both, nothing}) {
    ui.pointerDown(1, onlyA);
    ui.pointerMove(1, away);
    frame();
    EXPECT_TRUE(a->pressed) << "held wherever the finger goes";
    ui.pointerUp(1, away);
    frame();
    EXPECT_FALSE(a->pressed);
  }
  // Still just the first click: a press begun on A and let go over B counts for neither button.
  EXPECT_EQ(clicks, "B");

  // A label that takes taps covers the buttons; a disabled button swallows the press.
  b->gameObject().child(0)->getComponent<Text>()->raycastTarget = true;
  // Down and up arrive before a single frame runs, and the quick tap must still count as a click.
  ui.pointerDown(2, both);
  ui.pointerUp(2, both);
  frame();
  EXPECT_EQ(clicks, "BB") << "the label is B's child: the press goes up to B";
  // A also lies under this point, so the unchanged string below shows that a disabled B does not
  // let the press fall through to A.
  b->interactable = false;
  ui.pointerDown(2, both);
  ui.pointerUp(2, both);
  frame();
  EXPECT_EQ(clicks, "BB");
  EXPECT_FALSE(b->pressed);
}

TEST_F(UiInputTest, EachFingerHoldsItsOwnButtonUntilItOrTheFocusLetsGo) {
  ui.pointerDown(10, {500, 360});  // A
  ui.pointerDown(11, {850, 360});  // B
  ui.pointerDown(12, {850, 380});  // B again
  frame();
  EXPECT_TRUE(a->pressed);
  EXPECT_TRUE(b->pressed);
  // Counts pointers, not buttons: two of the three are on B.
  EXPECT_EQ(ui.captured(), 3u);
  // This finger's release clicks B even though another finger still keeps it pressed.
  ui.pointerUp(11, {850, 360});
  frame();
  EXPECT_TRUE(b->pressed) << "a second finger still holds it";
  EXPECT_EQ(clicks, "B");
  ui.cancelAll();
  frame();
  EXPECT_FALSE(a->pressed);
  EXPECT_FALSE(b->pressed);
  EXPECT_EQ(clicks, "B") << "letting go on focus loss is no click";
  EXPECT_EQ(ui.captured(), 0u);
}

TEST_F(UiInputTest, WindowEventsReachKeysAxesPointersAndTheBackKey) {
  WindowInput in(e);
  in.apply(test::inputEvent(InputEventType::KeyDown, "Up"));
  in.apply(test::inputEvent(InputEventType::KeyDown, "Up"));  // auto-repeat
  in.apply(test::inputEvent(InputEventType::KeyDown, "AC Back"));
  in.apply(test::inputEvent(InputEventType::GamepadAxis, "leftx", -0.6f, 3));
  in.apply(test::inputEvent(InputEventType::GamepadAxis, "righttrigger", 0.8f, 3));
  // The last argument is the device: the axes came from pad 3 and this button from pad 4, yet both
  // are read under the same "Gamepad" names.
  in.apply(test::inputEvent(InputEventType::GamepadButtonDown, "x", 0, 4));  // a second pad brakes
  InputEvent press = test::inputEvent(InputEventType::PointerDown, {}, 0, 1);
  press.position = {500, 360};
  in.apply(press);
  frame();
  // Held by reference, so the checks after later frames read the current state and not a copy from
  // here.
  const Input& input = e.input();
  EXPECT_TRUE(input.getKeyDown("Up"));
  EXPECT_TRUE(input.getKeyDown("Escape")) << "the system back key is the game's back key";
  EXPECT_TRUE(input.getKey("Gamepad x")) << "a second pad's button";
  EXPECT_FLOAT_EQ(input.axis("Gamepad leftx"), -0.6f);
  EXPECT_FLOAT_EQ(input.axis("Gamepad righttrigger"), 0.8f);
  EXPECT_FLOAT_EQ(input.axis("Gamepad lefttrigger"), 0);
  EXPECT_TRUE(input.pointer().pressed);
  EXPECT_TRUE(a->pressed);

  in.apply(test::inputEvent(InputEventType::GamepadAxis, "leftx", 0.05f,
                            3));  // raw: the dead zone is a binding
  in.apply(test::inputEvent(InputEventType::GamepadButtonDown, "b", 0, 3));
  frame();
  EXPECT_FLOAT_EQ(input.axis("Gamepad leftx"), 0.05f);
  EXPECT_TRUE(input.getKey("Escape"));

  // Focus lost: nothing stays held, nothing is clicked.
  in.apply(test::inputEvent(InputEventType::FocusLost));
  frame();
  EXPECT_FALSE(input.anyKeyHeld());
  EXPECT_EQ(input.axis("Gamepad leftx"), 0);
  EXPECT_EQ(input.axis("Gamepad righttrigger"), 0);
  EXPECT_FALSE(input.pointer().held);
  EXPECT_FALSE(a->pressed);
  EXPECT_EQ(clicks, "");
}

}  // namespace
}  // namespace engine
