// The engine's log: plain lines at info or error level.
//
// Lines go to stderr and into a bounded buffer the automation console drains with `log`. The
// buffer is one block of text plus a ring of line records, allocated on the first write (making
// a Log stays cheap), so that writing a line allocates nothing afterwards: the driving scene logs
// on contacts. A line can be written from pieces, `info({"triggered to ::", other.name()})`, so
// callers need not build a string for it. Once the ring is full, or the text block has no room
// for a new line, the oldest lines drop.
//
// A line longer than kMaxLineBytes is kept, and echoed, cut to that size: its start, ending in
// "..." (never inside a UTF-8 sequence). Control bytes in a line (a NUL, an escape sequence, a
// line break) are kept as the text "\xNN", so a line always shows whole and on one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Pieces = std::initializer_list<std::string_view>;
  static constexpr std::size_t kMaxLines = 4096;
  static constexpr std::size_t kMaxLineBytes = 4096;

  // The first `maxChars` bytes of `text` as a line shows them (control bytes as \xNN), with
  // "..." when cut: for quoting outside text (a key from a file) in a message.
  static std::string printable(std::string_view text, std::size_t maxChars);

  void info(std::string_view text) { write(LogLevel::Info, Pieces{text}); }
  void info(Pieces pieces) { write(LogLevel::Info, pieces); }
  void error(std::string_view text) { write(LogLevel::Error, Pieces{text}); }
  void error(Pieces pieces) { write(LogLevel::Error, pieces); }
  void write(LogLevel level, std::string_view text) { write(level, Pieces{text}); }
  // One line: the pieces joined with nothing between them.
  void write(LogLevel level, Pieces pieces);

  // Echo to stderr (on by default; tests and benchmarks turn it off).
  void setEcho(bool echo) { echo_ = echo; }
  // Lines written since the last call that are still kept.
  std::vector<LogLine> drain();
  // Every line kept, oldest first; for tests.
  std::vector<LogLine> lines() const;
  bool contains(std::string_view text) const;

 private:
  static constexpr std::size_t kTextBytes = 64 * kMaxLineBytes;
  struct Record {
    uint64_t begin;  // where the text starts, counted over all text ever stored
    uint32_t size;
    LogLevel level;
  };

  std::string_view textOf(const Record& r) const;
  std::vector<LogLine> linesFrom(uint64_t seq) const;

  std::unique_ptr<char[]> text_;       // kTextBytes, one line after the other, wrapping around
  std::unique_ptr<Record[]> records_;  // kMaxLines; line n is at n % kMaxLines
  uint64_t first_ = 0;                 // number of the oldest kept line
  uint64_t next_ = 0;                  // number the next line gets
  uint64_t drained_ = 0;               // lines before this one were drained
  uint64_t head_ = 0;                  // where the next line's text goes, as Record::begin
  bool echo_ = true;
};

}  // namespace engine
