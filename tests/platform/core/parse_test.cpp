#include "platform/core/parse.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace engine;

namespace {
struct Case {
  std::string_view text;
  Parsed asInt, asFloat;
};
}  // namespace

// What a person typed is a number only as a whole; a number too big for its type is told apart
// from text that is no number at all.
TEST(ParseNumber, TheWholeTextIsTheNumber) {
  using enum Parsed;
  const Case cases[] = {
      {"42", Ok, Ok},
      {"-7", Ok, Ok},
      {"2.5", NotANumber, Ok},
      {"1e3", NotANumber, Ok},
      {"", NotANumber, NotANumber},
      {" 1", NotANumber, NotANumber},
      {"1 ", NotANumber, NotANumber},
      {"+1", NotANumber, NotANumber},
      {"12abc", NotANumber, NotANumber},
      {"nan", NotANumber, NotANumber},
      {"inf", NotANumber, OutOfRange},
      {"99999999999", OutOfRange, Ok},
      {"1e999", NotANumber, OutOfRange},
  };
  for (const Case& c : cases) {
    int i = 0;
    float f = 0;
    EXPECT_EQ(parseNumber(c.text, i), c.asInt) << "'" << c.text << "' as int";
    EXPECT_EQ(parseNumber(c.text, f), c.asFloat) << "'" << c.text << "' as float";
  }
  int i = 0;
  float f = 0;
  ASSERT_EQ(parseNumber("-7", i), Parsed::Ok);
  EXPECT_EQ(i, -7);
  ASSERT_EQ(parseNumber("2.5", f), Parsed::Ok);
  EXPECT_EQ(f, 2.5f);
}
