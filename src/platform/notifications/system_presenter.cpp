// The desktop's notification daemon (freedesktop notifications over the session bus).
#include <dbus/dbus.h>

#include <cstdlib>

#include "platform/notifications/desktop_notifications.h"

namespace notifications {

namespace {

// Holds one private bus connection for its whole life. A null `connection_` means the constructor
// gave up: `show` then returns no id and `close` does nothing, and no later call tries to connect
// again.
class DbusPresenter : public DesktopPresenter {
 public:
  explicit DbusPresenter(engine::Log& log) : log_(log) {
    // Only a bus that is already there: libdbus would otherwise try to start one for the
    // display, which is not ours to do.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Unset and empty count alike.
    if (!address || !*address) {
      log_.info("notifications: no session bus; reminders are kept but not shown");
      return;
    }
    DBusError error;
    dbus_error_init(&error);
    // A private connection is shared with no other libdbus user in the process, so this object may
    // close it.
    connection_ = dbus_connection_open_private(address, &error);
    // The bus routes calls only for a registered connection. On failure the close comes before the
    // unref, as libdbus requires of a private connection, and `error` keeps the reason for the log
    // below.
    if (connection_ && !dbus_bus_register(connection_, &error)) {
      dbus_connection_close(connection_);
      dbus_connection_unref(connection_);
      connection_ = nullptr;
    }
    if (!connection_) {
      log_.info({"notifications: cannot reach the session bus (",
                 dbus_error_is_set(&error) ? error.message : "unknown error",
                 "); reminders are kept but not shown"});
      // Freed only after logging, since the logged text points into it.
      dbus_error_free(&error);
      return;
    }
    // Keeps libdbus from ending the process when the bus goes away.
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
  }
  ~DbusPresenter() override {
    if (!connection_) return;
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }

  // Returns the id the daemon gave, which `close` takes back, or nothing on any failure. `channel`
  // may be null.
  std::optional<uint32_t> show(const Notification& n, const Channel* channel) override {
    if (!connection_) return std::nullopt;
    // libdbus stops the process on a string that is not UTF-8.
    if (!dbus_validate_utf8(n.title.c_str(), nullptr) ||
        !dbus_validate_utf8(n.text.c_str(), nullptr)) {
      log_.error("notifications: a reminder whose text is not UTF-8 was not shown");
      return std::nullopt;
    }
    DBusMessage* message = dbus_message_new_method_call("org.freedesktop.Notifications",
                                                        "/org/freedesktop/Notifications",
                                                        "org.freedesktop.Notifications", "Notify");
    if (!message) return std::nullopt;
    const char* appName = "Cargo Haul";
    const char* icon = "";
    const char* summary = n.title.c_str();
    const char* body = n.text.c_str();
    // Zero asks for a new notification instead of replacing one; the timeout of -1 leaves the
    // expiry to the daemon.
    dbus_uint32_t replaces = 0;
    dbus_int32_t timeout = -1;
    DBusMessageIter args, actions, hints, entry, variant;
    dbus_message_iter_init_append(message, &args);
    // The order and types of the appends form the call's signature, `susssasa{sv}i`. Each append
    // takes the address of its value, hence the locals.
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &appName);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
    // No actions, but the empty array must still be there to keep the signature.
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions);
    dbus_message_iter_close_container(&args, &actions);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
    // The channel's importance as the desktop's urgency: low, normal, critical.
    const char* key = "urgency";
    const Importance importance = channel ? channel->importance : Importance::Default;
    // None, Min and Low give 0, Default gives 1, High gives 2; a null channel counts as Default,
    // so 1.
    unsigned char urgency =
        importance <= Importance::Low ? 0 : (importance >= Importance::High ? 2 : 1);
    // The containers nest array, entry, variant, and must be closed in the reverse order before
    // `args` is appended to again.
    dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "y", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_BYTE, &urgency);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&hints, &entry);
    dbus_message_iter_close_container(&args, &hints);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);

    DBusError error;
    dbus_error_init(&error);
    // A short wait for the daemon's id: the frame stalls at most this long, once per reminder.
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(connection_, message, 500, &error);
    dbus_message_unref(message);
    if (!reply) {
      log_.info({"notifications: the desktop did not show the reminder (",
                 dbus_error_is_set(&error) ? error.message : "no answer", ")"});
      dbus_error_free(&error);
      return std::nullopt;
    }
    dbus_uint32_t id = 0;
    // Fails when the reply does not carry an unsigned 32-bit id.
    const bool ok = dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    dbus_message_unref(reply);
    dbus_error_free(&error);
    if (!ok) return std::nullopt;
    return id;
  }

  void close(uint32_t id) override {
    if (!connection_) return;
    DBusMessage* message = dbus_message_new_method_call(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "CloseNotification");
    if (!message) return;
    dbus_uint32_t value = id;
    dbus_message_append_args(message, DBUS_TYPE_UINT32, &value, DBUS_TYPE_INVALID);
    dbus_connection_send(connection_, message, nullptr);
    // Writes the queued message out now, as no reply is awaited that would do it.
    dbus_connection_flush(connection_);
    dbus_message_unref(message);
  }

 private:
  // Must outlive the presenter.
  engine::Log& log_;
  DBusConnection* connection_ = nullptr;
};

}  // namespace

std::unique_ptr<DesktopPresenter> makeSystemPresenter(engine::Log& log) {
  return std::make_unique<DbusPresenter>(log);
}

}  // namespace notifications
