// The engagement pages and services in the frame: an idle daily-bonus page and the desktop
// notification service's per-frame check (time and heap allocations per frame; both should
// allocate nothing), and the once-a-launch work: the daily-bonus check (the locale's date text
// read and written) and the reminder series written to its store.
#include <benchmark/benchmark.h>

#include <chrono>

#include "alloc_counter.h"
#include "game/content/engagement_data.h"
#include "game/engagement/daily_bonus.h"
#include "game/engagement/local_notifications.h"
#include "game/scenes/engagement_pages.h"
#include "platform/notifications/desktop_notifications.h"
#include "platform/storage/prefs.h"
#include "support/engagement_rig.h"
#include "support/temp_dir.h"

namespace {

content::EngagementSheet sheet() {
  content::EngagementSheet s;
  s.dailyBonus = {100, 150, 200, 250, 300, 400, 500};
  s.notificationTitles = s.notificationTexts = {"a", "b", "c"};
  s.notificationDurations = {24, 48, 72};
  return s;
}

// Frames with the daily bonus page up and nothing happening on it.
void BM_DailyBonusPageIdleFrame(benchmark::State& state) {
  test::EngagementRig rig;
  DailyBonusController* page = nullptr;
  rig.engine.batch([&] { page = &scenes::buildDailyBonus(rig.engine, *rig.canvas, sheet()); });
  rig.run(1);  // the check, the entrance, the toast box at rest
  if (!page->mPageDailyBonus->activeSelf()) state.SkipWithError("the page did not come up");
  const std::size_t before = bench::allocations();
  long frames = 0;
  for (auto _ : state) {
    rig.engine.runFrame(1 / 60.0f);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_DailyBonusPageIdleFrame);

// The desktop service's end-of-frame check with a series pending and nothing due.
void BM_DesktopNotificationsFrame(benchmark::State& state) {
  test::TempDir dir;
  engine::Log log;
  log.setEcho(false);
  test::FakeClock clock;
  notifications::DesktopNotificationService service(dir.path(), clock, log, nullptr);
  for (int h : {24, 72, 120})
    service.send({.title = "t", .fireTime = clock.now() + std::chrono::hours(h)}, "c");
  service.flushAndShowDue();
  const std::size_t before = bench::allocations();
  long frames = 0;
  for (auto _ : state) {
    service.flushAndShowDue();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_DesktopNotificationsFrame);

// Once a menu load: the stored due time read in the locale, the next one written.
void BM_DailyBonusCheck(benchmark::State& state) {
  test::EngagementRig rig;
  DailyBonusController* page = nullptr;
  rig.engine.batch([&] { page = &scenes::buildDailyBonus(rig.engine, *rig.canvas, sheet()); });
  rig.frames(1);
  for (auto _ : state) {
    rig.clock.advance(std::chrono::hours(25));
    benchmark::DoNotOptimize(page->IsDailyBonus());
  }
}
BENCHMARK(BM_DailyBonusCheck)->Unit(benchmark::kMicrosecond);

// Once a launch: cancel, register, send three, and the store replaced on disk (with its flush).
void BM_ReminderSeriesToTheStore(benchmark::State& state) {
  test::TempDir dir;
  for (auto _ : state) {
    engine::Engine e;
    e.log().setEcho(false);
    auto& clock = e.addSystem<test::FakeClock>();
    e.addSystem<notifications::DesktopNotificationService>(dir.path(), clock, e.log(), nullptr);
    scenes::addLocalNotificationsManager(e, sheet());
    e.runFrame(1 / 60.0f);
  }
}
BENCHMARK(BM_ReminderSeriesToTheStore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
