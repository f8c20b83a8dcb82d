#include "ITextEntryUtf.h"

#include <gtest/gtest.h>

#include <string>

namespace iplug::igraphics::test
{
namespace
{

// Each malformed stretch gives one U+FFFD per maximal subpart of a well-formed sequence: a lead
// byte with the continuation bytes its code points allow, up to the first byte that does not fit
// (which starts the next character). Bytes that start nothing are one U+FFFD each.
TEST(TextEntryUtf, DecodeGivesOneReplacementPerMaximalIllFormedSubpart)
{
  constexpr char32_t R = kReplacementChar;
  struct Case
  {
    const char* text;
    std::u32string points;
  };
  const Case cases[] = {
      {"a\xC3\xA9z", U"a\u00E9z"},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u20AC\U0001F600"},
      {"\xE2\x82", {R}},         // a 3-byte sequence cut off by the end
      {"\xE2\x82z", {R, U'z'}},  // ... and by an ASCII byte
      {"\xF0\x9F\x98", {R}},     // a 4-byte one cut off after three
      {"\xF0\x9F\x98\xE2\x82\xAC", {R, U'\u20AC'}},
      {"\xC3", {R}},
      {"\x80\xBF", {R, R}},                // lone continuation bytes
      {"\xC0\xAF", {R, R}},                // overlong: C0 starts nothing
      {"\xE0\x80\xAF", {R, R, R}},         // overlong: 80 cannot follow E0
      {"\xED\xA0\x80", {R, R, R}},         // a surrogate: A0 cannot follow ED
      {"\xF4\x90\x80\x80", {R, R, R, R}},  // beyond U+10FFFF
      {"\xF5\x80", {R, R}},
      {"\xFF!", {R, U'!'}},
      {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", {R, R, R, R, U'A'}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeUtf8(c.text), c.points) << testing::PrintToString(std::string(c.text));

  // The span of one malformed character is its subpart.
  char32_t point = 0;
  bool malformed = false;
  EXPECT_EQ(DecodeUtf8Char("\xF0\x9F\x98z", point, malformed), 3);
  EXPECT_TRUE(malformed);
  EXPECT_EQ(point, R);
  EXPECT_EQ(DecodeUtf8Char("\xED\xA0\x80", point, malformed), 1);
  EXPECT_TRUE(malformed);
}

// Text converted in holds only storable units: what needs two units, control characters and
// malformed stretches become one U+FFFD each.
TEST(TextEntryUtf, UnitsHoldOnlyStorableCharacters)
{
  EXPECT_EQ(Utf8ToUnits("a\tb\x7F\n"), u"a\uFFFDb\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUnits("\xC3\xA9\xF0\x9F\x98\x80\xE2\x82"), u"\u00E9\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUnits(nullptr), u"");
  EXPECT_EQ(UnitsToUtf8(u"a\u00E9\u20AC\xD800"), "a\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD");
}

}  // namespace
}  // namespace iplug::igraphics::test
