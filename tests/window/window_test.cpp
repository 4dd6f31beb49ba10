// Window events as the game sees them: SDL events pushed into SDL's own queue come out as plain
// input events in the UI's frame (drawable pixels, y up).
#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/log.h"
#include "support/system_leaks.h"

namespace engine {
namespace {

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    log.setEcho(false);
    WindowOptions options;
    options.width = 400;
    options.height = 300;
    options.resizable = false;
    window = Window::create(options, log);
    if (!window) GTEST_SKIP() << "no display";
    window->pollEvents();  // whatever the window manager said on opening
  }

  void TearDown() override {
    if (window) test::checkLeaksBeforeClosingTheWindow();
  }

  const InputEvent* pushAndPoll(SDL_Event e) {
    SDL_PushEvent(&e);
    for (const InputEvent& ev : window->pollEvents())
      if (ev.type != InputEventType::FocusGained && ev.type != InputEventType::FocusLost &&
          ev.type != InputEventType::Resized)
        return &ev;
    return nullptr;
  }

  Log log;
  std::unique_ptr<Window> window;
};

TEST_F(WindowTest, TranslatesKeysPointersTouchesAndGamepads) {
  PixelSize px = window->drawableSize();
  ASSERT_GT(px.width, 0);
  const float w = static_cast<float>(px.width), h = static_cast<float>(px.height);
  const float ratio = w / window->windowSize().width;

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_SPACE;
  const InputEvent* ev = pushAndPoll(key);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, InputEventType::KeyDown);
  EXPECT_EQ(ev->name, "Space");
  EXPECT_FALSE(ev->repeat);

  key.type = SDL_KEYUP;
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  ev = pushAndPoll(key);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, InputEventType::KeyUp);
  EXPECT_EQ(ev->name, "Escape");

  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 10;
  click.button.y = 20;  // 20 below the top edge
  ev = pushAndPoll(click);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, InputEventType::PointerDown);
  EXPECT_EQ(ev->pointer, PointerKind::Mouse);
  EXPECT_EQ(ev->id, 1);
  EXPECT_FLOAT_EQ(ev->position.x, 10 * ratio);
  EXPECT_FLOAT_EQ(ev->position.y, h - 20 * ratio);

  click.button.which = SDL_TOUCH_MOUSEID;  // the mouse copy of a touch is not reported twice
  EXPECT_FALSE(pushAndPoll(click));

  SDL_Event finger{};
  finger.type = SDL_FINGERUP;
  finger.tfinger.fingerId = 3;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.25f;  // near the top
  ev = pushAndPoll(finger);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, InputEventType::PointerUp);
  EXPECT_EQ(ev->pointer, PointerKind::Touch);
  EXPECT_EQ(ev->id, 3);
  EXPECT_FLOAT_EQ(ev->position.x, 0.25f * w);
  EXPECT_FLOAT_EQ(ev->position.y, 0.75f * h);

  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  axis.caxis.value = -32768;
  ev = pushAndPoll(axis);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, InputEventType::GamepadAxis);
  EXPECT_EQ(ev->name, "leftx");
  EXPECT_FLOAT_EQ(ev->value, -1.0f);

  SDL_Event button{};
  button.type = SDL_CONTROLLERBUTTONDOWN;
  button.cbutton.button = SDL_CONTROLLER_BUTTON_START;
  ev = pushAndPoll(button);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, InputEventType::GamepadButtonDown);
  EXPECT_EQ(ev->name, "start");

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ev = pushAndPoll(quit);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, InputEventType::Quit);
}

// The renderer's texture thread keeps a hidden second window, so SDL no longer sends a quit when
// the player closes the game's window: the close itself must be one, and the hidden window's
// own events must not reach the game.
TEST_F(WindowTest, WithASharedContextClosingTheWindowStillQuits) {
  std::unique_ptr<SharedGlContext> shared = window->createSharedContext();
  ASSERT_TRUE(shared);
  bool currentThere = false;
  std::thread([&] {
    currentThere = shared->makeCurrent();
    if (currentThere) shared->release();
  }).join();
  EXPECT_TRUE(currentThere);
  const Uint32 gameWindow = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  ASSERT_NE(gameWindow, 0u);

  SDL_Event other{};
  other.type = SDL_WINDOWEVENT;
  other.window.event = SDL_WINDOWEVENT_CLOSE;
  other.window.windowID = gameWindow + 1000;
  EXPECT_FALSE(pushAndPoll(other));

  SDL_Event close = other;
  close.window.windowID = gameWindow;
  const InputEvent* ev = pushAndPoll(close);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->type, InputEventType::Quit);
}

}  // namespace
}  // namespace engine
