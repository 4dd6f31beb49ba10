#include "platform/window/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/core/log.h"

namespace engine {

// Owns the SDL handles. Window and context stay null until create fills them in, and the
// destructor copes with either still missing.
struct Window::Impl {
  Log& log;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::vector<SDL_GameController*> gamepads;
  // Refilled by pollEvents, which hands out a reference to this vector rather than a copy.
  std::vector<InputEvent> events;
  static constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;

  explicit Impl(Log& l) : log(l) {}
  ~Impl() {
    // Teardown runs in reverse order of creation: pads and context go before the window, and all
    // of them before the subsystems they belong to are shut down.
    for (SDL_GameController* pad : gamepads)
      SDL_GameControllerClose(pad);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    // SDL counts subsystem users, so this balances the one SDL_InitSubSystem call in create. An
    // Impl must therefore only be made after that call succeeded.
    SDL_QuitSubSystem(kSubsystems);
    // The last SDL user out shuts SDL down, which also closes what it opened on the side (its
    // D-Bus connection); audio or anyone else still in keeps it up.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  // Window coordinates (y down) to drawable pixels with y up, the UI's frame. They differ by
  // the pixel ratio on high-DPI screens.
  Vec2 toPixels(float x, float y) const {
    // For a 1280x720 window with a 2560x1440 drawable both scales are 2, so the mouse at (100, 50)
    // becomes (200, 1440 - 100) = (200, 1340). The lower bound of 1 keeps a zero window size from
    // dividing by zero.
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    float sx = static_cast<float>(dw) / std::max(ww, 1),
          sy = static_cast<float>(dh) / std::max(wh, 1);
    return {x * sx, static_cast<float>(dh) - y * sy};
  }

  // The returned reference is good only until the next push, which may move the vector's storage.
  // Callers fill in the event at once.
  InputEvent& push(InputEventType type) {
    events.emplace_back();
    events.back().type = type;
    return events.back();
  }

  void translate(const SDL_Event& e);
};

// Appends at most one InputEvent for each SDL event; kinds without a case are dropped.
void Window::Impl::translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      push(InputEventType::Quit);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      InputEvent& ev =
          push(e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp);
      // Scancodes name the physical key by its place on a US layout, so "W" stays the same key
      // whatever layout the user has chosen.
      ev.name = SDL_GetScancodeName(e.key.keysym.scancode);
      ev.repeat = e.key.repeat != 0;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
      InputEvent& ev = push(e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown
                                                          : InputEventType::PointerUp);
      // SDL numbers the left button 1, which is the value WindowInput::pointer tests for.
      ev.id = e.button.button;
      ev.position = toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      // A move carries no button, so the id keeps its default.
      InputEvent& ev = push(InputEventType::PointerMove);
      ev.position = toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      InputEventType type = e.type == SDL_FINGERDOWN ? InputEventType::PointerDown
                            : e.type == SDL_FINGERUP ? InputEventType::PointerUp
                                                     : InputEventType::PointerMove;
      InputEvent& ev = push(type);
      ev.pointer = PointerKind::Touch;
      ev.id = static_cast<int64_t>(e.tfinger.fingerId);
      int dw = 0, dh = 0;
      SDL_GL_GetDrawableSize(window, &dw, &dh);
      // SDL gives finger positions as fractions of the window, so they scale straight to pixels
      // without toPixels. On a 2560x1440 drawable, (0.25, 0.25) becomes (640, 1080) after the y
      // flip.
      ev.position = {e.tfinger.x * dw, (1.0f - e.tfinger.y) * dh};
      break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      // In this event "which" is a device index, whereas in the removal, button and axis events it
      // is an instance id. The id sent on is therefore read back from the opened pad, so that all
      // events of one pad carry the same id.
      SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
      if (!pad) {
        log.error(std::string("window: cannot open gamepad: ") + SDL_GetError());
        break;
      }
      gamepads.push_back(pad);
      InputEvent& ev = push(InputEventType::GamepadAdded);
      ev.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      const char* name = SDL_GameControllerName(pad);
      log.info(std::string("window: gamepad connected: ") + (name ? name : "unnamed"));
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = std::find_if(gamepads.begin(), gamepads.end(), [&](SDL_GameController* pad) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which;
      });
      // A pad that failed to open is not in the list, yet its removal is still reported below.
      if (it != gamepads.end()) {
        SDL_GameControllerClose(*it);
        gamepads.erase(it);
      }
      push(InputEventType::GamepadRemoved).id = e.cdevice.which;
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name = SDL_GameControllerGetStringForButton(
          static_cast<SDL_GameControllerButton>(e.cbutton.button));
      // SDL has no name for a button outside its known set, and an event without a name would be
      // of no use to the receiver.
      if (!name) break;
      InputEvent& ev = push(e.type == SDL_CONTROLLERBUTTONDOWN ? InputEventType::GamepadButtonDown
                                                               : InputEventType::GamepadButtonUp);
      ev.name = name;
      ev.id = e.cbutton.which;
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const char* name =
          SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
      if (!name) break;
      InputEvent& ev = push(InputEventType::GamepadAxis);
      ev.name = name;
      ev.id = e.caxis.which;
      // SDL's axis range is lopsided, -32768 to 32767. Full left gives about -1.00003 before the
      // clamp brings it to -1.
      ev.value = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      break;
    }
    case SDL_WINDOWEVENT:
      // The texture uploader's hidden window has none worth telling.
      if (e.window.windowID != SDL_GetWindowID(window)) break;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        InputEvent& ev = push(InputEventType::Resized);
        // The event's own size is in screen units, so the drawable is asked for its size in pixels
        // instead.
        SDL_GL_GetDrawableSize(window, &ev.width, &ev.height);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        push(InputEventType::FocusLost);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        push(InputEventType::FocusGained);
      } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        // SDL sends a quit only when the last window closes; the uploader's hidden one stays.
        push(InputEventType::Quit);
      }
      break;
    // Mobile systems report going to the background this way. Mapping it to a focus loss makes
    // WindowInput let go of everything held.
    case SDL_APP_WILLENTERBACKGROUND:
      push(InputEventType::FocusLost);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      push(InputEventType::FocusGained);
      break;
    default:
      break;
  }
}

namespace {

// Holds the video subsystem from the first window to the end of the process. Taking it down
// unloads the display's client library, and bringing it up again while the last GL context's
// threads are still winding down fails now and then ("x11 not available") on a busy machine: a
// process that opens a second window (a display check, then the game's) reuses the first one's
// display instead. SDL shuts down at exit, closing what it opened on the side.
void holdVideo() {
  static const bool held = [] {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    std::atexit([] { SDL_Quit(); });
    return true;
  }();
  (void)held;
}

}  // namespace

std::unique_ptr<Window> Window::create(const WindowOptions& options, Log& log) {
  // Touches and mouse are reported apart; no synthetic mouse clicks from fingers.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(Impl::kSubsystems) != 0) {
    log.error(std::string("window: no display available (SDL: ") + SDL_GetError() + ")");
    return nullptr;
  }
  holdVideo();
  auto impl = std::make_unique<Impl>(log);
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string_view drv = driver ? driver : "";
  if (!options.allowOffscreen && (drv == "offscreen" || drv == "dummy" || drv.empty())) {
    log.error("window: no display available (video driver \"" + std::string(drv) + "\")");
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The renderer draws into its own framebuffer; depth here only serves its fallback path.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!impl->window) {
    log.error(std::string("window: no display available (SDL: ") + SDL_GetError() + ")");
    return nullptr;
  }
  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) {
    log.error(std::string("window: no OpenGL ES 3.0 context (SDL: ") + SDL_GetError() + ")");
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl->window, impl->context);
  auto window = std::unique_ptr<Window>(new Window(std::move(impl)));
  window->setVsync(options.vsync);
  PixelSize px = window->drawableSize();
  log.info("window: " + std::to_string(px.width) + "x" + std::to_string(px.height) +
           " pixels on \"" + std::string(drv) + "\"");
  return window;
}

namespace {

// Owns the hidden window and the second context, and deletes the context before its window. A
// thread calls makeCurrent before using GL and release when done, since a context can be current
// on only one thread at a time.
class SdlSharedContext final : public SharedGlContext {
 public:
  SdlSharedContext(SDL_Window* window, SDL_GLContext context)
      : window_(window), context_(context) {}
  ~SdlSharedContext() override {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
  }
  bool makeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
  // A null context detaches whatever is current on the calling thread, so another thread can then
  // take this one.
  void release() override { SDL_GL_MakeCurrent(window_, nullptr); }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
};

}  // namespace

std::unique_ptr<SharedGlContext> Window::createSharedContext() {
  // A drawable is current on one thread at a time, so the second context gets a hidden 1x1
  // window of its own.
  SDL_Window* hidden = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = nullptr;
  if (hidden) {
    // SDL shares objects with whichever context is current at creation, so the main one must be
    // current here. The attribute is reset afterwards so that contexts created later do not share
    // by accident.
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    context = SDL_GL_CreateContext(hidden);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Creating a context also makes it current. Switching back lets this thread go on drawing to
    // the main window and leaves the new context free for another thread.
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
  }
  if (!context) {
    // Logged as information, not as an error: the caller gets null and the main context remains
    // usable.
    impl_->log.info(std::string("window: no second GL context (SDL: ") + SDL_GetError() + ")");
    if (hidden) SDL_DestroyWindow(hidden);
    return nullptr;
  }
  return std::make_unique<SdlSharedContext>(hidden, context);
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
Window::~Window() = default;

const std::vector<InputEvent>& Window::pollEvents() {
  // Clearing invalidates what the previous call returned. The loop then drains the whole queue, so
  // the result may be empty.
  impl_->events.clear();
  SDL_Event e;
  while (SDL_PollEvent(&e))
    impl_->translate(e);
  return impl_->events;
}

PixelSize Window::drawableSize() const {
  PixelSize s;
  SDL_GL_GetDrawableSize(impl_->window, &s.width, &s.height);
  return s;
}

PixelSize Window::windowSize() const {
  PixelSize s;
  SDL_GetWindowSize(impl_->window, &s.width, &s.height);
  return s;
}

void Window::swap() {
  SDL_GL_SwapWindow(impl_->window);
}

void Window::setFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    impl_->log.error(std::string("window: cannot change fullscreen: ") + SDL_GetError());
}

bool Window::fullscreen() const {
  return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::setVsync(bool on) {
  // Adaptive sync first (tears rather than stalls when a frame is late), then plain vsync.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  // Reached when vsync is off or adaptive sync was refused. Only a failed attempt to turn vsync on
  // is logged.
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on)
    impl_->log.info(std::string("window: no vsync: ") + SDL_GetError());
}

int Window::refreshRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(impl_->window);
  // SDL returns a negative display index on failure and a refresh rate of 0 when it is unknown;
  // both fall through to 60.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

std::string_view Window::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

}  // namespace engine
