// Named tween parameters: a small table whose names match without regard to letter case.
//
//   tween::Args{{"x", 0}, {"time", 0.35f}, {"easetype", "spring"}, {"islocal", true}}
//
// Whole numbers are accepted wherever a number is expected; an ease or loop type may be given by
// name or as the enum value.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/tween/ease.h"

namespace tween {

enum class LoopType {
  none,      // play once
  pingPong,  // to the end, back to the start, and again, for as long as the object lives
};

// True when the two names are equal ignoring ASCII letter case.
bool sameName(std::string_view a, std::string_view b);

class Value {
 public:
  template <class N>
  requires(std::is_arithmetic_v<N> && !std::same_as<N, bool>) Value(N n)
      : v_(static_cast<float>(n)) {}
  Value(bool b) : v_(b) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(engine::Vec3 v) : v_(v) {}
  Value(Ease e) : v_(e) {}
  Value(LoopType l) : v_(l) {}

  const float* number() const { return std::get_if<float>(&v_); }
  const bool* boolean() const { return std::get_if<bool>(&v_); }
  const std::string* text() const { return std::get_if<std::string>(&v_); }
  const engine::Vec3* vector() const { return std::get_if<engine::Vec3>(&v_); }
  const Ease* ease() const { return std::get_if<Ease>(&v_); }
  const LoopType* loopType() const { return std::get_if<LoopType>(&v_); }

 private:
  std::variant<float, bool, std::string, engine::Vec3, Ease, LoopType> v_;
};

class Args {
 public:
  using Entry = std::pair<std::string, Value>;
  Args() = default;
  Args(std::initializer_list<std::pair<std::string_view, Value>> entries);

  // Sets `name`, replacing an entry of the same name in any letter case.
  Args& set(std::string_view name, Value value);
  // The value named `name` in any letter case; null when absent.
  const Value* find(std::string_view name) const;
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace tween
