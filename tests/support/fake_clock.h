// A device clock whose time the test sets, with real locale text (US English, UTC unless told).
#pragma once

#include <chrono>
#include <string_view>

#include "platform/clock/device_clock.h"

namespace test {

class FakeClock : public engine::LocaleClock {
 public:
  explicit FakeClock(std::string_view locale = "en_US", std::string_view zone = "UTC")
      : LocaleClock(locale, zone) {}
  void set(TimePoint t) { now_ = t; }
  void advance(std::chrono::seconds d) { now_ += d; }

 protected:
  TimePoint deviceTime() const override { return now_; }

 private:
  // 2026-12-17 14:48:52 UTC.
  TimePoint now_ = TimePoint(std::chrono::seconds(1797518932));
};

}  // namespace test
