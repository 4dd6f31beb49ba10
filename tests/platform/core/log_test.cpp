#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> texts(const std::vector<LogLine>& lines) {
  std::vector<std::string> out;
  for (const LogLine& l : lines)
    out.push_back(l.text);
  return out;
}

std::string numbered(std::size_t n) {
  return "line " + std::to_string(n);
}

}  // namespace

TEST(Log, PiecesMakeOneLineOnStderrAndInTheBuffer) {
  Log log;
  const std::string name = "Rock (3)";
  testing::internal::CaptureStderr();
  log.info({"truck Collideed to ::", name});
  log.error({"a", "", std::string_view(), "b"});
  log.write(LogLevel::Info, "plain");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[info] truck Collideed to ::Rock (3)\n[error] ab\n[info] plain\n");

  std::vector<LogLine> lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  EXPECT_EQ(lines[0].text, "truck Collideed to ::Rock (3)");
  EXPECT_EQ(lines[1].level, LogLevel::Error);
  EXPECT_EQ(lines[1].text, "ab");
  EXPECT_TRUE(log.contains("::Rock"));
  EXPECT_FALSE(log.contains("abplain")) << "a match must not run across two lines";
}

// A NUL, an escape sequence or a line break in what a line quotes (a key read from a file) must
// neither end the line early nor reach a terminal raw.
TEST(Log, ControlBytesShowAsEscapesAndTheLineStaysWhole) {
  Log log;
  testing::internal::CaptureStderr();
  log.error({"unknown key '", std::string_view("a\0b\x1b[2Jc\nd\te", 12), "' in level 1"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[error] unknown key 'a\\x00b\\x1b[2Jc\\x0ad\te' in level 1\n");
  EXPECT_EQ(log.lines().back().text, "unknown key 'a\\x00b\\x1b[2Jc\\x0ad\te' in level 1");
  // Cut at the limit before an escape, never inside it.
  log.info(std::string(Log::kMaxLineBytes - 4, 'x') + std::string(8, '\x01'));
  const std::string cut = log.lines().back().text;
  EXPECT_EQ(cut.size(), Log::kMaxLineBytes - 1);
  EXPECT_EQ(cut.substr(cut.size() - 4), "x...");
}

TEST(Log, OldLinesDropAtTheBoundAndDrainStillGivesOnlyNewOnes) {
  Log log;
  log.setEcho(false);
  EXPECT_TRUE(log.drain().empty());
  for (std::size_t i = 0; i < 10; ++i)
    log.info(numbered(i));
  EXPECT_EQ(log.drain().size(), 10u);

  // Five of the drained lines drop; the rest, and every new line, are still kept.
  const std::size_t more = Log::kMaxLines - 5;
  for (std::size_t i = 10; i < 10 + more; ++i)
    log.info(numbered(i));
  std::vector<LogLine> kept = log.lines();
  ASSERT_EQ(kept.size(), Log::kMaxLines);
  EXPECT_EQ(kept.front().text, numbered(5));
  EXPECT_EQ(kept.back().text, numbered(9 + more));
  std::vector<LogLine> fresh = log.drain();
  ASSERT_EQ(fresh.size(), more);
  EXPECT_EQ(fresh.front().text, numbered(10));
  EXPECT_EQ(fresh.back().text, numbered(9 + more));

  // Undrained lines that drop are gone from the drain too; it gives what is still kept.
  for (std::size_t i = 0; i < Log::kMaxLines + 3; ++i)
    log.error(numbered(100000 + i));
  fresh = log.drain();
  ASSERT_EQ(fresh.size(), Log::kMaxLines);
  EXPECT_EQ(fresh.front().text, numbered(100003));
  EXPECT_EQ(fresh.front().level, LogLevel::Error);
  EXPECT_TRUE(log.drain().empty());
  EXPECT_FALSE(log.contains(numbered(100002)));
  EXPECT_TRUE(log.contains(numbered(100003)));
}

TEST(Log, LongLinesWrapTheTextBufferWithoutCorruptingKeptLines) {
  // Lines of varied sizes, far more text than the buffer holds: the oldest drop, and the kept
  // ones, across the wrap, read back exactly as written.
  Log log;
  log.setEcho(false);
  std::vector<std::string> written;
  for (std::size_t i = 0; i < 900; ++i) {
    std::string body(i * 37 % (Log::kMaxLineBytes - 20), static_cast<char>('a' + i % 26));
    written.push_back(numbered(i) + ":" + body);
    log.info({numbered(i), ":", body});
  }
  std::vector<std::string> kept = texts(log.lines());
  ASSERT_FALSE(kept.empty());
  ASSERT_LT(kept.size(), written.size());
  std::vector<std::string> newest(written.end() - static_cast<std::ptrdiff_t>(kept.size()),
                                  written.end());
  EXPECT_EQ(kept, newest);
}

TEST(Log, ALineOverTheLimitIsCutAtAWholeCharacterAndMarked) {
  Log log;
  log.setEcho(false);
  log.info("before");
  const std::string huge(10 * 1024 * 1024, 'x');
  std::string accents;  // two-byte characters, so the cut lands inside one
  for (std::size_t i = 0; i < Log::kMaxLineBytes; ++i)
    accents += "\xc3\xa9";
  struct Case {
    std::string_view lead, body;
  } cases[] = {{"huge:", huge}, {"", accents}};
  for (const Case& c : cases) {
    log.error({c.lead, c.body});
    const std::string text = log.lines().back().text;
    ASSERT_LE(text.size(), Log::kMaxLineBytes);
    ASSERT_GE(text.size(), Log::kMaxLineBytes - 4);
    EXPECT_EQ(text.substr(0, c.lead.size()), c.lead);
    ASSERT_EQ(text.substr(text.size() - 3), "...");
    const std::string kept = text.substr(c.lead.size(), text.size() - 3 - c.lead.size());
    EXPECT_EQ(kept, std::string(c.body.substr(0, kept.size()))) << "not the start of the line";
    EXPECT_EQ(kept.size() % (c.body[0] == 'x' ? 1 : 2), 0u) << "cut inside a character";
  }
  log.info("after");
  std::vector<std::string> all = texts(log.lines());
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all.front(), "before");
  EXPECT_EQ(all.back(), "after");
}
