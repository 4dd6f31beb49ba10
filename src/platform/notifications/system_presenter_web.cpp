// Reminders in a browser tab: the Notification API, once the player has allowed it for the page.
// The browser asks the player only when a page asks during a tap or key, so the first reminder
// asks and is kept; the ones after it show once allowed.
#include <emscripten.h>

#include "platform/notifications/desktop_notifications.h"

namespace notifications {

namespace {

// The notification's id (from 1), or 0 when it is not shown.
EM_JS(int, chShowNotification, (const char* title, const char* text), {
  if (typeof Notification == "undefined") return 0;
  if (Notification.permission == "default") {
    Notification.requestPermission().catch(function(){});
    return 0;
  }
  if (Notification.permission != "granted") return 0;
  const shown = Module.chNotifications || (Module.chNotifications = {next : 1, open : {}});
  const id = shown.next++;
  shown.open[id] = new Notification(UTF8ToString(title), {body : UTF8ToString(text)});
  shown.open[id].onclose = function() {
    delete shown.open[id];
  };
  return id;
});

EM_JS(void, chCloseNotification, (int id), {
  const shown = Module.chNotifications;
  if (shown && shown.open[id]) shown.open[id].close();
});

class BrowserPresenter : public DesktopPresenter {
 public:
  explicit BrowserPresenter(engine::Log& log) : log_(log) {}

  std::optional<uint32_t> show(const Notification& n, const Channel*) override {
    const int id = chShowNotification(n.title.c_str(), n.text.c_str());
    if (id <= 0) {
      log_.info("notifications: the browser did not show the reminder (not allowed for this page)");
      return std::nullopt;
    }
    return static_cast<uint32_t>(id);
  }

  void close(uint32_t id) override { chCloseNotification(static_cast<int>(id)); }

 private:
  engine::Log& log_;
};

}  // namespace

std::unique_ptr<DesktopPresenter> makeSystemPresenter(engine::Log& log) {
  return std::make_unique<BrowserPresenter>(log);
}

}  // namespace notifications
