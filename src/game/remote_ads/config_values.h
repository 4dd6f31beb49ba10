// Reading the configuration documents' values. Every value is an attribute; numbers are strict
// decimal integers ("12", "-3"; no spaces, no fraction, within the int range) and lists are
// numbers joined by "_" ("3_7_12"). A value that breaks these rules ends the step that reads it,
// with an error line saying which element and attribute it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/xml.h"

namespace engine {
class Log;
}

namespace config {

std::optional<int> parseDecimal(std::string_view text);

// Reads elements of one document on behalf of `who` (the log line's label, "XMLReader").
class DocumentReader {
 public:
  DocumentReader(const web::XmlDocument& doc, engine::Log& log, std::string_view who)
      : doc_(doc), log_(log), who_(who) {}

  // The first element on `path`; empty (with an error line) when there is none.
  web::XmlElement element(std::string_view path);
  // An attribute of the element last found; nullopt (with an error line) when missing.
  std::optional<std::string> text(const web::XmlElement& e, std::string_view name);
  std::optional<int> number(const web::XmlElement& e, std::string_view name);
  // The value split at "_" with each part appended to `out` as it is read; false at the first
  // part that is not a number (the parts before it stay appended).
  template <class T>
  bool appendList(std::string_view value, std::string_view name, std::vector<T>& out) {
    size_t start = 0;
    for (;;) {
      const size_t end = value.find('_', start);
      const std::string_view part =
          value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      std::optional<int> n = parseDecimal(part);
      if (!n) {
        notNumber(name, part);
        return false;
      }
      out.push_back(static_cast<T>(*n));
      if (end == std::string_view::npos) return true;
      start = end + 1;
    }
  }
  // How many parts the list has ("" has one, empty part).
  static size_t partCount(std::string_view value);

 private:
  void notNumber(std::string_view name, std::string_view value);

  const web::XmlDocument& doc_;
  engine::Log& log_;
  std::string who_;
  std::string path_;
};

}  // namespace config
