// The engine's log: plain lines at info or error level.
//
// Lines go to stderr and into a buffer the automation console drains with `log`.
#pragma once

#include <cstddef>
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
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  // Echo to stderr (on by default; tests and benchmarks turn it off).
  void setEcho(bool echo) { echo_ = echo; }
  // Lines written since the last call.
  std::vector<LogLine> drain();
  // Every line kept so far (bounded), oldest first; for tests.
  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view text) const;

 private:
  static constexpr std::size_t kMaxLines = 4096;
  std::vector<LogLine> lines_;
  std::size_t drained_ = 0;
  bool echo_ = true;
};

}  // namespace engine
