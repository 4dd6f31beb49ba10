// The line-based text format every content file is written in (see docs/data-formats.md).
//
// A line is a key followed by values; `name=value` values are attributes. A `#` that starts a
// line or is followed by white space starts a comment (so `#c0392b` stays a colour). Double
// quotes group words. Files are records: a header line (`level 2 "Canyon"`) and the lines up to
// the next header. Every failure is reported as "file:line: reason" and parsing stops there;
// nothing here throws or trusts an index it read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace content {

// `text` in single quotes for a message: at most 40 characters, control bytes as \xNN.
std::string quoteText(std::string_view text);

// A loaded value, or the reason it was rejected. Warnings name data that was dropped while the
// rest loaded (for instance a traffic spawn point that sits on the last waypoint of its route).
template <class T>
struct Result {
  std::optional<T> value;
  std::string error;                  // "file:line: reason" when rejected
  std::vector<std::string> warnings;  // "file:line: reason" for each dropped item

  bool ok() const { return value.has_value(); }
};

struct Entry {
  int line = 0;
  std::string key;
  std::vector<std::string> values;                         // positional, in order
  std::vector<std::pair<std::string, std::string>> attrs;  // name=value, in order
};

struct Record {
  Entry header;
  std::vector<Entry> body;
};

struct FloatRange {
  float min = -1e9f, max = 1e9f;
  bool minExclusive = false;  // "must be > min" rather than ">= min"
};
// One range per component of a vector, with the names messages use for them.
struct Vec3Range {
  FloatRange x, y, z;
  std::string_view names[3] = {"x", "y", "z"};
};
// The components of a size: width, height, length.
inline constexpr Vec3Range sizeRange(FloatRange width, FloatRange height, FloatRange length) {
  return {width, height, length, {"width", "height", "length"}};
}
inline constexpr FloatRange kPositive{0.0f, 1e9f, true};
inline constexpr FloatRange kNonNegative{0.0f, 1e9f, false};
inline constexpr FloatRange kAny{};

// Reads one file. The first failure is kept; every later call returns false without changing it.
class DataReader {
 public:
  explicit DataReader(std::string fileName) : file_(std::move(fileName)) {}

  const std::string& file() const { return file_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  std::vector<std::string>& warnings() { return warnings_; }

  bool fail(int line, std::string_view reason);
  void warn(int line, std::string_view reason);
  std::string where(int line) const;

  // Splits the text into entries (comments and blank lines dropped). Fails on an open quote.
  std::vector<Entry> entries(std::string_view text);
  // Groups entries under header lines whose key is `headerKey`; anything before the first
  // header is an error.
  std::vector<Record> records(std::string_view text, std::string_view headerKey);

  // Value parsers: `what` names the value in the error ("levelTime", "size of box").
  bool toFloat(int line, std::string_view text, std::string_view what, float& out,
               FloatRange range = kAny);
  bool toInt(int line, std::string_view text, std::string_view what, int& out,
             int min = -1000000000, int max = 1000000000);
  bool toBool(int line, std::string_view text, std::string_view what, bool& out);
  bool toColor(int line, std::string_view text, std::string_view what, engine::Color& out);
  // One of `names`; `out` is its position in the list.
  bool toChoice(int line, std::string_view text, std::string_view what,
                std::initializer_list<std::string_view> names, int& out);
  bool toChoiceList(int line, std::string_view text, std::string_view what,
                    const std::vector<std::string_view>& names, int& out);
  // "x,y,z": comma-separated, no spaces.
  bool toVec3(int line, std::string_view text, std::string_view what, engine::Vec3& out,
              FloatRange range = kAny);
  bool toVec3(int line, std::string_view text, std::string_view what, engine::Vec3& out,
              const Vec3Range& ranges);

  // Shape checks of an entry: exact count of positional values, no attributes.
  bool expectValues(const Entry& e, std::size_t count);
  bool expectValues(const Entry& e, std::size_t minCount, std::size_t maxCount);

 private:
  std::string file_;
  std::string error_;
  std::vector<std::string> warnings_;
};

// A header such as `level 3 "Dune Road"`: index in [min, max] and an optional quoted name.
struct Header {
  int index = 0;
  std::string name;
};
std::optional<Header> readHeader(DataReader& r, const Entry& e, std::string_view what, int min,
                                 int max, bool nameRequired);

// Attributes of one line, read by name; unknown or repeated names are errors.
class Attrs {
 public:
  Attrs(DataReader& r, const Entry& e) : r_(r), e_(e) {}
  // Fails on any attribute whose name is not in `allowed`, or that appears twice.
  bool only(std::initializer_list<std::string_view> allowed);
  // The same, for a line that takes attributes and no plain values.
  bool attributesOnly(std::initializer_list<std::string_view> allowed);
  const std::string* find(std::string_view name) const;
  bool has(std::string_view name) const { return find(name) != nullptr; }
  bool getFloat(std::string_view name, float& out, bool required, FloatRange range = kAny);
  bool getInt(std::string_view name, int& out, bool required, int min, int max);
  bool getBool(std::string_view name, bool& out, bool required);
  bool getColor(std::string_view name, engine::Color& out, bool required);
  bool getVec3(std::string_view name, engine::Vec3& out, bool required, FloatRange range = kAny);
  bool getVec3(std::string_view name, engine::Vec3& out, bool required, const Vec3Range& ranges);
  bool getText(std::string_view name, std::string& out, bool required);

 private:
  bool missing(std::string_view name, bool required);
  DataReader& r_;
  const Entry& e_;
};

// Declarative record bodies: one rule per key. Keys not in the table, a key on more lines than
// it allows, and missing required keys are errors. The caps keep hostile files from making the
// generators do unbounded work.
template <class T>
struct FieldRule {
  std::string_view key;
  bool required = true;
  int maxLines = 1;  // how many lines of this key a record may have
  std::function<bool(DataReader&, const Entry&, T&)> read;
};

template <class T>
bool applyFields(DataReader& r, const Record& rec, std::span<const FieldRule<T>> rules, T& out,
                 std::string_view label) {
  std::vector<int> seen(rules.size(), 0);
  for (const Entry& e : rec.body) {
    std::size_t i = 0;
    while (i < rules.size() && rules[i].key != e.key)
      ++i;
    if (i == rules.size()) {
      return r.fail(e.line, "unknown key " + quoteText(e.key) + " in " + std::string(label));
    }
    if (++seen[i] > rules[i].maxLines) {
      if (rules[i].maxLines == 1) {
        return r.fail(e.line, "duplicate key " + quoteText(e.key) + " in " + std::string(label));
      }
      return r.fail(e.line, "more than " + std::to_string(rules[i].maxLines) + " " +
                                quoteText(e.key) + " lines in " + std::string(label));
    }
    if (!rules[i].read(r, e, out)) return false;
  }
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (rules[i].required && seen[i] == 0) {
      return r.fail(rec.header.line,
                    std::string(label) + " is missing '" + std::string(rules[i].key) + "'");
    }
  }
  return true;
}

// Rules for the plain field kinds: one value, no attributes.
template <class T>
FieldRule<T> floatField(std::string_view key, float T::*m, FloatRange range, bool required = true) {
  return {key, required, 1, [key, m, range](DataReader& r, const Entry& e, T& out) {
            return r.expectValues(e, 1) && r.toFloat(e.line, e.values[0], key, out.*m, range);
          }};
}
template <class T>
FieldRule<T> intField(std::string_view key, int T::*m, int min, int max, bool required = true) {
  return {key, required, 1, [key, m, min, max](DataReader& r, const Entry& e, T& out) {
            return r.expectValues(e, 1) && r.toInt(e.line, e.values[0], key, out.*m, min, max);
          }};
}
template <class T>
FieldRule<T> boolField(std::string_view key, bool T::*m, bool required = true) {
  return {key, required, 1, [key, m](DataReader& r, const Entry& e, T& out) {
            return r.expectValues(e, 1) && r.toBool(e.line, e.values[0], key, out.*m);
          }};
}
template <class T>
FieldRule<T> colorField(std::string_view key, engine::Color T::*m, bool required = true) {
  return {key, required, 1, [key, m](DataReader& r, const Entry& e, T& out) {
            return r.expectValues(e, 1) && r.toColor(e.line, e.values[0], key, out.*m);
          }};
}
template <class T>
FieldRule<T> vec3Field(std::string_view key, engine::Vec3 T::*m, Vec3Range ranges,
                       bool required = true) {
  return {key, required, 1, [key, m, ranges](DataReader& r, const Entry& e, T& out) {
            return r.expectValues(e, 1) && r.toVec3(e.line, e.values[0], key, out.*m, ranges);
          }};
}
template <class T>
FieldRule<T> vec3Field(std::string_view key, engine::Vec3 T::*m, FloatRange range,
                       bool required = true) {
  return {key, required, 1, [key, m, range](DataReader& r, const Entry& e, T& out) {
            return r.expectValues(e, 1) && r.toVec3(e.line, e.values[0], key, out.*m, range);
          }};
}
template <class T, class Enum>
FieldRule<T> choiceField(std::string_view key, Enum T::*m,
                         std::initializer_list<std::string_view> names, bool required = true) {
  std::vector<std::string_view> list(names);
  return {key, required, 1, [key, m, list](DataReader& r, const Entry& e, T& out) {
            int i = 0;
            if (!r.expectValues(e, 1) || !r.toChoiceList(e.line, e.values[0], key, list, i)) {
              return false;
            }
            out.*m = static_cast<Enum>(i);
            return true;
          }};
}
template <class T>
FieldRule<T> textField(std::string_view key, std::string T::*m, bool required = true) {
  return {key, required, 1, [m](DataReader& r, const Entry& e, T& out) {
            if (!r.expectValues(e, 1)) return false;
            out.*m = e.values[0];
            return true;
          }};
}

// A file of numbered records (`truck 0 "Hauler"`, `set 3`): indices start at `first`, each
// appears once, none is skipped, and there are minCount..maxCount of them.
struct ListShape {
  std::string_view header;  // header key, also the word used in messages
  int first = 0;
  int minCount = 1;
  int maxCount = 1;
  bool nameRequired = false;
};

// Reads every record with `fill(record, header, item)` and returns the items ordered by index.
template <class T, class Fill>
bool readRecordList(DataReader& r, std::string_view text, const ListShape& shape, Fill fill,
                    std::vector<T>& out) {
  std::vector<Record> recs = r.records(text, shape.header);
  if (r.failed()) return false;
  std::vector<std::optional<T>> slots(static_cast<std::size_t>(shape.maxCount));
  std::vector<int> lineOf(slots.size(), 0);
  int lastLine = 0;  // where a missing record would have gone; 0 names the whole file
  for (const Record& rec : recs) {
    auto h = readHeader(r, rec.header, shape.header, shape.first, shape.first + shape.maxCount - 1,
                        shape.nameRequired);
    if (!h) return false;
    auto slot = static_cast<std::size_t>(h->index - shape.first);
    if (lineOf[slot] != 0) {
      return r.fail(rec.header.line, std::string(shape.header) + " " + std::to_string(h->index) +
                                         " already defined at line " +
                                         std::to_string(lineOf[slot]));
    }
    lineOf[slot] = rec.header.line;
    T item{};
    if (!fill(rec, *h, item)) return false;
    slots[slot] = std::move(item);
    lastLine = rec.body.empty() ? rec.header.line : rec.body.back().line;
  }
  std::size_t defined = 0;
  while (defined < slots.size() && slots[defined])
    ++defined;
  std::string word(shape.header);
  auto index = [&](std::size_t slot) {
    return std::to_string(shape.first + static_cast<int>(slot));
  };
  for (std::size_t i = defined; i < slots.size(); ++i) {
    if (slots[i]) {
      return r.fail(lineOf[i],
                    word + " " + index(defined) + " is missing before " + word + " " + index(i));
    }
  }
  if (static_cast<int>(defined) < shape.minCount) {
    if (shape.minCount == shape.maxCount) {
      return r.fail(lastLine, word + " " + index(defined) + " is missing (" + word + "s " +
                                  index(0) + ".." + index(slots.size() - 1) + " are needed)");
    }
    return r.fail(lastLine, "only " + std::to_string(defined) + " " + word + "s; at least " +
                                std::to_string(shape.minCount) + " are needed");
  }
  out.clear();
  for (std::size_t i = 0; i < defined; ++i)
    out.push_back(std::move(*slots[i]));
  return true;
}

// A whole file of numbered records: `fill(reader, record, header, item)` reads each one.
template <class T, class Fill>
Result<std::vector<T>> parseRecordFile(std::string_view text, const std::string& fileName,
                                       const ListShape& shape, Fill fill);

// Wraps a parse into a Result, carrying the reader's error or warnings.
template <class T>
Result<T> finish(DataReader& r, bool ok, T value) {
  Result<T> out;
  out.warnings = std::move(r.warnings());
  if (!ok || r.failed()) {
    out.error = r.error().empty() ? r.where(0) + "rejected" : r.error();
    return out;
  }
  out.value = std::move(value);
  return out;
}

template <class T, class Fill>
Result<std::vector<T>> parseRecordFile(std::string_view text, const std::string& fileName,
                                       const ListShape& shape, Fill fill) {
  DataReader r(fileName);
  std::vector<T> items;
  bool ok = readRecordList<T>(
      r, text, shape,
      [&](const Record& rec, const Header& h, T& item) { return fill(r, rec, h, item); }, items);
  return finish(r, ok, std::move(items));
}

// Records that are a header (index and name) plus a field table, with an optional check of the
// finished item: `check(reader, record, item)`.
template <class T, class Check>
Result<std::vector<T>> parseFieldRecords(std::string_view text, const std::string& fileName,
                                         const ListShape& shape,
                                         const std::vector<FieldRule<T>>& rules, Check check) {
  return parseRecordFile<T>(
      text, fileName, shape, [&](DataReader& r, const Record& rec, const Header& h, T& item) {
        item.index = h.index;
        item.name = h.name;
        std::string label = std::string(shape.header) + " " + std::to_string(h.index);
        return applyFields<T>(r, rec, rules, item, label) && check(r, rec, item);
      });
}

// The whole file as text; empty optional when it cannot be read.
std::optional<std::string> readTextFile(const std::string& path);

// Reads `path` and hands its text to `parse(text, path)`; an unreadable file is an error too.
template <class Parse>
auto loadWith(const std::string& path, Parse parse) {
  auto text = readTextFile(path);
  if (!text) {
    decltype(parse(std::string_view{}, path)) failed;
    failed.error = path + ":0: cannot read the file";
    return failed;
  }
  return parse(*text, path);
}

}  // namespace content
