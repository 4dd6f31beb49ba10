/*
 * Plans a series of reminders through the notification service. The first manager created claims
 * the run in onCreated; its start clears what is already displayed or scheduled, registers the
 * channel and then sends the series, in that order because each send names the channel. Titles,
 * texts and durations share one index unless random picking is on. scheduledNotifications carries
 * the progress and is not reset here, so calling ScheduleNotification again after a full series
 * sends nothing. ScheduleLocalNotification adds single reminders outside the series.
 */
#include "game/engagement/local_notifications.h"

#include <chrono>

#include "platform/clock/device_clock.h"
#include "platform/core/engine.h"
#include "platform/notifications/notifications.h"

namespace {

using notifications::NotificationService;

// Ten years: far enough for any reminder, near enough for the clock's range.
constexpr int kMaxHours = 24 * 366 * 10;

// An index into a list of `count` entries: at random from all but the last one (the first when
// there is only one), or in order.
int pick(engine::Random& random, bool atRandom, std::size_t count, int inOrder) {
  // The caller checks the range: an in-order index may lie past the end, and a random pick from an
  // empty list gives 0, which is out of range too. With 5 entries, below(4) draws 0 to 3.
  if (!atRandom) return inOrder;
  return count <= 1 ? 0 : random.below(static_cast<int>(count) - 1);
}

}  // namespace

void LocalNotificationsManager::onCreated() {
  // A later copy keeps owner_ false, so its start schedules nothing and its onDestroyed leaves the
  // first manager's flag set.
  if (created) {
    engine().destroy(gameObject());
    return;
  }
  engine().dontDestroyOnLoad(gameObject());
  created = true;
  owner_ = true;
  instance = this;
}

void LocalNotificationsManager::onDestroyed() {
  if (owner_) created = false;
}

LocalNotificationsManager& LocalNotificationsManager::Instance(engine::Engine& e) {
  if (LocalNotificationsManager* found = instance.get()) return *found;
  // Searching comes before creating because a second manager would destroy itself in onCreated
  // while the flag is set.
  if (auto* found = e.findObjectOfType<LocalNotificationsManager>(true)) {
    instance = found;
    return *found;
  }
  LocalNotificationsManager* made = nullptr;
  e.batch([&] {
    made = &e.createObject("LocalNotificationsManager").addComponent<LocalNotificationsManager>();
  });
  instance = made;
  return *made;
}

void LocalNotificationsManager::start() {
  // With no durations this returns before the cancels, so reminders already scheduled stay.
  if (!owner_ || notificationDurations.empty()) return;
  auto* service = engine().system<NotificationService>();
  if (!service) {
    engine().log().error("LocalNotificationsManager::no notification service; nothing scheduled");
    return;
  }
  service->cancelAllDisplayed();
  service->cancelAllScheduled();
  InitializeGameChannel();
  ScheduleNotification();
}

void LocalNotificationsManager::InitializeGameChannel() {
  auto* service = engine().system<NotificationService>();
  if (!service) return;
  notifications::Channel channel;
  channel.id = LOCAL_NOTIFICATION_CHANNEL_ID;
  channel.name = LOCAL_NOTIFICATION_CHANNEL_TITLE;
  channel.description = LOCAL_NOTIFICATION_CHANNEL_DESCRIPTION;
  channel.importance = notifications::Importance::Default;
  channel.canBypassDnd = false;
  channel.canShowBadge = false;
  channel.enableLights = false;
  channel.enableVibration = false;
  channel.vibrationPattern.clear();
  channel.lockScreenVisibility = notifications::LockScreenVisibility::Private;
  service->registerChannel(channel);
}

void LocalNotificationsManager::ScheduleNotification() {
  auto* service = engine().system<NotificationService>();
  const auto* clock = engine().system<engine::DeviceClock>();
  if (!service || !clock) {
    engine().log().error("LocalNotificationsManager::no notification service or clock");
    return;
  }
  // Checking all durations before the first send means one bad entry stops the whole series
  // instead of leaving part of it scheduled.
  for (int hours : notificationDurations)
    if (hours < 0 || hours > kMaxHours) {
      engine().log().error({"LocalNotificationsManager::a duration of ", std::to_string(hours),
                            " hours is out of range; nothing scheduled"});
      return;
    }
  const auto now = clock->now();
  const auto durationOf = [&](int i) {
    return std::chrono::hours(notificationDurations[static_cast<std::size_t>(i)]);
  };
  const int count = static_cast<int>(notificationDurations.size());
  // The index restarts at 0 on each call, but the member count ends the loop; it is raised before
  // use, so i stays below count and durationOf stays in range.
  for (int i = 0; scheduledNotifications < count; ++i) {
    ++scheduledNotifications;
    const int title = pick(engine().random(), randomTitles, notificationTitles.size(), i);
    const int text = pick(engine().random(), randomText, notificationTexts.size(), i);
    if (title < 0 || static_cast<std::size_t>(title) >= notificationTitles.size() || text < 0 ||
        static_cast<std::size_t>(text) >= notificationTexts.size()) {
      // Titles and texts taken in order must cover the series; the rest of it is not sent.
      engine().log().error(
          {"LocalNotificationsManager::no title or text for notification ", std::to_string(i + 1)});
      return;
    }
    notifications::Notification n;
    n.title = notificationTitles[static_cast<std::size_t>(title)];
    n.text = notificationTexts[static_cast<std::size_t>(text)];
    n.smallIcon = "icon_0";
    n.largeIcon = "icon_1";
    n.color = notifications::Rgba{0, 1, 0, 1};
    n.group = LOCAL_NOTIFICATION_CHANNEL_ID;
    // Later entries add just the duration before them, not the sum of all earlier ones: 24, 48 and
    // 72 hours fire 24, 72 and 120 hours from now.
    n.fireTime = now + (i == 0 ? durationOf(0) : durationOf(i - 1) + durationOf(i));
    // The second-to-last of the series repeats; the last never does, nor a series of one.
    if (scheduledNotifications == count - 1 && repeatedNotifications)
      n.repeatInterval = std::chrono::duration_cast<std::chrono::seconds>(durationOf(i));
    service->send(n, LOCAL_NOTIFICATION_CHANNEL_ID);
  }
}

void LocalNotificationsManager::ScheduleLocalNotification(std::string_view title,
                                                          std::string_view message, int hours) {
  // The channel is not registered here, so InitializeGameChannel has to run first. A reminder
  // added before the owner's start is lost when start cancels everything scheduled.
  auto* service = engine().system<NotificationService>();
  const auto* clock = engine().system<engine::DeviceClock>();
  if (!service || !clock) return;
  if (hours < 0 || hours > kMaxHours) {
    engine().log().error(
        {"LocalNotificationsManager::no notification ", std::to_string(hours), " hours ahead"});
    return;
  }
  notifications::Notification n;
  n.title = std::string(title);
  n.text = std::string(message);
  n.fireTime = clock->now() + std::chrono::hours(hours);
  service->send(n, LOCAL_NOTIFICATION_CHANNEL_ID);
}
