/*
 * Keeps tween parameters as a list of named values searched from the front. Insertion and lookup
 * both compare through sameName, so a name is held once: giving "Time" and then "time" keeps the
 * first spelling with the second value.
 */
#include "platform/tween/args.h"

#include <algorithm>

namespace tween {

namespace {
char lower(char c) {
  // Done by hand so that matching does not depend on the locale.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool sameName(std::string_view a, std::string_view b) {
  // The size test comes first because std::equal would otherwise read past a shorter `b`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

Args::Args(std::initializer_list<std::pair<std::string_view, Value>> entries) {
  entries_.reserve(entries.size());
  for (auto& [name, value] : entries)
    set(name, value);
}

Args& Args::set(std::string_view name, Value value) {
  for (auto& e : entries_)
    if (sameName(e.first, name)) {
      e.second = std::move(value);
      return *this;
    }
  entries_.emplace_back(std::string(name), std::move(value));
  return *this;
}

const Value* Args::find(std::string_view name) const {
  for (auto& e : entries_)
    if (sameName(e.first, name)) return &e.second;
  return nullptr;
}

}  // namespace tween
