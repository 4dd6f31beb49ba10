#include "platform/clock/device_clock.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

namespace engine {

struct LocaleClock::Impl {
  std::unique_ptr<icu::SimpleDateFormat> format;
};

namespace {

// The locale's own pattern for a numeric date with the full year and a time with seconds
// ("M/d/y, h:mm:ss a" in US English, "dd.MM.y, HH:mm:ss" in German).
icu::UnicodeString datePattern(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_SUCCESS(status) && generator) {
    icu::UnicodeString pattern = generator->getBestPattern("yMdjms", status);
    if (U_SUCCESS(status) && !pattern.isEmpty()) return pattern;
  }
  return "yyyy-MM-dd HH:mm:ss";
}

}  // namespace

LocaleClock::LocaleClock(std::string_view locale, std::string_view zone)
    : impl_(std::make_unique<Impl>()) {
  const icu::Locale used = locale.empty()
                               ? icu::Locale::getDefault()
                               : icu::Locale::createCanonical(std::string(locale).c_str());
  UErrorCode status = U_ZERO_ERROR;
  impl_->format = std::make_unique<icu::SimpleDateFormat>(datePattern(used), used, status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    impl_->format = std::make_unique<icu::SimpleDateFormat>("yyyy-MM-dd HH:mm:ss",
                                                            icu::Locale::getRoot(), status);
  }
  // Strict reading: a text of another locale must not pass as a date of this one.
  impl_->format->setLenient(false);
  if (!zone.empty())
    impl_->format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(zone.data(), static_cast<int32_t>(zone.size())))));
}

LocaleClock::~LocaleClock() = default;

DeviceClock::TimePoint LocaleClock::deviceTime() const {
  return std::chrono::system_clock::now();
}

std::string LocaleClock::format(TimePoint t) const {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(saturate(t).time_since_epoch());
  icu::UnicodeString text;
  impl_->format->format(static_cast<UDate>(seconds.count()) * 1000.0, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::optional<DeviceClock::TimePoint> LocaleClock::parse(std::string_view text) const {
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (input.isEmpty()) return std::nullopt;
  icu::ParsePosition position(0);
  const UDate millis = impl_->format->parse(input, position);
  // The whole text must be the date: a trailing remainder means it was something else.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
  if (!std::isfinite(millis)) return std::nullopt;
  // Clamped before it becomes a count: the system clock's nanoseconds end in 2262.
  const double first = 0,
               last = static_cast<double>(kLatest.time_since_epoch() / std::chrono::seconds(1));
  const double seconds = std::clamp(std::floor(millis / 1000.0), first, last);
  return TimePoint(std::chrono::seconds(static_cast<long long>(seconds)));
}

}  // namespace engine
