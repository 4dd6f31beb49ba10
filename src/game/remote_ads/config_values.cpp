/*
 * Reads attributes of an XML document as text or whole numbers and logs what is absent or
 * malformed. Call element() first: it stores the path that later error lines name.
 */
#include "game/remote_ads/config_values.h"

#include <charconv>

#include "platform/core/log.h"

namespace config {

// std::from_chars accepts a minus but no plus, so one leading plus is removed: "+5" gives 5, "++5"
// nothing.
std::optional<int> parseDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "12a" fails, as does a number too large for int.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

web::XmlElement DocumentReader::element(std::string_view path) {
  path_ = std::string(path);
  web::XmlElement e = doc_.firstElementByPath(path);
  if (!e) log_.error({who_, ":: no element ", path});
  return e;
}

std::optional<std::string> DocumentReader::text(const web::XmlElement& e, std::string_view name) {
  std::optional<std::string_view> v = e.attribute(name);
  if (!v) {
    log_.error({who_, ":: ", path_, " has no attribute ", name});
    return std::nullopt;
  }
  return std::string(*v);
}

std::optional<int> DocumentReader::number(const web::XmlElement& e, std::string_view name) {
  std::optional<std::string> v = text(e, name);
  if (!v) return std::nullopt;
  std::optional<int> n = parseDecimal(*v);
  if (!n) notNumber(name, *v);
  return n;
}

// Parts are separated by underscores: "a_b_c" counts 3, and an empty value still counts 1.
size_t DocumentReader::partCount(std::string_view value) {
  size_t n = 1;
  for (char c : value)
    n += c == '_';
  return n;
}

void DocumentReader::notNumber(std::string_view name, std::string_view value) {
  log_.error({who_, ":: ", path_, " ", name, ": '", value, "' is not a decimal integer"});
}

}  // namespace config
