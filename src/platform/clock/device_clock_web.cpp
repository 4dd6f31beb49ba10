// The clock in a browser tab, without ICU (too large to ship to a page): the local time of the
// browser's zone, written in the US English short form with the full year and seconds
// ("12/17/2026, 2:48:52 PM", a narrow no-break space before PM), and only that form read back.
// The locale and zone arguments are not used: the tab's own zone applies. Local dates come from
// the browser's Date, which counts milliseconds in a double: the toolchain's time_t has 32 bits
// and ends in 2038.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/clock/device_clock.h"

namespace engine {

struct LocaleClock::Impl {};

namespace {

constexpr const char* kNarrowSpace = "\u202f";

// Reads an unsigned number of 1..maxDigits digits at `pos`.
bool readNumber(std::string_view text, std::size_t& pos, int maxDigits, int& out) {
  int digits = 0;
  out = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < maxDigits) {
    out = out * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  return digits > 0;
}

bool expect(std::string_view text, std::size_t& pos, std::string_view what) {
  if (text.substr(pos, what.size()) != what) return false;
  pos += what.size();
  return true;
}

// The local date and time of `ms` (milliseconds since 1970) into fields[0..5]: year, month
// (1-12), day, hour (0-23), minute, second.
EM_JS(void, chLocalFields, (double ms, int* fields), {
  const d = new Date(ms);
  const at = fields >> 2;
  HEAP32[at] = d.getFullYear();
  HEAP32[at + 1] = d.getMonth() + 1;
  HEAP32[at + 2] = d.getDate();
  HEAP32[at + 3] = d.getHours();
  HEAP32[at + 4] = d.getMinutes();
  HEAP32[at + 5] = d.getSeconds();
});

// The moment of a local date and time, in milliseconds since 1970; NaN when the date does not
// exist (February 30th comes back as another day).
EM_JS(double, chLocalMoment, (int year, int month, int day, int hour, int minute, int second), {
  const d = new Date(year, month - 1, day, hour, minute, second);
  if (d.getFullYear() != year || d.getMonth() != month - 1 || d.getDate() != day) return NaN;
  return d.getTime();
});

}  // namespace

LocaleClock::LocaleClock(std::string_view, std::string_view) : impl_(std::make_unique<Impl>()) {}

LocaleClock::~LocaleClock() = default;

DeviceClock::TimePoint LocaleClock::deviceTime() const {
  return std::chrono::system_clock::now();
}

std::string LocaleClock::format(TimePoint t) const {
  const auto seconds =
      std::chrono::floor<std::chrono::seconds>(saturate(t)).time_since_epoch().count();
  int f[6] = {};
  chLocalFields(static_cast<double>(seconds) * 1000.0, f);
  const int hour12 = f[3] % 12 == 0 ? 12 : f[3] % 12;
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%d, %d:%02d:%02d%s%s", f[1], f[2], f[0], hour12, f[4],
                f[5], kNarrowSpace, f[3] < 12 ? "AM" : "PM");
  return text;
}

std::optional<DeviceClock::TimePoint> LocaleClock::parse(std::string_view text) const {
  std::size_t pos = 0;
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!readNumber(text, pos, 2, month) || !expect(text, pos, "/") ||
      !readNumber(text, pos, 2, day) || !expect(text, pos, "/") ||
      !readNumber(text, pos, 4, year) || !expect(text, pos, ", ") ||
      !readNumber(text, pos, 2, hour) || !expect(text, pos, ":") ||
      !readNumber(text, pos, 2, minute) || !expect(text, pos, ":") ||
      !readNumber(text, pos, 2, second) || !expect(text, pos, kNarrowSpace))
    return std::nullopt;
  const bool pm = expect(text, pos, "PM");
  if (!pm && !expect(text, pos, "AM")) return std::nullopt;
  if (pos != text.size()) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 1 || hour > 12 || minute > 59 ||
      second > 59 || year < 1000)
    return std::nullopt;
  const double ms = chLocalMoment(year, month, day, hour % 12 + (pm ? 12 : 0), minute, second);
  if (!std::isfinite(ms)) return std::nullopt;
  // Clamped before it becomes a count: the system clock's nanoseconds end in 2262.
  const double latest = static_cast<double>(kLatest.time_since_epoch() / std::chrono::seconds(1));
  return TimePoint(std::chrono::seconds(std::llround(std::clamp(ms / 1000.0, 0.0, latest))));
}

}  // namespace engine
