// Local notifications on a desktop. There is no scheduler outside the game, so the pending series
// lives in one store file in the data folder ("notifications.txt"), written whole to a temporary
// file and renamed over the old one, and a reminder that falls due while the game runs is shown
// through the desktop's notification daemon (freedesktop notifications over the session bus).
// A store that cannot be read (not a regular file, larger than 1 MiB, not our text) is moved
// aside ("notifications.txt.corrupt-TIME") and the service starts empty; the next series rebuilds
// it. What cannot be moved aside is left alone, and the series is kept only while the game runs.
// Without a session bus (CI, a bare console) reminders are kept and listed but not shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/device_clock.h"
#include "platform/core/log.h"
#include "platform/notifications/notifications.h"

namespace notifications {

inline constexpr const char* kStoreFileName = "notifications.txt";

// What the store holds.
struct StoreContents {
  std::vector<Channel> channels;
  std::vector<Scheduled> pending;
};

// The store's text; `readStore` is its exact inverse and rejects anything else (nullopt with
// `why` set).
std::string writeStoreText(const StoreContents& contents);
std::optional<StoreContents> readStoreText(const std::string& text, std::string& why);

// Shows a notification on the desktop.
class DesktopPresenter {
 public:
  virtual ~DesktopPresenter() = default;
  // The desktop's id of the shown notification; nullopt when it could not be shown.
  virtual std::optional<uint32_t> show(const Notification& n, const Channel* channel) = 0;
  virtual void close(uint32_t id) = 0;
};

// The system's presenter. On a desktop, the session bus's notification daemon: it connects only
// to the bus named by DBUS_SESSION_BUS_ADDRESS (never starts one); without it every show answers
// nullopt. In a browser tab, the Notification API, once the player has allowed notifications
// for the page (asked for on the first reminder; until allowed, reminders are kept, not shown).
std::unique_ptr<DesktopPresenter> makeSystemPresenter(engine::Log& log);

class DesktopNotificationService : public NotificationService {
 public:
  // Reads the store in `dataDir` (a missing one is an empty series). `clock` and `log` must
  // outlive the service's frames (not its destruction).
  DesktopNotificationService(std::filesystem::path dataDir, const engine::DeviceClock& clock,
                             engine::Log& log, std::unique_ptr<DesktopPresenter> presenter);
  ~DesktopNotificationService() override;

  void cancelAllDisplayed() override;
  void cancelAllScheduled() override;
  void registerChannel(const Channel& channel) override;
  void send(const Notification& n, const std::string& channelId) override;

  // Writes a changed series (once per frame at most), then shows what has fallen due: a
  // notification with a repeat moves on to its next time after now, the others leave the series.
  void onEndFrame(engine::Engine&) override;
  // The same without an engine (and for tests).
  void flushAndShowDue();

  const StoreContents& contents() const { return contents_; }
  const std::filesystem::path& storePath() const { return path_; }

 private:
  bool save();
  void showDue();

  std::filesystem::path path_;
  const engine::DeviceClock& clock_;
  engine::Log& log_;
  std::unique_ptr<DesktopPresenter> presenter_;
  StoreContents contents_;
  std::vector<uint32_t> displayed_;
  std::optional<TimePoint> nextDue_;
  bool dirty_ = false;
  bool refused_ = false;  // the file in the store's place could not be moved: never written over
};

// `cargohaul --notifications`: the pending series in the store of `dataDir`, one line each with
// its local fire time, its repeat and its title and text. Returns false (after a line saying why)
// when the store cannot be read; it is left where it is.
bool listPending(const std::filesystem::path& dataDir, const engine::DeviceClock& clock,
                 std::ostream& out);

}  // namespace notifications
