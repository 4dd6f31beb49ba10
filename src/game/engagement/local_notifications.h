// The reminders: at every launch the old ones are cleared and a fresh series is scheduled, a
// given number of hours from now, inviting the player back. One manager per run; its object
// survives scene loads and a later copy removes itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace engine {
class Engine;
}

class LocalNotificationsManager : public engine::Behaviour {
  ENGINE_COMPONENT(LocalNotificationsManager)
 public:
  static constexpr const char* LOCAL_NOTIFICATION_CHANNEL_ID = "notification_channel_id";
  static constexpr const char* LOCAL_NOTIFICATION_CHANNEL_TITLE = "Get back to the game!";
  static constexpr const char* LOCAL_NOTIFICATION_CHANNEL_DESCRIPTION = "Notification from Game";

  // A manager has been created in this run (cleared when it goes, so a new engine starts afresh).
  static inline bool created = false;
  static inline engine::Ref<LocalNotificationsManager> instance;

  std::vector<std::string> notificationTitles;
  std::vector<std::string> notificationTexts;
  bool randomTitles = false;
  bool randomText = false;
  std::vector<int> notificationDurations;  // hours, one per notification of the series
  bool repeatedNotifications = true;
  int scheduledNotifications = 0;

  void InitializeGameChannel();
  void ScheduleNotification();
  // One notification with a title, a text and a fire time `hours` from now.
  void ScheduleLocalNotification(std::string_view title, std::string_view message, int hours);
  // The manager of the run: the one in the loaded scenes, or a new persistent object
  // "LocalNotificationsManager" carrying one.
  static LocalNotificationsManager& Instance(engine::Engine& engine);

 protected:
  void onCreated() override;
  void start() override;
  void onDestroyed() override;

 private:
  bool owner_ = false;
};
