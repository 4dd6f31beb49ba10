#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

constexpr std::string_view kCutMark = "...";

// The first `size` bytes of `text`, less a UTF-8 sequence the end would cut in two.
std::size_t wholeSequences(const char* text, std::size_t size) {
  for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
    auto c = static_cast<unsigned char>(text[size - back]);
    if ((c & 0xC0) == 0x80) continue;  // inside a sequence: look further back for its lead byte
    std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

// Control bytes (a NUL, an escape sequence, a line break) would cut or garble a line wherever it
// is shown; they are written as \xNN instead. Tabs stay.
bool isControl(unsigned char c) {
  return (c < 0x20 && c != '\t') || c == 0x7f;
}

std::size_t shownSize(std::string_view text) {
  std::size_t n = text.size();
  for (char c : text)
    if (isControl(static_cast<unsigned char>(c))) n += 3;
  return n;
}

constexpr char kHex[] = "0123456789abcdef";

// Writes the byte as a line shows it; returns the bytes written (1 or 4).
std::size_t put(char* out, char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (!isControl(c)) {
    out[0] = ch;
    return 1;
  }
  out[0] = '\\';
  out[1] = 'x';
  out[2] = kHex[c >> 4];
  out[3] = kHex[c & 15];
  return 4;
}

}  // namespace

std::string Log::printable(std::string_view text, std::size_t maxChars) {
  std::string out;
  char buf[4];
  for (char ch : text.substr(0, maxChars))
    out.append(buf, put(buf, ch));
  if (text.size() > maxChars) out += "...";
  return out;
}

void Log::write(LogLevel level, Pieces pieces) {
  if (!text_) {
    text_.reset(new char[kTextBytes]);
    records_.reset(new Record[kMaxLines]);
  }
  std::size_t total = 0;
  for (std::string_view p : pieces)
    total += shownSize(p);
  const bool cut = total > kMaxLineBytes;
  const std::size_t room = std::min(total, kMaxLineBytes);

  // A line's text is in one piece: one that would run past the end of the block starts at its
  // front. Lines whose text the new one overwrites drop, as does the oldest when the ring is full.
  if (head_ % kTextBytes + room > kTextBytes) head_ += kTextBytes - head_ % kTextBytes;
  while (first_ < next_ && records_[first_ % kMaxLines].begin + kTextBytes < head_ + room)
    ++first_;
  if (next_ - first_ == kMaxLines) ++first_;

  char* out = text_.get() + head_ % kTextBytes;
  const std::size_t keep = cut ? room - kCutMark.size() : room;
  std::size_t size = 0;
  bool full = false;
  for (std::string_view p : pieces) {
    for (std::size_t i = 0; i < p.size() && !full; ++i) {
      full = size + (isControl(static_cast<unsigned char>(p[i])) ? 4 : 1) > keep;
      if (!full) size += put(out + size, p[i]);
    }
  }
  if (cut) {
    size = wholeSequences(out, size);
    std::memcpy(out + size, kCutMark.data(), kCutMark.size());
    size += kCutMark.size();
  }
  records_[next_ % kMaxLines] = {head_, static_cast<uint32_t>(size), level};
  ++next_;
  head_ += size;

  if (echo_) {
    std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Error ? "[error]" : "[info]",
                 static_cast<int>(size), out);
  }
}

std::string_view Log::textOf(const Record& r) const {
  return {text_.get() + r.begin % kTextBytes, r.size};
}

std::vector<LogLine> Log::linesFrom(uint64_t seq) const {
  std::vector<LogLine> out;
  out.reserve(static_cast<std::size_t>(next_ - seq));
  for (; seq < next_; ++seq) {
    const Record& r = records_[seq % kMaxLines];
    out.push_back({r.level, std::string(textOf(r))});
  }
  return out;
}

std::vector<LogLine> Log::drain() {
  std::vector<LogLine> out = linesFrom(std::max(drained_, first_));
  drained_ = next_;
  return out;
}

std::vector<LogLine> Log::lines() const {
  return linesFrom(first_);
}

bool Log::contains(std::string_view text) const {
  for (uint64_t seq = first_; seq < next_; ++seq)
    if (textOf(records_[seq % kMaxLines]).find(text) != std::string_view::npos) return true;
  return false;
}

}  // namespace engine
