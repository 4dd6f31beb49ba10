/*
 * Checks which addresses count as web links and what happens when one is opened. The two
 * predicates are run over a table, then an opener that records addresses shows that refused ones
 * never reach its list. The last test goes through the engine-level function, with and without an
 * opener added.
 */
#include "platform/url/url_opener.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlOpener, OnlyWebAddressesAreHandedOn) {
  // The https flag is the narrower one: plain http is web but not https. A scheme in capitals is
  // accepted, while a missing host, a space or a line break is refused.
  struct Case {
    const char* url;
    bool web;
    bool https;
  } cases[] = {
      {"https://content.tarvelgames.com/privacypolicy.txt", true, true},
      {"HTTPS://Example.com", true, true},
      {"http://example.com/a?b=c#d", true, false},
      {"https://", false, false},
      {"https:///path", false, false},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"market://details?id=x", false, false},
      {"https://example.com/a b", false, false},
      {"https://example.com/\n--option", false, false},
      {"", false, false},
      {"ftp://example.com", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(engine::isWebUrl(c.url), c.web);
    EXPECT_EQ(engine::isHttpsUrl(c.url), c.https);
  }
}

TEST(UrlOpener, RefusedAddressesOpenNothingAndSaySo) {
  engine::Log log;
  log.setEcho(false);
  engine::RecordingUrlOpener opener;
  EXPECT_FALSE(opener.open("file:///home", log));
  EXPECT_TRUE(log.contains("open url::refused"));
  EXPECT_TRUE(opener.open("https://example.com/x", log));
  // Comparing the whole list also proves that the refused address was not recorded.
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/x"});
  EXPECT_TRUE(log.contains("open url::https://example.com/x"));
}

// Every link of the game goes through the engine's opener: an engine without one, or an empty
// address (a document that names none), opens nothing and nothing fails.
TEST(UrlOpener, TheEnginesOpenerTakesTheGamesLinks) {
  engine::Engine bare;
  bare.log().setEcho(false);
  EXPECT_FALSE(engine::openUrl(bare, "https://example.com/a"));
  EXPECT_TRUE(bare.log().contains("open url::no URL opener; not opened: https://example.com/a"));

  engine::Engine e;
  e.log().setEcho(false);
  auto& opener = e.addSystem<engine::RecordingUrlOpener>();
  EXPECT_FALSE(engine::openUrl(e, ""));
  EXPECT_FALSE(engine::openUrl(e, "javascript:alert(1)"));
  EXPECT_TRUE(engine::openUrl(e, "https://example.com/b"));
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/b"});
}

}  // namespace
