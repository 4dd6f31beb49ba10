// The clock in a browser tab, without ICU (too large to ship to a page): the local time of the
// browser's zone, written in the US English short form with the full year and seconds
// ("12/17/2026, 2:48:52 PM", a narrow no-break space before PM), and only that form read back.
// The locale and zone arguments are not used: the tab's own zone applies.
#include <cstdio>
#include <ctime>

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

}  // namespace

LocaleClock::LocaleClock(std::string_view, std::string_view) : impl_(std::make_unique<Impl>()) {}

LocaleClock::~LocaleClock() = default;

DeviceClock::TimePoint LocaleClock::now() const {
  return std::chrono::system_clock::now();
}

std::string LocaleClock::format(TimePoint t) const {
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(t));
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return {};
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%d, %d:%02d:%02d%s%s", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, hour12, local.tm_min, local.tm_sec, kNarrowSpace,
                local.tm_hour < 12 ? "AM" : "PM");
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
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour % 12 + (pm ? 12 : 0);
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  const std::tm asked = local;
  const std::time_t seconds = std::mktime(&local);
  // A day past the month's end (2/30) comes back as another date: that was not a date.
  if (seconds == static_cast<std::time_t>(-1) || local.tm_mday != asked.tm_mday ||
      local.tm_mon != asked.tm_mon)
    return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds);
}

}  // namespace engine
