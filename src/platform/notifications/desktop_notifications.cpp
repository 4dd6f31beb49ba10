/*
 * Keeps a series of reminders in memory, mirrors it in a tab-separated text store and hands each
 * reminder to the presenter when its time comes. The constructor loads the store; later calls
 * change contents_ and set dirty_, and flushAndShowDue, run at the end of a frame, shows what is
 * due and then writes the store if anything changed. nextDue_ holds the earliest pending fire
 * time, so a frame with nothing due costs one comparison, and code that changes the pending list
 * has to keep it in step. listPending reads the same store without a service and changes nothing.
 */
#include "platform/notifications/desktop_notifications.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "platform/core/regular_file.h"
#include "platform/storage/storage.h"

namespace notifications {

namespace fs = std::filesystem;
using std::chrono::seconds;

namespace {

// Compared whole with the store's first line, so changing this text makes existing stores
// unreadable and they get moved aside at the next start.
constexpr const char* kHeader = "cargohaul-notifications 1";
using Clock = engine::DeviceClock;
// The longest repeat a reminder may have.
constexpr long long kMaxSeconds = 250LL * 366 * 24 * 3600;

// Fields are separated by tabs; a backslash escapes tabs, line breaks and itself.
std::string escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Strict inverse of escape: a backslash at the very end, or before a character escape never writes
// there, gives nullopt, so a damaged field is refused instead of being read as different text.
std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i >= s.size()) return std::nullopt;
    switch (s[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

// Empty fields keep their place: "a", two tabs and "b" give three parts, the middle one empty.
// Even an empty line gives one part, so callers may read the first without a check. The parts
// point into the caller's line and are valid only until it changes.
std::vector<std::string_view> splitTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return parts;
    start = tab + 1;
  }
}

// The whole field must be the number: an empty one, "12x" or a value too large for T fails, as
// does leading space, which from_chars does not skip.
template <class T>
bool number(std::string_view s, T& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

// Accepts exactly what a stream writes for a bool by default, so the flags written by channelLine
// read back.
bool flag(std::string_view s, bool& v) {
  if (s != "0" && s != "1") return false;
  v = s == "1";
  return true;
}

long long toSeconds(TimePoint t) {
  return std::chrono::duration_cast<seconds>(t.time_since_epoch()).count();
}

// A count of seconds as a time the game works with (see DeviceClock::saturate), never past what
// the system clock can hold.
TimePoint fromSeconds(long long s) {
  return TimePoint(seconds(std::clamp(s, toSeconds(Clock::kEarliest), toSeconds(Clock::kLatest))));
}

// The order and number of fields must match readChannel, which goes by position. The enums are
// stored as their numbers, so renumbering them would change the meaning of stores already on disk.
// An empty vibration pattern is written as "-".
std::string channelLine(const Channel& c) {
  std::string pattern;
  for (long long ms : c.vibrationPattern)
    pattern += (pattern.empty() ? "" : ",") + std::to_string(ms);
  std::ostringstream out;
  out << "channel\t" << escape(c.id) << '\t' << escape(c.name) << '\t' << escape(c.description)
      << '\t' << static_cast<int>(c.importance) << '\t' << c.canBypassDnd << '\t' << c.canShowBadge
      << '\t' << c.enableLights << '\t' << c.enableVibration << '\t'
      << (pattern.empty() ? "-" : pattern) << '\t' << static_cast<int>(c.lockScreenVisibility);
  return out.str();
}

// Ten fields counting the leading tag, in the order readPending expects. A bare "-" marks a
// missing repeat or color, which keeps the later fields in their positions.
std::string pendingLine(const Scheduled& s) {
  const Notification& n = s.notification;
  std::ostringstream out;
  out << "pending\t" << escape(s.channelId) << '\t' << toSeconds(n.fireTime) << '\t';
  if (n.repeatInterval)
    out << n.repeatInterval->count();
  else
    out << '-';
  out << '\t' << escape(n.title) << '\t' << escape(n.text) << '\t' << escape(n.smallIcon) << '\t'
      << escape(n.largeIcon) << '\t' << escape(n.group) << '\t';
  if (n.color)
    out << n.color->r << ',' << n.color->g << ',' << n.color->b << ',' << n.color->a;
  else
    out << '-';
  return out.str();
}

// On failure c may be partly filled, so the caller must discard it. Both enum numbers are checked
// against their ranges before the casts, so a number outside them never becomes an enum value.
bool readChannel(const std::vector<std::string_view>& f, Channel& c) {
  if (f.size() != 11) return false;
  auto id = unescape(f[1]), name = unescape(f[2]), description = unescape(f[3]);
  int importance = 0, visibility = 0;
  if (!id || !name || !description || !number(f[4], importance) || importance < 0 ||
      importance > 4 || !flag(f[5], c.canBypassDnd) || !flag(f[6], c.canShowBadge) ||
      !flag(f[7], c.enableLights) || !flag(f[8], c.enableVibration) || !number(f[10], visibility) ||
      visibility < -1 || visibility > 1)
    return false;
  c.id = std::move(*id);
  c.name = std::move(*name);
  c.description = std::move(*description);
  c.importance = static_cast<Importance>(importance);
  c.lockScreenVisibility = static_cast<LockScreenVisibility>(visibility);
  if (f[9] != "-") {
    std::string_view rest = f[9];
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      long long ms = 0;
      if (!number(rest.substr(0, comma), ms) || ms < 0) return false;
      c.vibrationPattern.push_back(ms);
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
  }
  return true;
}

bool readPending(const std::vector<std::string_view>& f, Scheduled& s) {
  if (f.size() != 10) return false;
  Notification& n = s.notification;
  auto channel = unescape(f[1]), title = unescape(f[4]), text = unescape(f[5]),
       small = unescape(f[6]), large = unescape(f[7]), group = unescape(f[8]);
  long long fire = 0;
  if (!channel || !title || !text || !small || !large || !group || !number(f[2], fire))
    return false;
  if (f[3] != "-") {
    long long repeat = 0;
    // showDue divides by the repeat, so zero must not get in; the upper limit is the one send
    // applies, so what send accepted can be read back.
    if (!number(f[3], repeat) || repeat <= 0 || repeat > kMaxSeconds) return false;
    n.repeatInterval = seconds(repeat);
  }
  if (f[9] != "-") {
    Rgba c;
    float* parts[] = {&c.r, &c.g, &c.b, &c.a};
    std::string_view rest = f[9];
    for (int i = 0; i < 4; ++i) {
      const std::size_t comma = rest.find(',');
      // The first three parts must be followed by a comma and the fourth must not: "1,0,0" fails
      // at i = 2 for want of a comma, and "1,0,0,1,1" fails at i = 3 because one is left.
      if ((i < 3) == (comma == std::string_view::npos)) return false;
      if (!number(rest.substr(0, comma), *parts[i])) return false;
      rest = i < 3 ? rest.substr(comma + 1) : std::string_view{};
    }
    n.color = c;
  }
  s.channelId = std::move(*channel);
  n.title = std::move(*title);
  n.text = std::move(*text);
  n.smallIcon = std::move(*small);
  n.largeIcon = std::move(*large);
  n.group = std::move(*group);
  n.fireTime = fromSeconds(fire);
  return true;
}

// A store of a few reminders is a few kilobytes: anything larger is not ours.
constexpr std::size_t kMaxStoreBytes = 1 << 20;

// The store's text; nullopt with `why` set when there is none to read (`missing`), or what is
// there is not a regular file of at most kMaxStoreBytes (which is never read past the cap).
std::optional<std::string> readFile(const fs::path& path, bool& missing, std::string& why) {
  std::string text;
  const engine::FileRead r = engine::readRegularFile(path, kMaxStoreBytes, text, why);
  missing = r == engine::FileRead::Missing;
  if (r != engine::FileRead::Ok) return std::nullopt;
  return text;
}

}  // namespace

std::string writeStoreText(const StoreContents& contents) {
  std::string text = std::string(kHeader) + "\n";
  for (const Channel& c : contents.channels)
    text += channelLine(c) + "\n";
  for (const Scheduled& s : contents.pending)
    text += pendingLine(s) + "\n";
  return text;
}

// All or nothing: one bad line refuses the whole text, so the caller never works with, and later
// saves, a series that has silently lost entries.
std::optional<StoreContents> readStoreText(const std::string& text, std::string& why) {
  StoreContents contents;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) {
    why = "it does not start with \"" + std::string(kHeader) + "\"";
    return std::nullopt;
  }
  int number = 1;
  while (std::getline(in, line)) {
    ++number;
    const auto fields = splitTabs(line);
    bool ok = false;
    if (fields[0] == "channel") {
      Channel c;
      ok = readChannel(fields, c);
      if (ok) contents.channels.push_back(std::move(c));
    } else if (fields[0] == "pending") {
      Scheduled s;
      ok = readPending(fields, s);
      if (ok) contents.pending.push_back(std::move(s));
    }
    if (!ok) {
      why = "line " + std::to_string(number) + " is not a channel or a pending notification";
      return std::nullopt;
    }
  }
  // getline also returns a last line that has no line break, and a line cut short can still parse,
  // for instance when its final number loses a digit. The missing break is what gives the cut
  // away.
  if (!text.empty() && text.back() != '\n') {
    why = "it ends in the middle of a line";
    return std::nullopt;
  }
  return contents;
}

DesktopNotificationService::DesktopNotificationService(fs::path dataDir,
                                                       const engine::DeviceClock& clock,
                                                       engine::Log& log,
                                                       std::unique_ptr<DesktopPresenter> presenter)
    : path_(std::move(dataDir) / kStoreFileName),
      clock_(clock),
      log_(log),
      presenter_(std::move(presenter)) {
  bool missing = false;
  std::string why;
  const std::optional<std::string> text = readFile(path_, missing, why);
  // A first run is not an error: dirty_ stays false, so no file is written until something
  // changes.
  if (missing) return;
  // Stays empty when either the file or its text is refused; why then holds the reason from the
  // step that failed.
  std::optional<StoreContents> read;
  if (text) read = readStoreText(*text, why);
  if (read) {
    contents_ = std::move(*read);
  } else {
    static constexpr const char* kJustTheStore[] = {""};
    std::string asideWhy;
    const fs::path aside =
        engine::moveAside(path_, std::to_string(toSeconds(clock_.now())), kJustTheStore, asideWhy);
    log_.error({"notifications: cannot read ", path_.string(), " (", why, "); ",
                aside.empty() ? "it could not be moved aside (" + asideWhy +
                                    ") and is left as it is; reminders are kept only while the "
                                    "game runs"
                              : "moved it to " + aside.string(),
                " and started with no pending reminders"});
    // The next frame writes a readable store in its place, unless what is there had to stay.
    refused_ = aside.empty();
    dirty_ = !refused_;
  }
  // Reminders that fell due while the game was closed count too, so the first flush shows them.
  for (const Scheduled& s : contents_.pending)
    if (!nextDue_ || s.notification.fireTime < *nextDue_) nextDue_ = s.notification.fireTime;
}

// Catches changes made after the last frame, which no later flush would write.
DesktopNotificationService::~DesktopNotificationService() {
  if (dirty_) save();
}

// The ids live only in memory, so this closes what this run has shown; the stored series is
// untouched and dirty_ need not be set.
void DesktopNotificationService::cancelAllDisplayed() {
  if (presenter_)
    for (uint32_t id : displayed_)
      presenter_->close(id);
  displayed_.clear();
}

void DesktopNotificationService::cancelAllScheduled() {
  contents_.pending.clear();
  nextDue_.reset();
  dirty_ = true;
}

// A known id is replaced in place, so ids registered here stay unique, and pending reminders,
// which hold only the id, pick up the new settings.
void DesktopNotificationService::registerChannel(const Channel& channel) {
  auto same = std::find_if(contents_.channels.begin(), contents_.channels.end(),
                           [&](const Channel& c) { return c.id == channel.id; });
  if (same != contents_.channels.end())
    *same = channel;
  else
    contents_.channels.push_back(channel);
  dirty_ = true;
}

// Appends without looking for duplicates, so sending the same reminder twice keeps both. The
// channel id is not checked here; showDue passes a null channel when it finds no match.
void DesktopNotificationService::send(const Notification& n, const std::string& channelId) {
  Scheduled s{n, channelId};
  // The store keeps whole seconds; so does the series in memory, so both say the same.
  s.notification.fireTime = fromSeconds(toSeconds(n.fireTime));
  // A repeat of zero or less becomes a one-time reminder: showDue would divide by it, and
  // readPending would refuse its line and the whole store with it.
  if (s.notification.repeatInterval && s.notification.repeatInterval->count() <= 0)
    s.notification.repeatInterval.reset();
  if (s.notification.repeatInterval && s.notification.repeatInterval->count() > kMaxSeconds)
    s.notification.repeatInterval = seconds(kMaxSeconds);
  if (!nextDue_ || s.notification.fireTime < *nextDue_) nextDue_ = s.notification.fireTime;
  contents_.pending.push_back(std::move(s));
  dirty_ = true;
}

void DesktopNotificationService::onEndFrame(engine::Engine&) {
  flushAndShowDue();
}

// Showing comes first because showDue moves repeats on and sets dirty_; saving afterwards puts the
// new times on disk in the same frame.
void DesktopNotificationService::flushAndShowDue() {
  if (nextDue_ && clock_.now() >= *nextDue_) showDue();
  if (dirty_) save();
}

// dirty_ is cleared before the outcome is known, so a failed write is logged once and not retried
// every frame. The next change tries again and loses nothing, because the whole series is written
// each time.
bool DesktopNotificationService::save() {
  std::string why;
  dirty_ = false;
  if (refused_) return false;
  if (engine::writeFileAtomically(path_, writeStoreText(contents_), why)) return true;
  log_.error({"notifications: ", why, "; the reminders stay as they were on disk"});
  return false;
}

void DesktopNotificationService::showDue() {
  const TimePoint now = clock_.now();
  const auto channelOf = [&](const std::string& id) -> const Channel* {
    for (const Channel& c : contents_.channels)
      if (c.id == id) return &c;
    return nullptr;
  };
  // Rebuilt in order: reminders not yet due and repeats that have a next time are moved in, and
  // whatever is left behind is dropped when this replaces the pending list.
  std::vector<Scheduled> kept;
  for (Scheduled& s : contents_.pending) {
    Notification& n = s.notification;
    if (n.fireTime > now) {
      kept.push_back(std::move(s));
      continue;
    }
    if (presenter_)
      if (auto id = presenter_->show(n, channelOf(s.channelId))) displayed_.push_back(*id);
    log_.info({"notifications: reminder due: ", n.title});
    if (n.repeatInterval) {
      // However long the game was away, the next time is the first one after now (in seconds:
      // both are dates the game works with, and the sum stays far inside 64 bits).
      const long long fire = toSeconds(n.fireTime), every = n.repeatInterval->count();
      const long long late = std::max(0LL, toSeconds(now) - fire);
      // With fire 1000, every 60 and now 1130, late is 130 and 130 / 60 is 2, so the next time is
      // 1000 + 60 * 3 = 1180; the repeats missed in between are not shown one by one. With now at
      // exactly 1060 it gives 1120, since the added 1 keeps the result after now.
      n.fireTime = fromSeconds(fire + every * (late / every + 1));
      // At the end of the dates there is no next time.
      if (n.fireTime > now) kept.push_back(std::move(s));
    }
  }
  contents_.pending = std::move(kept);
  // Computed afresh, because the reminder that held the earliest time has just been dropped or
  // moved on.
  nextDue_.reset();
  for (const Scheduled& s : contents_.pending)
    if (!nextDue_ || s.notification.fireTime < *nextDue_) nextDue_ = s.notification.fireTime;
  dirty_ = true;
}

bool listPending(const fs::path& dataDir, const engine::DeviceClock& clock, std::ostream& out) {
  const fs::path path = dataDir / kStoreFileName;
  bool missing = false;
  std::string why;
  const std::optional<std::string> text = readFile(path, missing, why);
  // Having no store is a normal state and counts as success; only a store that is there but cannot
  // be read returns false.
  if (missing) {
    out << "no pending reminders (" << path.string() << " does not exist)\n";
    return true;
  }
  std::optional<StoreContents> read;
  if (text) read = readStoreText(*text, why);
  if (!read) {
    out << "cannot read " << path.string() << ": " << why << "\n";
    return false;
  }
  for (const Channel& c : read->channels)
    out << "channel " << c.id << ": " << c.name << " (" << c.description << ")\n";
  if (read->pending.empty()) out << "no pending reminders\n";
  for (const Scheduled& s : read->pending) {
    const Notification& n = s.notification;
    out << clock.format(n.fireTime) << "  ";
    if (n.repeatInterval)
      out << "every " << std::chrono::duration_cast<std::chrono::hours>(*n.repeatInterval).count()
          << " h";
    else
      out << "once";
    out << "  [" << s.channelId << "]  " << n.title << ": " << n.text << "\n";
  }
  return true;
}

}  // namespace notifications
