// The device clock and the locale's date-and-time text. The game keeps due times as text in the
// preference store, written and read in the player's locale, so a locale change can make a
// stored text unreadable: `parse` says so instead of guessing.
//
// A clock is an engine system: behaviours reach it through their engine, and tests put a clock
// with a time of their own in its place.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace engine {

class DeviceClock : public EngineSystem {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // The dates the game works with. A clock set before the first or after the last, or a stored
  // date outside them, counts as the nearest one: the system clock's own range ends in 2262,
  // and reminders and bonuses add days and years to what it says.
  static constexpr TimePoint kEarliest{};                                // 1970-01-01
  static constexpr TimePoint kLatest{std::chrono::seconds(7258118400)};  // 2200-01-01 UTC
  static TimePoint saturate(TimePoint t) {
    return t < kEarliest ? kEarliest : t > kLatest ? kLatest : t;
  }

  // The device's time, saturated.
  TimePoint now() const { return saturate(deviceTime()); }
  // The local date and time in the locale's short date with the full year, followed by the time
  // with seconds (under US English "12/17/2026, 2:48:52 PM", with a narrow no-break space before
  // PM). Whole seconds.
  virtual std::string format(TimePoint t) const = 0;
  // The same text read back; nullopt when it is not a date and time of this locale (garbage, or
  // written under another locale). Whole seconds, saturated.
  virtual std::optional<TimePoint> parse(std::string_view text) const = 0;

 protected:
  // What the device says, which may be any time at all.
  virtual TimePoint deviceTime() const = 0;
};

// Locale text by ICU; the time from the system clock.
class LocaleClock : public DeviceClock {
 public:
  // `locale`: an ICU locale id such as "en_US" or "de_DE"; empty: the environment's (LC_ALL,
  // LC_MESSAGES, LANG). `zone`: an IANA zone such as "Europe/Berlin"; empty: the system's.
  explicit LocaleClock(std::string_view locale = {}, std::string_view zone = {});
  ~LocaleClock() override;

  std::string format(TimePoint t) const override;
  std::optional<TimePoint> parse(std::string_view text) const override;

 protected:
  TimePoint deviceTime() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
