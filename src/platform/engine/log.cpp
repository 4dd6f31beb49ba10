/*
 * Echoes each line to stderr and keeps it in a bounded buffer, where drained_ marks the first line
 * that drain has not yet returned.
 */
#include "platform/engine/log.h"

#include <cstdio>

namespace engine {

void Log::write(LogLevel level, std::string_view text) {
  if (echo_) {
    std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Error ? "[error]" : "[info]",
                 static_cast<int>(text.size()), text.data());
  }
  if (lines_.size() >= kMaxLines) {
    // Drop the oldest half; keep the drain cursor pointing at the same lines.
    std::size_t drop = kMaxLines / 2;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
    // With 3000 lines drained, dropping 2048 leaves the cursor at 952; with 1000 drained it
    // becomes 0, and 1048 undrained lines are gone.
    drained_ = drained_ > drop ? drained_ - drop : 0;
  }
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> Log::drain() {
  // Copies the new lines and leaves them in lines_, so contains still finds them.
  std::vector<LogLine> out(lines_.begin() + static_cast<std::ptrdiff_t>(drained_), lines_.end());
  drained_ = lines_.size();
  return out;
}

bool Log::contains(std::string_view text) const {
  for (const auto& l : lines_)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace engine
