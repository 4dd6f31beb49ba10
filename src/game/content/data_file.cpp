/*
 * Reads the line-based text format of the data files and converts its words into typed,
 * range-checked values. Text is cut into entries (a key, plain values and name=value attributes),
 * entries are grouped into records under header lines, and the converters and Attrs getters then
 * turn the words into numbers, flags, colours and vectors. Failures go through DataReader::fail,
 * which keeps the first message with its file and line and returns false, so that callers can pass
 * the false straight up. The converters write their output only on success.
 */
#include "game/content/data_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/regular_file.h"

namespace content {

namespace {

// The newline is absent because lines are already split when this is asked. Counting '\r' as white
// space lets files with CRLF line ends read the same as those with LF.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A maximum of 1e9 or more is taken as no upper limit and left out of the message. For example,
// {0.5, 5000} gives "in [0.5, 5000]", while a minimum of 0 that is exclusive and has no limit
// above gives "> 0".
std::string formatRange(FloatRange range) {
  std::ostringstream s;
  if (range.max >= 1e9f) {
    s << (range.minExclusive ? "> " : ">= ") << range.min;
  } else {
    s << (range.minExclusive ? "in (" : "in [") << range.min << ", " << range.max << "]";
  }
  return s.str();
}

// Splits "a,b,c" into exactly `count` floats, component n in ranges[n] (named names[n] in a
// message when there is more than one range).
bool splitFloats(DataReader& r, int line, std::string_view text, std::string_view what, float* out,
                 int count, const FloatRange* ranges, const std::string_view* names) {
  // Checking the comma count first means each pass of the loop below finds its component, and no
  // text is left over after the last. An empty component, as in "1,,2", passes here and is refused
  // by toFloat.
  if (std::count(text.begin(), text.end(), ',') != count - 1) {
    return r.fail(line, std::string(what) + " needs " + std::to_string(count) +
                            " comma-separated numbers, got " + quoteText(text));
  }
  std::size_t start = 0;
  for (int n = 0; n < count; ++n) {
    std::size_t comma = text.find(',', start);
    std::size_t len = comma == std::string_view::npos ? std::string_view::npos : comma - start;
    const std::string name =
        names ? std::string(what) + " " + std::string(names[n]) : std::string(what);
    if (!r.toFloat(line, text.substr(start, len), name, out[n], ranges[n])) return false;
    // After the last component comma is npos and this wraps to 0, which is harmless because the
    // loop ends there.
    start = comma + 1;
  }
  return true;
}

}  // namespace

std::string quoteText(std::string_view text) {
  // Keep messages one line and short whatever the file holds, and show what it holds.
  return "'" + engine::Log::printable(text, 40) + "'";
}

std::string DataReader::where(int line) const {
  return file_ + ":" + std::to_string(line) + ": ";
}

// Only the first failure is kept, since later ones are often its consequences. It always returns
// false, so a check can end with "return fail(...)".
bool DataReader::fail(int line, std::string_view reason) {
  if (error_.empty()) error_ = where(line) + std::string(reason);
  return false;
}

// Warnings pile up beside the error and leave it untouched, so they do not make the read fail.
void DataReader::warn(int line, std::string_view reason) {
  warnings_.push_back(where(line) + std::string(reason));
}

// Splits each line into tokens at white space outside quotes; the first token is the key and the
// rest become values or attributes. Blank and comment lines yield no entry but still count, so
// line numbers match the file. On a failure the result is empty.
std::vector<Entry> DataReader::entries(std::string_view text) {
  std::vector<Entry> out;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos <= text.size() && !failed()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // Stepping past the end after the last line is what ends the loop, as pos may equal
    // text.size() for an empty final line.
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;

    Entry e;
    e.line = lineNo;
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && isSpace(line[i]))
        ++i;
      if (i >= line.size()) break;
      // A comment: '#' opening the line or followed by white space / the end of the line.
      if (line[i] == '#' && (tokens.empty() || i + 1 >= line.size() || isSpace(line[i + 1]))) {
        break;
      }
      std::string token;
      bool inQuote = false;
      while (i < line.size() && (inQuote || !isSpace(line[i]))) {
        // A quote mark toggles the state and is itself dropped, and it may stand inside a token:
        // name="Big Rig" becomes the single token name=Big Rig. An empty pair of quotes gives an
        // empty token, not nothing.
        if (line[i] == '"') {
          inQuote = !inQuote;
        } else if (inQuote && line[i] == '\0') {
          // A name is shown and stored as text: a NUL would cut it short wherever it goes.
          fail(lineNo, "a NUL byte inside a quoted name");
          return {};
        } else {
          token += line[i];
        }
        ++i;
      }
      if (inQuote) {
        fail(lineNo, "unterminated quote");
        return {};
      }
      tokens.push_back(std::move(token));
    }
    if (tokens.empty()) continue;
    e.key = std::move(tokens[0]);
    for (std::size_t t = 1; t < tokens.size(); ++t) {
      std::size_t eq = tokens[t].find('=');
      // The split is at the first '=', so "a=b=c" is attribute a with value "b=c". With nothing
      // before the '=', as in "=5", the token stays a plain value.
      if (eq != std::string::npos && eq > 0) {
        e.attrs.emplace_back(tokens[t].substr(0, eq), tokens[t].substr(eq + 1));
      } else {
        e.values.push_back(std::move(tokens[t]));
      }
    }
    out.push_back(std::move(e));
  }
  return out;
}

// A header line opens a record and the lines after it, up to the next header, form its body. Text
// without entries gives an empty list and no error, so a minimum count is for the caller to check.
std::vector<Record> DataReader::records(std::string_view text, std::string_view headerKey) {
  std::vector<Record> recs;
  for (Entry& e : entries(text)) {
    if (e.key == headerKey) {
      recs.push_back({std::move(e), {}});
    } else if (recs.empty()) {
      fail(e.line, quoteText(e.key) + " before the first '" + std::string(headerKey) + "' line");
      return {};
    } else {
      recs.back().body.push_back(std::move(e));
    }
  }
  // entries() also returns an empty list when it fails, so the loop above may simply have had
  // nothing to do.
  if (failed()) return {};
  return recs;
}

bool DataReader::toFloat(int line, std::string_view text, std::string_view what, float& out,
                         FloatRange range) {
  // std::from_chars does not accept a leading '+', so one is removed here. "++1" still fails,
  // because the second '+' reaches from_chars.
  std::string_view t = text;
  // One sign at most: "+-1" is not a number.
  if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
  float v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The end test refuses trailing text such as "1.5x". from_chars also accepts "inf" and "nan",
  // and a NaN would slip through both range comparisons below, so isfinite has to come first.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) {
    return fail(line, "bad number " + quoteText(text) + " for " + std::string(what));
  }
  bool below = range.minExclusive ? v <= range.min : v < range.min;
  if (below || v > range.max) {
    return fail(line,
                std::string(what) + " must be " + formatRange(range) + ", got " + quoteText(text));
  }
  out = v;
  return true;
}

bool DataReader::toInt(int line, std::string_view text, std::string_view what, int& out, int min,
                       int max) {
  std::string_view t = text;
  if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
  int v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // A number too large for int sets ec and is reported as a bad whole number, not as out of range.
  // "1.5" stops at the dot and fails the end test.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
    return fail(line, "bad whole number " + quoteText(text) + " for " + std::string(what));
  }
  if (v < min || v > max) {
    return fail(line, std::string(what) + " " + std::to_string(v) + " out of range " +
                          std::to_string(min) + ".." + std::to_string(max));
  }
  out = v;
  return true;
}

bool DataReader::toBool(int line, std::string_view text, std::string_view what, bool& out) {
  if (text == "true" || text == "1" || text == "yes") {
    out = true;
  } else if (text == "false" || text == "0" || text == "no") {
    out = false;
  } else {
    return fail(
        line, "bad flag " + quoteText(text) + " for " + std::string(what) + " (use true or false)");
  }
  return true;
}

// Takes six or eight hex digits in either case after a '#', and alpha stays 1 when only six are
// given. "#FF8000" gives red 1, green 128/255 (about 0.502), blue 0 and alpha 1.
bool DataReader::toColor(int line, std::string_view text, std::string_view what,
                         engine::Color& out) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  bool ok = text.size() == 7 || text.size() == 9;
  // The length test must stay ahead of this one, as it keeps text[0] from being read on empty
  // text.
  ok = ok && text[0] == '#';
  float c[4] = {0, 0, 0, 1};
  // Here i is the offset of a digit pair after the '#', so i / 2 is the channel: 0, 2, 4 and, with
  // nine characters, 6.
  for (std::size_t i = 0; ok && i + 1 < text.size(); i += 2) {
    int hi = hex(text[i + 1]), lo = i + 2 < text.size() ? hex(text[i + 2]) : -1;
    ok = hi >= 0 && lo >= 0;
    if (ok) c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  if (!ok) {
    return fail(line, "bad colour " + quoteText(text) + " for " + std::string(what) +
                          " (use #RRGGBB or #RRGGBBAA)");
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

bool DataReader::toChoice(int line, std::string_view text, std::string_view what,
                          std::initializer_list<std::string_view> names, int& out) {
  return toChoiceList(line, text, what, std::vector<std::string_view>(names), out);
}

// The result is the position in names, so callers that cast it to an enum depend on the list order
// matching. Matching is exact, case included, and the names gathered on the way make up the list
// in the error message.
bool DataReader::toChoiceList(int line, std::string_view text, std::string_view what,
                              const std::vector<std::string_view>& names, int& out) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) {
      out = static_cast<int>(i);
      return true;
    }
    list += (i ? ", " : "") + std::string(names[i]);
  }
  return fail(line, "unknown " + std::string(what) + " " + quoteText(text) + " (" + list + ")");
}

// One range serves all three components here; the overload below gives each axis its own range and
// names it in messages. Both parse into a local array, so a bad third component leaves out as it
// was.
bool DataReader::toVec3(int line, std::string_view text, std::string_view what, engine::Vec3& out,
                        FloatRange range) {
  float v[3];
  const FloatRange ranges[3] = {range, range, range};
  if (!splitFloats(*this, line, text, what, v, 3, ranges, nullptr)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

bool DataReader::toVec3(int line, std::string_view text, std::string_view what, engine::Vec3& out,
                        const Vec3Range& r) {
  float v[3];
  const FloatRange ranges[3] = {r.x, r.y, r.z};
  if (!splitFloats(*this, line, text, what, v, 3, ranges, r.names)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

bool DataReader::expectValues(const Entry& e, std::size_t count) {
  return expectValues(e, count, count);
}

// Attributes are refused before values are counted, so a stray name=value is named in the message
// instead of showing up as a wrong count. Both bounds are inclusive.
bool DataReader::expectValues(const Entry& e, std::size_t minCount, std::size_t maxCount) {
  if (!e.attrs.empty()) {
    return fail(e.line, quoteText(e.key) + " takes no attributes (got " +
                            quoteText(e.attrs[0].first + "=") + ")");
  }
  if (e.values.size() < minCount || e.values.size() > maxCount) {
    std::string want = minCount == maxCount
                           ? std::to_string(minCount)
                           : std::to_string(minCount) + " to " + std::to_string(maxCount);
    return fail(e.line, quoteText(e.key) + " takes " + want + " value" +
                            (maxCount == 1 ? "" : "s") + ", got " +
                            std::to_string(e.values.size()));
  }
  return true;
}

// A header holds a number within min..max and then a name. When the name is optional and absent,
// h.name keeps its default.
std::optional<Header> readHeader(DataReader& r, const Entry& e, std::string_view what, int min,
                                 int max, bool nameRequired) {
  Header h;
  if (!r.expectValues(e, nameRequired ? 2 : 1, 2)) return std::nullopt;
  if (!r.toInt(e.line, e.values[0], std::string(what) + " number", h.index, min, max)) {
    return std::nullopt;
  }
  if (e.values.size() > 1) h.name = e.values[1];
  return h;
}

// Refuses unknown names and repeated ones. find() returns the first match, so without this check a
// second copy of an attribute would be ignored silently.
bool Attrs::only(std::initializer_list<std::string_view> allowed) {
  for (std::size_t i = 0; i < e_.attrs.size(); ++i) {
    const std::string& name = e_.attrs[i].first;
    bool known = false;
    for (std::string_view a : allowed)
      known = known || a == name;
    if (!known)
      return r_.fail(e_.line, "unknown attribute " + quoteText(name) + " for " + quoteText(e_.key));
    // Looking back only at earlier attributes is enough to catch each repeat, and the error falls
    // on the later copy.
    for (std::size_t j = 0; j < i; ++j) {
      if (e_.attrs[j].first == name) {
        return r_.fail(e_.line,
                       "duplicate attribute " + quoteText(name) + " for " + quoteText(e_.key));
      }
    }
  }
  return true;
}

bool Attrs::attributesOnly(std::initializer_list<std::string_view> allowed) {
  if (!e_.values.empty()) return r_.fail(e_.line, quoteText(e_.key) + " takes attributes only");
  return only(allowed);
}

const std::string* Attrs::find(std::string_view name) const {
  for (const auto& [k, v] : e_.attrs) {
    if (k == name) return &v;
  }
  return nullptr;
}

// An absent optional attribute counts as success and leaves the caller's variable alone, so
// defaults must be set before the getter runs. An absent required one records an error.
bool Attrs::missing(std::string_view name, bool required) {
  if (!required) return true;
  return r_.fail(e_.line, quoteText(e_.key) + " needs " + std::string(name) + "=");
}

bool Attrs::getFloat(std::string_view name, float& out, bool required, FloatRange range) {
  const std::string* v = find(name);
  return v ? r_.toFloat(e_.line, *v, name, out, range) : missing(name, required);
}

bool Attrs::getInt(std::string_view name, int& out, bool required, int min, int max) {
  const std::string* v = find(name);
  return v ? r_.toInt(e_.line, *v, name, out, min, max) : missing(name, required);
}

bool Attrs::getBool(std::string_view name, bool& out, bool required) {
  const std::string* v = find(name);
  return v ? r_.toBool(e_.line, *v, name, out) : missing(name, required);
}

bool Attrs::getColor(std::string_view name, engine::Color& out, bool required) {
  const std::string* v = find(name);
  return v ? r_.toColor(e_.line, *v, name, out) : missing(name, required);
}

bool Attrs::getVec3(std::string_view name, engine::Vec3& out, bool required, FloatRange range) {
  const std::string* v = find(name);
  return v ? r_.toVec3(e_.line, *v, name, out, range) : missing(name, required);
}

bool Attrs::getVec3(std::string_view name, engine::Vec3& out, bool required,
                    const Vec3Range& ranges) {
  const std::string* v = find(name);
  return v ? r_.toVec3(e_.line, *v, name, out, ranges) : missing(name, required);
}

// The text is taken as it stands, so an empty value such as name= counts as present and satisfies
// required.
bool Attrs::getText(std::string_view name, std::string& out, bool required) {
  const std::string* v = find(name);
  if (!v) return missing(name, required);
  out = *v;
  return true;
}

std::optional<std::string> readTextFile(const std::string& path) {
  // Only a regular file (a folder, a FIFO or a device is not a file to read), and no data file
  // comes near this size: a larger one is not ours.
  constexpr std::size_t kMaxDataFileBytes = 16 << 20;
  std::string text, why;
  // Each outcome other than Ok, whatever its cause, becomes nullopt, and the text in why is
  // dropped. The limit of 16 << 20 bytes is 16 MiB.
  if (engine::readRegularFile(path, kMaxDataFileBytes, text, why) != engine::FileRead::Ok)
    return std::nullopt;
  return text;
}

}  // namespace content
