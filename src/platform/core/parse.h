// Numbers typed by a person (command lines, console commands): the whole text is the number.
#pragma once

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace engine {

enum class Parsed { Ok, NotANumber, OutOfRange };

// Reads all of `s` into `v`, which it leaves unspecified unless Ok. Floats must be finite: NaN
// is not a number, infinities are out of range.
template <class T>
Parsed parseNumber(std::string_view s, T& v) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  if (s.empty() || p != end || ec == std::errc::invalid_argument) return Parsed::NotANumber;
  if (ec == std::errc::result_out_of_range) return Parsed::OutOfRange;
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(v)) return Parsed::NotANumber;
    if (!std::isfinite(v)) return Parsed::OutOfRange;
  }
  return ec == std::errc() ? Parsed::Ok : Parsed::NotANumber;
}

}  // namespace engine
