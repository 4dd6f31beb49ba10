/*
 * Checks the XML wrapper from two sides: looking things up in a well-formed document, and getting
 * a reason back when there is no usable one. Parsing and loading return something that tests false
 * on failure and fill the caller's error string, so the tests assert the document first and print
 * that string. File cases write their input to a temporary folder.
 */
#include "platform/web/xml.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace {

TEST(Xml, FirstElementOnAPathAndExactAttributeNames) {
  std::string error;
  auto doc = web::XmlDocument::parse(
      R"(<AdSetup><ShowAds showMenuAd="1"/><ShowAds showMenuAd="2" AdsActive=""/>
         <Nested><Inner a="x"/></Nested></AdSetup>)",
      error);
  ASSERT_TRUE(doc) << error;
  web::XmlElement e = doc->firstElementByPath("AdSetup/ShowAds");
  ASSERT_TRUE(e);
  EXPECT_EQ(e.attribute("showMenuAd"), "1") << "the first match counts";
  EXPECT_FALSE(e.attribute("showmenuad")) << "names match with their case";
  EXPECT_FALSE(e.attribute("AdsActive")) << "only the first element is read";
  EXPECT_EQ(doc->firstElementByPath("AdSetup/Nested/Inner").attribute("a"), "x");
  EXPECT_FALSE(doc->firstElementByPath("AdSetup/Missing"));
  EXPECT_FALSE(doc->firstElementByPath("Other/ShowAds"));
  // A default-constructed element answers like one without the attribute, so a lookup on it needs
  // no check first.
  EXPECT_FALSE(web::XmlElement().attribute("a"));
}

TEST(Xml, MalformedTextAndMissingFilesSayWhy) {
  for (const char* text :
       {"", "<AdSetup>", "<a></b>", "not xml at all", "<!-- only a comment -->"}) {
    std::string error;
    EXPECT_FALSE(web::XmlDocument::parse(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(web::XmlDocument::load(dir / "allcommon", 4096, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  // The unnamed stream is destroyed at the semicolon, which flushes the text before load reads the
  // file.
  std::ofstream(dir / "broken") << "<AdSetup><ShowAds";
  EXPECT_FALSE(web::XmlDocument::load(dir / "broken", 4096, error));
  std::ofstream(dir / "good") << "<GameCategory><ExitAds TotalExitAds=\"0\"/></GameCategory>";
  auto doc = web::XmlDocument::load(dir / "good", 4096, error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->firstElementByPath("GameCategory/ExitAds").attribute("TotalExitAds"), "0");
}

}  // namespace
