/*
 * Checks the font reader against fonts built in memory, so that each expected value is known from
 * the recipe. A test builds the bytes, may overwrite a field at a known offset with Put16 or
 * Put32, hands them to IFontBytes::Read and looks at the fields left behind. A refused face shows
 * as index -1, a null mFace and an em factor of 0. FaceIndexForStyle is tested beside it, straight
 * on the bytes of a collection.
 */
#include "IFontBytes.h"

#include <gtest/gtest.h>

#include <functional>

#include "SfntBuilder.h"

using iplug::igraphics::FaceIndexForStyle;
using iplug::igraphics::IFontBytes;
using namespace fonttest;

namespace
{

// Reads a copy of exactly the given bytes, so that AddressSanitizer sees any read past them.
void ReadExact(IFontBytes& font, const Bytes& file, int faceIndex)
{
  font.Read(file.data(), int(file.size()), faceIndex);
}

TEST(IFontBytes, ReadsMetricsNamesAndTablesOfOneFace)
{
  FaceLayout at;
  const Bytes file = SingleFace({}, &at);
  IFontBytes font;
  ReadExact(font, file, 0);

  ASSERT_TRUE(font.IsUsable());
  EXPECT_EQ(font.mFaceIndex, 0);
  EXPECT_EQ(font.mFace, font.mData.Get());
  EXPECT_EQ(font.mData.GetSize(), int(file.size()));
  EXPECT_EQ(font.mHeadOffset, at.head);
  EXPECT_EQ(font.mHheaOffset, at.hhea);
  EXPECT_EQ(font.mNameOffset, at.name);
  // The builder writes head, hhea and name but no such table, and an offset of 0 stands for its
  // absence.
  EXPECT_EQ(font.mFdscOffset, 0u);
  EXPECT_EQ(font.mUnitsPerEm, 2048);
  EXPECT_EQ(font.mMacStyle, 1);
  // The em factor divides by ascender minus descender, 1900 + 500 = 2400. The line gap stays out
  // of it: with 67 more, 14 points would come to about 11.62 instead of 11.95.
  EXPECT_EQ(font.mAscender, 1900);
  EXPECT_EQ(font.mDescender, -500);
  EXPECT_EQ(font.mLineGap, 67);
  EXPECT_STREQ(font.mFamily.Get(), "Test Sans");
  EXPECT_STREQ(font.mStyle.Get(), "Bold");
  // 2048 / 2400: a 14-point text is drawn at an em size of about 11.95.
  EXPECT_NEAR(font.EmFactor() * 14.0, 11.9467, 1e-4);
}

TEST(IFontBytes, FaceSelectionByTheFirstFourBytes)
{
  struct Case
  {
    uint32_t tag;
    bool hasFace;
  };
  const Case cases[] = {
      {0x00010000, true},  {0x31000000, true},  {0x4F54544F, true},   // TrueType, "1", "OTTO"
      {0x74797031, true},                                             // "typ1"
      {0x774F4646, false}, {0x74727565, false}, {0x00020000, false},  // "wOFF", "true", other
  };
  for (const Case& c : cases)
  {
    FaceRecipe recipe;
    // The tag is the one thing that varies; the tables behind it stay good, so a refusal can come
    // from nothing else.
    recipe.tag = c.tag;
    const Bytes file = SingleFace(recipe);
    IFontBytes font;
    ReadExact(font, file, 0);
    EXPECT_EQ(font.IsUsable(), c.hasFace) << std::hex << c.tag;
    ReadExact(font, file, 1);  // a single face has only index 0
    EXPECT_FALSE(font.IsUsable()) << std::hex << c.tag;
    EXPECT_EQ(font.mFaceIndex, -1);
  }
}

TEST(IFontBytes, CollectionFacesAreChosenByIndexAndByStyle)
{
  FaceRecipe regular, bold;
  regular.names = {WindowsName(1, u"Test Sans"), WindowsName(2, u"Regular")};
  // Differs from the bold face's 2048, so the units read below also tell which face's head table
  // was used.
  regular.unitsPerEm = 1000;
  bold.names = {WindowsName(1, u"Test Sans"), WindowsName(2, u"Bold")};
  const Bytes file = Collection({regular, bold});

  IFontBytes font;
  ReadExact(font, file, 1);
  ASSERT_TRUE(font.IsUsable());
  EXPECT_STREQ(font.mStyle.Get(), "Bold");
  EXPECT_EQ(font.mUnitsPerEm, 2048);
  EXPECT_EQ(font.mFaceIndex, 1);
  // The second entry of the offset list lies at 12 + 4 * 1 = 16, big-endian. Here it holds 232: a
  // header of 20 bytes, then 212 bytes of the regular face. mFace points there inside the reader's
  // own copy, while table offsets still count from the start of the file.
  const size_t secondFace =
      size_t(file[16]) << 24 | size_t(file[17]) << 16 | file[18] << 8 | file[19];
  EXPECT_EQ(font.mFace, static_cast<const uint8_t*>(font.mData.Get()) + secondFace);

  ReadExact(font, file, 2);
  EXPECT_FALSE(font.IsUsable());

  const int size = int(file.size());
  EXPECT_EQ(FaceIndexForStyle(file.data(), size, "Regular"), 0);
  EXPECT_EQ(FaceIndexForStyle(file.data(), size, "Bold"), 1);
  EXPECT_EQ(FaceIndexForStyle(file.data(), size, "Italic"), -1);
  EXPECT_EQ(FaceIndexForStyle(file.data(), size, ""), -1);  // a face without a style never matches

  // Bytes 4 to 7 hold the collection's version. Both faces and their offsets stay intact, so the
  // version alone causes the refusal.
  Bytes version3 = file;
  Put32(version3, 4, 0x00030000);
  ReadExact(font, version3, 0);
  EXPECT_FALSE(font.IsUsable());
}

TEST(IFontBytes, NamesPreferEnglishWindowsRecordsThenMacRoman)
{
  struct Case
  {
    const char* what;
    std::vector<NameRecord> names;
    // Expected as UTF-8. U+1F600 is stored as the pair D83D DE00 and must come back as one
    // four-byte character; a D800 without its partner becomes U+FFFD, the bytes EF BF BD.
    const char* family;
  };
  NameRecord outside = WindowsName(1, u"Lost");
  const Case cases[] = {
      {"windows first", {MacName(1, "Mac"), WindowsName(1, u"Win")}, "Win"},
      {"mac when no windows", {MacName(1, "Mac"), WindowsName(2, u"Bold")}, "Mac"},
      {"mac when windows is empty", {WindowsName(1, u""), MacName(1, "Mac")}, "Mac"},
      {"other language ignored", {{3, 1, 0x0407, 1, Utf16Be(u"Deutsch")}}, ""},
      {"mac text ends at a NUL", {MacName(1, std::string("Ab\0cd", 5))}, "Ab"},
      {"odd utf-16 length drops the last byte", {{3, 1, 0x0409, 1, {0, 'A', 0, 'B', 0}}}, "AB"},
      {"surrogate pair", {WindowsName(1, u"\U0001F600")}, "\xF0\x9F\x98\x80"},
      {"lone surrogate", {WindowsName(1, u"a\xD800z")}, "a\xEF\xBF\xBDz"},
      {"none", {WindowsName(2, u"Bold")}, ""},
  };
  for (const Case& c : cases)
  {
    FaceRecipe recipe;
    // Replaces both default records, so a case without a record of name ID 1 really has no family
    // to find.
    recipe.names = c.names;
    const Bytes file = SingleFace(recipe);
    IFontBytes font;
    ReadExact(font, file, 0);
    // Names do not decide usability: a face without a family is still accepted, with an empty
    // string.
    ASSERT_TRUE(font.IsUsable()) << c.what;
    EXPECT_STREQ(font.mFamily.Get(), c.family) << c.what;
  }
}

TEST(IFontBytes, NameRecordWhoseTextLiesOutsideTheTableIsSkipped)
{
  FaceRecipe recipe;
  recipe.names = {WindowsName(1, u"Lost"), WindowsName(1, u"Kept")};
  FaceLayout at;
  Bytes file = SingleFace(recipe, &at);
  // 6 skips the table's header and 10 reaches the text offset within the 12-byte record. The
  // second record keeps its own offset of 8, just after the eight bytes of "Lost", so its text can
  // still be found.
  Put16(file, at.name + 6 + 10, 0xFFF0);  // first record's text offset far past the table
  IFontBytes font;
  ReadExact(font, file, 0);
  ASSERT_TRUE(font.IsUsable());
  EXPECT_STREQ(font.mFamily.Get(), "Kept");
}

// Each damage makes the face unusable; none may read outside the bytes.
TEST(IFontBytes, DamagedFacesAreRefused)
{
  struct Case
  {
    const char* what;
    std::function<void(Bytes&, const FaceLayout&)> damage;
  };
  // Directory records are 16 bytes each, in the order head, hhea, name: 0, 1, 2. Within a record
  // the table's offset is at byte 8 and its length at byte 12.
  const auto tableRecord = [](const FaceLayout& at, int table)
  { return at.directory + 16 * table; };
  // The short lengths cut between fields. A head of 20 bytes still holds the units per em at 18
  // but not macStyle at 44; an hhea of 8 still holds ascender and descender but not the line gap
  // at 8. Equal ascender and descender would leave the em factor dividing by zero.
  const Case cases[] = {
      {"zero units per em", [](Bytes& b, const FaceLayout& at) { Put16(b, at.head + 18, 0); }},
      {"ascender equals descender",
       [](Bytes& b, const FaceLayout& at) { Put16(b, at.hhea + 6, 1900); }},
      {"ascender below descender",
       [](Bytes& b, const FaceLayout& at) { Put16(b, at.hhea + 4, uint16_t(-600)); }},
      {"head offset past the end",
       [&](Bytes& b, const FaceLayout& at) { Put32(b, tableRecord(at, 0) + 8, 0xFFFFFFF0); }},
      {"head length reaching past the end",
       [&](Bytes& b, const FaceLayout& at) { Put32(b, tableRecord(at, 0) + 12, 0xFFFFFFFF); }},
      {"head too short for macStyle",
       [&](Bytes& b, const FaceLayout& at) { Put32(b, tableRecord(at, 0) + 12, 20); }},
      {"hhea too short",
       [&](Bytes& b, const FaceLayout& at) { Put32(b, tableRecord(at, 1) + 12, 8); }},
      {"name offset past the end", [&](Bytes& b, const FaceLayout& at)
       { Put32(b, tableRecord(at, 2) + 8, uint32_t(b.size())); }},
      {"head missing", [&](Bytes& b, const FaceLayout& at) { b[tableRecord(at, 0)] = 'x'; }},
      {"table count beyond the data",
       [](Bytes& b, const FaceLayout& at) { Put16(b, at.face + 4, 0xFFFF); }},
      {"unknown tag", [](Bytes& b, const FaceLayout& at) { Put32(b, at.face, 0x774F4632); }},
  };
  for (const Case& c : cases)
  {
    FaceLayout at;
    Bytes file = SingleFace({}, &at);
    c.damage(file, at);
    IFontBytes font;
    ReadExact(font, file, 0);
    EXPECT_FALSE(font.IsUsable()) << c.what;
    EXPECT_EQ(font.mFaceIndex, -1) << c.what;
    EXPECT_EQ(font.mFace, nullptr) << c.what;
    // EmFactor may be called on a refused face and gives 0, so callers need not expect a division
    // by zero.
    EXPECT_EQ(font.EmFactor(), 0.0) << c.what;
  }
}

TEST(IFontBytes, DamagedCollectionsAreRefused)
{
  const Bytes good = Collection({FaceRecipe{}, FaceRecipe{}});
  struct Case
  {
    const char* what;
    std::function<void(Bytes&)> damage;
    int index;
  };
  // Offset 8 is the face count and 16 the second face's offset. Four bytes before the end cannot
  // hold the 12-byte header of a face. Index 5000 passes the inflated count, but its entry would
  // lie at 12 + 4 * 5000 = 20012, far outside a file of 432 bytes. With the count lowered to 1,
  // the second face is refused although its bytes are still there.
  const Case cases[] = {
      {"face offset past the end", [](Bytes& b) { Put32(b, 16, 0xFFFFFFF0); }, 1},
      {"face offset leaving no room for its header",
       [](Bytes& b) { Put32(b, 16, uint32_t(b.size() - 4)); }, 1},
      {"count larger than the offset list", [](Bytes& b) { Put32(b, 8, 0xFFFFFFFF); }, 5000},
      {"index beyond the count", [](Bytes& b) { Put32(b, 8, 1); }, 1},
      {"negative index", [](Bytes&) {}, -1},
  };
  for (const Case& c : cases)
  {
    Bytes file = good;
    c.damage(file);
    IFontBytes font;
    ReadExact(font, file, c.index);
    EXPECT_FALSE(font.IsUsable()) << c.what;
  }
  // A collection whose count runs past its offsets ends the style search without reading on.
  Bytes endless = good;
  Put32(endless, 8, 0xFFFFFFFF);
  // No face has this style, so the search cannot stop early at a match and has to meet the end of
  // the data.
  EXPECT_EQ(FaceIndexForStyle(endless.data(), int(endless.size()), "Nothing"), -1);
}

// Every prefix of a face, as a block of exactly that size: usable only once the last table is
// complete, never read beyond.
TEST(IFontBytes, EveryTruncationIsRefusedUntilTheTablesAreComplete)
{
  FaceLayout at;
  const Bytes file = SingleFace({}, &at);
  const size_t complete = at.name + at.nameSize;
  // The loop relies on the name table ending the file with no padding after it; the default face
  // is 150 + 56 = 206 bytes.
  ASSERT_EQ(complete, file.size());
  for (size_t size = 0; size <= file.size(); ++size)
  {
    const Bytes prefix(file.begin(), file.begin() + long(size));
    // A new reader for each size, so that no result can carry over from the prefix before.
    IFontBytes font;
    ReadExact(font, prefix, 0);
    EXPECT_EQ(font.IsUsable(), size == complete) << size;
  }
}

TEST(IFontBytes, NoBytesGiveNoFace)
{
  IFontBytes font;
  // A null pointer wins over the size claimed with it: nothing is kept.
  font.Read(nullptr, 100, 0);
  EXPECT_FALSE(font.IsUsable());
  EXPECT_EQ(font.mData.GetSize(), 0);
  // These bytes are an accepted tag, but a size of 0 means they must not count.
  const uint8_t some[4] = {0, 1, 0, 0};
  font.Read(some, 0, 0);
  EXPECT_FALSE(font.IsUsable());
  EXPECT_EQ(FaceIndexForStyle(nullptr, 0, "Bold"), -1);
}

// A second read replaces everything the first one found.
TEST(IFontBytes, ReadingAgainForgetsTheEarlierFace)
{
  IFontBytes font;
  const Bytes good = SingleFace();
  ReadExact(font, good, 0);
  ASSERT_TRUE(font.IsUsable());
  // The remaining twelve bytes are zero, and the tag is none the reader accepts.
  const uint8_t garbage[16] = {'j', 'u', 'n', 'k'};
  font.Read(garbage, sizeof garbage, 0);
  EXPECT_FALSE(font.IsUsable());
  EXPECT_EQ(font.mHeadOffset, 0u);
  EXPECT_STREQ(font.mFamily.Get(), "");
  // Refused bytes are still kept, unlike null input, so the size of mData does not tell whether a
  // face was found; IsUsable does.
  EXPECT_EQ(font.mData.GetSize(), int(sizeof garbage));
}

}  // namespace
