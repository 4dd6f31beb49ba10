#include "platform/notifications/desktop_notifications.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace notifications;
using std::chrono::hours;

// Kept apart from the presenter, because the service takes ownership of that; the test can still
// read the record here.
struct Shown {
  std::vector<std::string> titles;
  std::vector<uint32_t> closed;
};

class FakePresenter : public DesktopPresenter {
 public:
  explicit FakePresenter(Shown& shown) : shown_(shown) {}
  std::optional<uint32_t> show(const Notification& n, const Channel*) override {
    shown_.titles.push_back(n.title);
    // Ids count from 1 in the order shown: the list already holds the new title, so the first gets
    // 1 and the second 2. Tests of closing rely on this.
    return static_cast<uint32_t>(shown_.titles.size());
  }
  void close(uint32_t id) override { shown_.closed.push_back(id); }

 private:
  Shown& shown_;
};

// Fills every field a test does not care about with a fixed value. Without a repeat the reminder
// fires once.
Notification reminder(std::string title, TimePoint at,
                      std::optional<std::chrono::seconds> repeat = std::nullopt) {
  Notification n;
  n.title = std::move(title);
  n.text = "text";
  n.smallIcon = "icon_0";
  n.largeIcon = "icon_1";
  n.color = Rgba{0, 1, 0, 1};
  n.group = "notification_channel_id";
  n.fireTime = at;
  n.repeatInterval = repeat;
  return n;
}

// A file that cannot be opened reads as an empty string, so a missing store shows up as a failed
// comparison or parse in the caller.
std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each call of open() makes a new service with its own presenter on the same directory, clock, log
// and record, so a test can close one and look at what it left behind.
struct Desktop : ::testing::Test {
  test::TempDir dir;
  test::FakeClock clock;
  engine::Log log;
  Shown shown;
  Desktop() { log.setEcho(false); }
  std::unique_ptr<DesktopNotificationService> open() {
    return std::make_unique<DesktopNotificationService>(dir.path(), clock, log,
                                                        std::make_unique<FakePresenter>(shown));
  }
};

TEST_F(Desktop, TheStoreKeepsEveryFieldThroughAnyText) {
  StoreContents contents;
  Channel channel;
  channel.id = "notification_channel_id";
  channel.name = "Get back\tto the\ngame!\\";
  channel.vibrationPattern = {0, 250, 100};
  contents.channels.push_back(channel);
  // The title mixes real tabs, line breaks and a carriage return with a backslash followed by the
  // letter n. Tab and newline separate fields and records in the store, so they must be escaped,
  // and the typed backslash-n must not come back as a line break.
  Notification n = reminder("Tabs\tnew\nlines\r and \\n", clock.now() + hours(24), hours(48));
  n.color = Rgba{0.25f, 1, 0, 0.5f};
  contents.pending.push_back({n, "notification_channel_id"});
  // The opposite extreme: empty title, empty channel id, no repeat and, after the next line, no
  // colour. Absent values must come back absent.
  contents.pending.push_back({reminder("", clock.now()), ""});
  contents.pending.back().notification.color.reset();

  std::string why;
  const auto back = readStoreText(writeStoreText(contents), why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->channels, contents.channels);
  EXPECT_EQ(back->pending, contents.pending);
}

// Times in the store, and a clock, outside the game's dates (1970 to 2200) count as the nearest
// end: a store of ours is never refused for a date, and the next time of a repeat is worked out
// without running past what the system clock can count.
TEST_F(Desktop, DatesOutsideTheGamesRangeSaturate) {
  using Clock = engine::DeviceClock;
  const long long latest =
      std::chrono::duration_cast<std::chrono::seconds>(Clock::kLatest.time_since_epoch()).count();
  struct Case {
    const char* fire;
    TimePoint read;
  } cases[] = {
      {"99999999999999", Clock::kLatest},
      {"-99999999999999", Clock::kEarliest},
      {"-9223372036854775808", Clock::kEarliest},
      {"9223372036854775807", Clock::kLatest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fire);
    std::string why;
    // A hand-written record with only the fire time varying. The repeat is 250 * 366 days,
    // 7,905,600,000 seconds, which does not fit 32 bits; the LL keeps the multiplication itself
    // from overflowing.
    const auto read =
        readStoreText(std::string("cargohaul-notifications 1\npending\tc\t") + c.fire + "\t" +
                          std::to_string(250LL * 366 * 24 * 3600) + "\tt\tx\ts\tl\tg\t-\n",
                      why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->pending[0].notification.fireTime, c.read);
  }
  // A repeat of 250 years due at the end of the dates: shown, with no next time after it.
  clock.set(TimePoint::max());
  auto service = open();
  // Due ten seconds before the last date, so adding its 250 years would pass the end.
  service->send(
      reminder("late", TimePoint(std::chrono::seconds(latest - 10)), hours(24 * 366 * 250)), "c");
  service->send(reminder("early", TimePoint::min(), hours(1)), "c");
  service->flushAndShowDue();
  // Both are due and come out in the order sent, not by fire time. Neither has a next time within
  // the dates, so nothing stays pending.
  EXPECT_EQ(shown.titles, (std::vector<std::string>{"late", "early"}));
  EXPECT_TRUE(service->contents().pending.empty());
}

TEST_F(Desktop, ACorruptStoreIsMovedAsideAndRebuilt) {
  const std::string good = writeStoreText({{}, {{reminder("a", clock.now()), "c"}}});
  const std::string cases[] = {
      "not a store at all",
      good.substr(0, good.size() - 5),  // cut off mid-line
      good + "pending\tc\tnot-a-number\t-\tt\tx\ts\tl\tg\t-\n",
      good + "pending\tc\t99999999999999999999\t-\tt\tx\ts\tl\tg\t-\n",  // beyond 64 bits
      good + "pending\tc\t0\t0\tt\tx\ts\tl\tg\t-\n",                     // a repeat of nothing
      good + "pending\tc\t0\t-\tbad\\escape\tx\ts\tl\tg\t-\n",
      std::string("cargohaul-notifications 1\nchannel\tonly two\n"),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    // Each case starts from an empty directory, so the count of files moved aside below is its own
    // and not a sum over earlier cases.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    { std::ofstream(dir / kStoreFileName) << text; }
    auto service = open();
    EXPECT_TRUE(service->contents().pending.empty());
    EXPECT_TRUE(log.contains("moved it to"));
    // The name is matched by its prefix only, since the part after "corrupt-" is not fixed here.
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      if (entry.path().filename().string().starts_with("notifications.txt.corrupt-"))
        aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readAll(aside[0]), text) << "the unreadable store is kept as it was";
    // After the move the service must still work: a new reminder is saved to a fresh store that
    // parses and holds nothing else.
    service->send(reminder("new", clock.now() + hours(1)), "c");
    service->flushAndShowDue();
    std::string why;
    const auto rebuilt = readStoreText(readAll(dir / kStoreFileName), why);
    ASSERT_TRUE(rebuilt) << why;
    ASSERT_EQ(rebuilt->pending.size(), 1u);
    EXPECT_EQ(rebuilt->pending[0].notification.title, "new");
  }
}

TEST_F(Desktop, DueRemindersAreShownWhileTheGameRunsAndRepeatsMoveOn) {
  auto service = open();
  service->registerChannel({.id = "c"});
  service->send(reminder("once", clock.now() + hours(24)), "c");
  service->send(reminder("repeat", clock.now() + hours(72), hours(48)), "c");
  service->flushAndShowDue();
  EXPECT_TRUE(shown.titles.empty());

  // Exactly the fire time of "once": a reminder is due at its time, not only after it.
  clock.advance(hours(24));
  service->flushAndShowDue();
  EXPECT_EQ(shown.titles, std::vector<std::string>{"once"});
  ASSERT_EQ(service->contents().pending.size(), 1u);

  // Away for a week past the repeating one: shown once, then due at its next time after now.
  clock.advance(hours(48 + 24 * 7));
  service->flushAndShowDue();
  EXPECT_EQ(shown.titles, (std::vector<std::string>{"once", "repeat"}));
  ASSERT_EQ(service->contents().pending.size(), 1u);
  // Counted from the start, the clock is now at 24 + 48 + 168 = 240 h. The repeat was due at 72 h,
  // then 120, 168 and 216 h, all missed but shown as one. Its next time is 264 h, 24 h from now.
  const TimePoint next = service->contents().pending[0].notification.fireTime;
  EXPECT_GT(next, clock.now());
  EXPECT_LE(next - clock.now(), hours(48));
  // The series keeps its original rhythm instead of restarting from now. A week before now is 72
  // h, the first due time, and 264 - 72 = 192 h is four whole repeats.
  EXPECT_EQ((next - (clock.now() - hours(24 * 7))) % hours(48), hours(0));

  service->cancelAllDisplayed();
  EXPECT_EQ(shown.closed, (std::vector<uint32_t>{1, 2}));

  // What the store says is what the service says.
  DesktopNotificationService reread(dir.path(), clock, log, nullptr);
  // A second service on the same directory, given no presenter because it shows nothing, must load
  // the same list, including the moved fire time.
  EXPECT_EQ(reread.contents().pending, service->contents().pending);
}

TEST_F(Desktop, ListingShowsThePendingSeriesInTheLocalesText) {
  std::ostringstream none;
  // A directory with no store yet is an empty list, not an error.
  EXPECT_TRUE(listPending(dir.path(), clock, none));
  EXPECT_NE(none.str().find("no pending reminders"), std::string::npos);
  {
    // The block ends the service before the listing. Nothing here calls flushAndShowDue, so what
    // was sent must reach the file without it.
    auto service = open();
    service->registerChannel({.id = "notification_channel_id",
                              .name = "Get back to the game!",
                              .description = "Notification from Game"});
    service->send(reminder("Your truck is waiting!", clock.now() + hours(24)),
                  "notification_channel_id");
    service->send(reminder("Cargo to deliver", clock.now() + hours(72), hours(48)),
                  "notification_channel_id");
  }
  std::ostringstream out;
  EXPECT_TRUE(listPending(dir.path(), clock, out));
  EXPECT_EQ(out.str(),
            "channel notification_channel_id: Get back to the game! (Notification from Game)\n"
            "12/18/2026, 2:48:52\u202fPM  once  [notification_channel_id]  Your truck is waiting!: "
            "text\n"
            "12/20/2026, 2:48:52\u202fPM  every 48 h  [notification_channel_id]  Cargo to deliver: "
            "text\n");
  { std::ofstream(dir / kStoreFileName) << "junk"; }
  // An unreadable store makes the listing return false, and unlike opening a service it must leave
  // the file in place.
  std::ostringstream bad;
  EXPECT_FALSE(listPending(dir.path(), clock, bad));
  EXPECT_NE(bad.str().find("cannot read"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / kStoreFileName)) << "listing moves nothing";
}

TEST(DbusPresenter, WithoutASessionBusNothingIsShownAndNothingFails) {
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied because setenv and unsetenv may invalidate the pointer getenv returned; from here on
  // that pointer serves only to tell unset from set.
  const std::string keep = saved ? saved : "";
  // The cast gives both list elements one type; a bare nullptr beside a string literal would not
  // deduce.
  for (const char* address : {static_cast<const char*>(nullptr), "unix:path=/nonexistent/bus"}) {
    if (address)
      setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    engine::Log log;
    log.setEcho(false);
    auto presenter = makeSystemPresenter(log);
    EXPECT_FALSE(presenter->show(reminder("t", TimePoint{}), nullptr));
    presenter->close(1);
    EXPECT_TRUE(log.contains("reminders are kept but not shown"));
  }
  if (saved)
    setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
  else
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace

// --- The real session bus: a private dbus-daemon and a stand-in notification daemon ----------

namespace {

// A notification daemon on its own connection: answers Notify with id 7 and keeps what it was
// sent.
class StandInDaemon {
 public:
  // The connection is private, so this object may close it, which libdbus forbids for shared ones.
  // It must register with the bus before asking for the name. The thread starts only when every
  // step succeeded, which is what ready() reports.
  explicit StandInDaemon(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(address.c_str(), &error);
    if (connection_ && dbus_bus_register(connection_, &error) &&
        dbus_bus_request_name(connection_, "org.freedesktop.Notifications",
                              DBUS_NAME_FLAG_DO_NOT_QUEUE,
                              &error) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
      thread_ = std::thread([this] { serve(); });
    dbus_error_free(&error);
  }
  ~StandInDaemon() {
    // The thread must be joined before the connection it reads from is closed, and a private
    // connection must be closed before its last reference goes.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (connection_) {
      dbus_connection_close(connection_);
      dbus_connection_unref(connection_);
    }
  }
  bool ready() const { return thread_.joinable(); }

  // Guards the four lists below, which the serving thread fills while the test reads them.
  std::mutex mutex;
  std::vector<std::string> summaries, bodies;
  std::vector<int> urgencies;
  std::vector<uint32_t> closed;

 private:
  void serve() {
    // Bounded: the test ends it long before.
    for (int i = 0; i < 2000 && !stop_; ++i) {
      // Waits at most 10 ms, so a stop is noticed quickly; 2000 idle rounds come to about 20 s.
      dbus_connection_read_write(connection_, 10);
      // One read may bring several messages, so the queue is emptied each round. Each popped
      // message is ours to release.
      while (DBusMessage* m = dbus_connection_pop_message(connection_)) {
        if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify"))
          notify(m);
        else if (dbus_message_is_method_call(m, "org.freedesktop.Notifications",
                                             "CloseNotification")) {
          dbus_uint32_t id = 0;
          dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
          std::lock_guard lock(mutex);
          closed.push_back(id);
        }
        dbus_message_unref(m);
      }
    }
  }
  // Walks the top-level arguments, collecting the strings and looking in the one dictionary array,
  // the hints, for the urgency. The array of actions has another element type and is skipped. The
  // urgency stays -1 if the hint is absent or not a byte, which the test would see.
  void notify(DBusMessage* m) {
    DBusMessageIter args, hints, entry, variant;
    dbus_message_iter_init(m, &args);
    const char* text = nullptr;
    std::vector<std::string> strings;
    int urgency = -1;
    do {
      const int type = dbus_message_iter_get_arg_type(&args);
      if (type == DBUS_TYPE_STRING) {
        dbus_message_iter_get_basic(&args, &text);
        strings.push_back(text);
      } else if (type == DBUS_TYPE_ARRAY &&
                 dbus_message_iter_get_element_type(&args) == DBUS_TYPE_DICT_ENTRY) {
        dbus_message_iter_recurse(&args, &hints);
        while (dbus_message_iter_get_arg_type(&hints) == DBUS_TYPE_DICT_ENTRY) {
          dbus_message_iter_recurse(&hints, &entry);
          const char* key = nullptr;
          dbus_message_iter_get_basic(&entry, &key);
          dbus_message_iter_next(&entry);
          dbus_message_iter_recurse(&entry, &variant);
          if (std::string(key) == "urgency" &&
              dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BYTE) {
            unsigned char u = 0;
            dbus_message_iter_get_basic(&variant, &u);
            urgency = u;
          }
          dbus_message_iter_next(&hints);
        }
      }
    } while (dbus_message_iter_next(&args));
    {
      std::lock_guard lock(mutex);
      // app name, icon, summary, body
      summaries.push_back(strings.size() == 4 ? strings[2] : "");
      // A call with any other number of strings is recorded as empty text, so the test fails on
      // the comparison instead of indexing past the end.
      bodies.push_back(strings.size() == 4 ? strings[3] : "");
      urgencies.push_back(urgency);
    }
    // Recorded before the reply goes out, so once the caller has its id the lists already hold the
    // call.
    DBusMessage* reply = dbus_message_new_method_return(m);
    dbus_uint32_t id = 7;
    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    dbus_connection_send(connection_, reply, nullptr);
    dbus_connection_flush(connection_);
    dbus_message_unref(reply);
  }

  DBusConnection* connection_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

}  // namespace

TEST(DbusPresenter, ShowsAndClosesThroughTheSessionBusNotificationDaemon) {
  if (access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "no dbus-daemon";
  test::TempDir dir;
  const std::string address = "unix:path=" + (dir / "bus").string();
  // The child becomes the bus daemon. With --nofork it keeps this process id, so the kill and wait
  // at the end reach it. If exec fails, _exit leaves without running the test program's own exit
  // handlers in the child.
  const pid_t daemon = fork();
  ASSERT_GE(daemon, 0);
  if (daemon == 0) {
    const std::string arg = "--address=" + address;
    execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
          arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 500 && !fs::exists(dir / "bus"); ++i)
    usleep(10000);
  // The socket file appearing is the sign that the daemon is up; the loop above gives it about 5
  // s.
  ASSERT_TRUE(fs::exists(dir / "bus"));
  dbus_threads_init_default();
  {
    // Must own the notification name before the presenter calls it. The enclosing block also ends
    // its thread and connection before the daemon is stopped.
    StandInDaemon stand(address);
    ASSERT_TRUE(stand.ready());
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string keep = saved ? saved : "";
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    engine::Log log;
    log.setEcho(false);
    auto presenter = makeSystemPresenter(log);
    Channel high{.id = "c", .importance = Importance::High};
    const auto id = presenter->show(reminder("Your truck is waiting!", TimePoint{}), &high);
    EXPECT_EQ(id, std::optional<uint32_t>(7));
    // Not UTF-8: refused before it reaches the bus.
    EXPECT_FALSE(presenter->show(reminder("\xff\xfe", TimePoint{}), nullptr));
    presenter->close(7);
    // The close reaches the other thread in its own time, so this polls for up to about 3 s. The
    // lock is dropped before each sleep, or serve() could not record anything.
    for (int i = 0; i < 300; ++i) {
      {
        std::lock_guard lock(stand.mutex);
        if (!stand.closed.empty()) break;
      }
      usleep(10000);
    }
    std::lock_guard lock(stand.mutex);
    EXPECT_EQ(stand.summaries, std::vector<std::string>{"Your truck is waiting!"});
    EXPECT_EQ(stand.bodies, std::vector<std::string>{"text"});
    // High importance travels as urgency 2. One entry in each list also shows that the refused
    // title never arrived.
    EXPECT_EQ(stand.urgencies, std::vector<int>{2});
    EXPECT_EQ(stand.closed, std::vector<uint32_t>{7});
    if (saved)
      setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  kill(daemon, SIGTERM);
  // Reaps the child, so no zombie is left and the daemon is gone before the temporary directory
  // is.
  waitpid(daemon, nullptr, 0);
}
