// The local notification seam: channels, scheduled notifications, cancellation. The game asks for
// these operations only; the service decides how a notification reaches the player (the phone's
// notification manager, the desktop's notification daemon, a list in a test).
//
// A service is an engine system: the game reaches it through its engine. docs/notifications.md
// says how each operation maps onto a phone's notification service.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace notifications {

using TimePoint = std::chrono::system_clock::time_point;

enum class Importance { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };
// What a secure lock screen shows of a notification.
enum class LockScreenVisibility { Secret = -1, Private = 0, Public = 1 };

// Every field of these has a default (the `{}`s included), so a designated initialiser names only
// what it sets.
struct Channel {
  std::string id{};
  std::string name{};
  std::string description{};
  Importance importance = Importance::Default;
  bool canBypassDnd = false;
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  std::vector<long long> vibrationPattern{};  // milliseconds; empty: none
  LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Private;

  bool operator==(const Channel&) const = default;
};

struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Rgba&) const = default;
};

struct Notification {
  std::string title{};
  std::string text{};
  std::string smallIcon{};  // app resource names
  std::string largeIcon{};
  std::optional<Rgba> color{};
  std::string group{};
  TimePoint fireTime{};
  // Set: the notification fires again every interval after its fire time.
  std::optional<std::chrono::seconds> repeatInterval{};

  bool operator==(const Notification&) const = default;
};

// A notification waiting for its time, with the channel it was sent on.
struct Scheduled {
  Notification notification;
  std::string channelId;
  bool operator==(const Scheduled&) const = default;
};

class NotificationService : public engine::EngineSystem {
 public:
  // Removes the app's notifications that are on display.
  virtual void cancelAllDisplayed() = 0;
  // Drops every notification of the app that has not fired yet (repeats included).
  virtual void cancelAllScheduled() = 0;
  // Registers a channel, or updates the one with the same id.
  virtual void registerChannel(const Channel& channel) = 0;
  // Schedules `n` on the channel `channelId`.
  virtual void send(const Notification& n, const std::string& channelId) = 0;
};

// Keeps every call, for tests: the operations in order, the channels and the pending series.
class RecordingNotificationService : public NotificationService {
 public:
  std::vector<std::string> calls;  // "cancelAllDisplayed", "cancelAllScheduled", "registerChannel",
                                   // "send"
  std::vector<Channel> channels;
  std::vector<Scheduled> pending;

  void cancelAllDisplayed() override;
  void cancelAllScheduled() override;
  void registerChannel(const Channel& channel) override;
  void send(const Notification& n, const std::string& channelId) override;
};

}  // namespace notifications
