/*
 * Checks what a manager leaves with the notification service just after it is created. Most tests
 * build one from titles, texts and durations in hours, run a frame, then read the rig's recorded
 * calls and pending list. A launch with durations cancels the earlier series before sending its
 * own, and a second manager removes itself, so tests that launch in a loop destroy the manager
 * each time round. The last test uses the desktop service and a real folder to follow the series
 * from one engine to the next.
 */
#include "game/engagement/local_notifications.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <vector>

#include "platform/notifications/desktop_notifications.h"
#include "support/engagement_rig.h"

namespace {

using std::chrono::hours;
using std::chrono::seconds;

struct Reminders : ::testing::Test {
  test::EngagementRig rig;

  // Returns after the frame in which the series is sent. Keep the reference only when no other
  // manager exists: a second one removes itself.
  LocalNotificationsManager& launch(std::vector<int> durations, bool repeat = true) {
    LocalNotificationsManager* m = nullptr;
    rig.engine.batch([&] {
      m = &rig.engine.createObject("LocalNotificationsManager")
               .addComponent<LocalNotificationsManager>();
      m->notificationTitles = {"T0", "T1", "T2", "T3"};
      m->notificationTexts = {"X0", "X1", "X2", "X3"};
      m->notificationDurations = std::move(durations);
      m->repeatedNotifications = repeat;
    });
    rig.frames(1);
    return *m;
  }
  const std::vector<notifications::Scheduled>& pending() const { return rig.notifications.pending; }
};

TEST_F(Reminders, FireTimesAndTheOneRepeat) {
  struct Case {
    std::vector<int> durations;
    bool repeat;
    // A reminder fires after its own duration plus the one before it, not after a running total:
    // for 24, 48, 72 that is 24, 24 + 48 = 72 and 48 + 72 = 120.
    std::vector<int> fireHours;
    // With repeat on, the last but one repeats at its own duration: 48 of 24, 48, 72 and 12 of 12,
    // 24. A series of one has no such entry and so no repeat.
    std::vector<int> repeatHours;  // 0: none
  } cases[] = {
      {{24, 48, 72}, true, {24, 72, 120}, {0, 48, 0}},
      {{24, 48, 72}, false, {24, 72, 120}, {0, 0, 0}},
      {{24}, true, {24}, {0}},
      {{12, 24}, true, {12, 36}, {12, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.durations.size());
    auto& m = launch(c.durations, c.repeat);
    ASSERT_EQ(pending().size(), c.fireHours.size());
    for (std::size_t i = 0; i < pending().size(); ++i) {
      const notifications::Notification& n = pending()[i].notification;
      EXPECT_EQ(n.fireTime - rig.clock.now(), hours(c.fireHours[i]));
      EXPECT_EQ(n.repeatInterval.value_or(seconds(0)), hours(c.repeatHours[i]));
      EXPECT_EQ(n.title, "T" + std::to_string(i));  // in order
      EXPECT_EQ(n.text, "X" + std::to_string(i));
      EXPECT_EQ(n.smallIcon, "icon_0");
      EXPECT_EQ(n.largeIcon, "icon_1");
      EXPECT_EQ(n.group, "notification_channel_id");
      EXPECT_EQ(n.color, (notifications::Rgba{0, 1, 0, 1}));
      EXPECT_EQ(pending()[i].channelId, "notification_channel_id");
    }
    EXPECT_EQ(m.scheduledNotifications, static_cast<int>(c.durations.size()));
    rig.engine.destroy(m.gameObject());
    rig.frames(1);
  }
}

// A clock set far before 1970 or after 2200 counts as the nearest end of the game's dates, so
// the series is scheduled from there (the longest series adds twenty years) instead of running
// past what the system clock can count.
TEST_F(Reminders, AClockOutsideTheGamesDatesSaturates) {
  using Clock = engine::DeviceClock;
  const Clock::TimePoint year1900(seconds(-2208988800)), year2250(seconds(8835955200));
  struct Case {
    const char* name;
    Clock::TimePoint set;
    Clock::TimePoint seen;
  } cases[] = {
      {"1900", year1900, Clock::kEarliest},
      {"the earliest time the system clock holds", Clock::TimePoint::min(), Clock::kEarliest},
      {"2250", year2250, Clock::kLatest},
      {"the latest time the system clock holds", Clock::TimePoint::max(), Clock::kLatest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.clock.set(c.set);
    // The clamping shows in now() itself, so code that reads the clock gets the nearest end, not
    // the time that was set.
    EXPECT_EQ(rig.clock.now(), c.seen);
    // Two durations of 87,840 hours, ten years of 366 days each, put the second reminder twenty
    // such years past the clock.
    auto& m = launch({24 * 366 * 10, 24 * 366 * 10});
    ASSERT_EQ(pending().size(), 2u);
    EXPECT_EQ(pending()[0].notification.fireTime - c.seen, hours(24 * 366 * 10));
    EXPECT_EQ(pending()[1].notification.fireTime - c.seen, hours(24 * 366 * 20));
    rig.engine.destroy(m.gameObject());
    rig.frames(1);
  }
}

TEST_F(Reminders, EveryLaunchClearsFirstThenRegistersTheChannelAndSends) {
  launch({24, 48, 72});
  // The order is part of the rule: cancelling after a send would drop the new series, and the
  // channel is registered before a notification names it.
  const std::vector<std::string> expected = {
      "cancelAllDisplayed", "cancelAllScheduled", "registerChannel", "send", "send", "send"};
  EXPECT_EQ(rig.notifications.calls, expected);
  ASSERT_EQ(rig.notifications.channels.size(), 1u);
  const notifications::Channel& ch = rig.notifications.channels[0];
  EXPECT_EQ(ch.id, "notification_channel_id");
  EXPECT_EQ(ch.name, "Get back to the game!");
  EXPECT_EQ(ch.description, "Notification from Game");
  EXPECT_EQ(ch.importance, notifications::Importance::Default);
  EXPECT_FALSE(ch.canBypassDnd || ch.canShowBadge || ch.enableLights || ch.enableVibration);
  EXPECT_TRUE(ch.vibrationPattern.empty());
  EXPECT_EQ(ch.lockScreenVisibility, notifications::LockScreenVisibility::Private);
}

TEST_F(Reminders, EmptyDurationsLeaveEverythingAsItWas) {
  // Something to lose: an empty series must skip even the two cancel calls. The call list is
  // cleared next so that this send isn't counted.
  rig.notifications.send({}, "earlier");
  rig.notifications.calls.clear();
  launch({});
  EXPECT_TRUE(rig.notifications.calls.empty());
  EXPECT_EQ(pending().size(), 1u);
}

TEST_F(Reminders, ASecondManagerRemovesItselfAndSchedulesNothing) {
  auto& first = launch({24});
  rig.notifications.calls.clear();
  launch({24, 48});
  rig.frames(1);
  EXPECT_TRUE(rig.notifications.calls.empty());
  EXPECT_EQ(LocalNotificationsManager::instance.get(), &first);
  EXPECT_EQ(rig.engine.findObjectsOfType<LocalNotificationsManager>().size(), 1u);
  EXPECT_EQ(&LocalNotificationsManager::Instance(rig.engine), &first);
}

TEST_F(Reminders, RandomPicksNeverDrawTheLastEntry) {
  std::set<std::string> titles, texts;
  // Five picks a launch make 200 draws, enough that T3 would be expected to turn up if it could be
  // drawn, and that T0 to T2 each do.
  for (int launchNo = 0; launchNo < 40; ++launchNo) {
    rig.engine.batch([&] {
      auto& m = rig.engine.createObject("LocalNotificationsManager")
                    .addComponent<LocalNotificationsManager>();
      m.notificationTitles = {"T0", "T1", "T2", "T3"};
      // A list of one is the exception: its last entry is also its first and is still picked.
      m.notificationTexts = {"only"};
      m.randomTitles = m.randomText = true;
      m.notificationDurations = {1, 2, 3, 4, 5};
    });
    rig.frames(1);
    for (const auto& s : pending()) {
      titles.insert(s.notification.title);
      texts.insert(s.notification.text);
    }
    rig.engine.destroy(*rig.engine.find("LocalNotificationsManager"));
    rig.frames(1);
  }
  EXPECT_EQ(titles, (std::set<std::string>{"T0", "T1", "T2"}));
  EXPECT_EQ(texts, (std::set<std::string>{"only"}));
}

TEST_F(Reminders, TooFewTitlesInOrderEndTheSeriesWithAnError) {
  rig.engine.batch([&] {
    auto& m = rig.engine.createObject("LocalNotificationsManager")
                  .addComponent<LocalNotificationsManager>();
    m.notificationTitles = {"T0"};
    m.notificationTexts = {"X0", "X1"};
    m.notificationDurations = {24, 48};
  });
  rig.frames(1);
  // The first reminder is sent before the gap is met, and it stays. Two texts are given, so the
  // missing title alone ends the series; the message counts from 1.
  EXPECT_EQ(pending().size(), 1u);
  EXPECT_TRUE(rig.engine.log().contains("no title or text for notification 2"));
}

// Two launches on the same data folder, each a new engine with the desktop service, as the game
// runs it: only the second launch's series is left.
TEST(DesktopReminders, TwoLaunchesLeaveOneSeries) {
  test::TempDir dir;
  auto launchAt = [&](std::chrono::seconds at) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& clock = e.addSystem<test::FakeClock>();
    // The fake clock starts at the same time in each engine, so the argument counts from the first
    // launch.
    clock.advance(at);
    e.addSystem<notifications::DesktopNotificationService>(dir.path(), clock, e.log(), nullptr);
    e.batch([&] {
      auto& m =
          e.createObject("LocalNotificationsManager").addComponent<LocalNotificationsManager>();
      m.notificationTitles = m.notificationTexts = {"a", "b", "c"};
      m.notificationDurations = {24, 48, 72};
    });
    for (int i = 0; i < 3; ++i)
      e.runFrame(1.0f / 60);
    return clock.now();
  };
  launchAt(seconds(0));
  const auto second = launchAt(hours(5));

  engine::Log log;
  test::FakeClock clock;
  // A new service without an engine knows just what the folder holds, so it shows what the
  // launches stored.
  notifications::DesktopNotificationService reread(dir.path(), clock, log, nullptr);
  const auto& pending = reread.contents().pending;
  // Six would mean that the second launch hadn't cancelled the first one's series.
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].notification.fireTime, second + hours(24));
  EXPECT_EQ(pending[2].notification.fireTime, second + hours(120));
  EXPECT_EQ(reread.contents().channels.size(), 1u);
}

}  // namespace
