/*
 * Pins down the default palette, text styles and vector style, partly while compiling and partly
 * at run time, and checks that a resource cache frees its entries. The constinit copies and
 * static_asserts stop the build if a default can no longer be computed at compile time or differs
 * from its type's default constructor. The tests then spell out the individual values.
 */
#include <gtest/gtest.h>

#include "IGraphicsConstants.h"
#include "IResourceCache.h"

using namespace iplug::igraphics;

// Constant initialisation: these only compile when the constants are usable at compile time, so
// no file's static initialisation can read them before they are set.
constinit const IVStyle gStyleCopy = kStyleDefault;
constinit const IText gTextCopy = kTextValue;
// Code may use the default constructor or the named constant; these hold the two equal.
static_assert(IText() == kTextDefault);
static_assert(IVStyle() == kStyleDefault);
static_assert(IVColorSet() == kPaletteDefault);

TEST(IGraphicsConstants, PaletteFromAListKeepsDefaultsForTheRolesItDoesNotReach)
{
  EXPECT_EQ(IVColorSet({}), kPaletteDefault);

  const IVColorSet three{kColorRed, kColorGreen, kColorBlue};
  EXPECT_EQ(three.GetColor(kRoleBackground), kColorRed);
  EXPECT_EQ(three.GetColor(kRoleFill), kColorGreen);
  EXPECT_EQ(three.GetColor(kRolePressed), kColorBlue);
  // The list filled the first three roles, so the check starts at the fourth.
  for (int role = kRoleFrame; role < kNumVColors; ++role)
    EXPECT_EQ(three.mColors[role], kPaletteDefault.mColors[role]) << "role " << role;

  // Ten colours are refused whole.
  const IVColorSet tooMany{kColorRed, kColorRed, kColorRed, kColorRed, kColorRed,
                           kColorRed, kColorRed, kColorRed, kColorRed, kColorRed};
  EXPECT_EQ(tooMany, kPaletteDefault);
}

TEST(IGraphicsConstants, DefaultPaletteInRoleOrder)
{
  // The position in this array is the role number, so adding or reordering a role means changing
  // the array too.
  const IColor expected[kNumVColors] = {kColorClear,    kColorSilver, kColorPaleGrey,
                                        kColorCharcoal, kColorFaint,  kColorShadow,
                                        kColorBlack,    kColorGreen,  kColorBlue};
  for (int role = 0; role < kNumVColors; ++role)
    EXPECT_EQ(kPaletteDefault.mColors[role], expected[role]) << "role " << role;
  // Alpha comes first: this is black at alpha 60 of 255.
  EXPECT_EQ(kColorShadow, IColor(60, 0, 0, 0));
}

TEST(IGraphicsConstants, LabelAndValueStylesDifferFromTheDefaultOnlyWhereNamed)
{
  EXPECT_STREQ(kTextDefault.mFont, "Roboto-Regular");
  EXPECT_EQ(kTextDefault.mSize, 14.f);
  EXPECT_EQ(kTextDefault.mFGColor, kColorBlack);
  EXPECT_EQ(kTextDefault.mTextEntryBGColor, kColorWhite);
  EXPECT_EQ(kTextDefault.mTextEntryFGColor, kColorBlack);
  EXPECT_EQ(kTextDefault.mAlign, kAlignCenter);
  EXPECT_EQ(kTextDefault.mVAlign, kVAlignMiddle);

  IText label = kTextLabel;
  EXPECT_EQ(label.mSize, 19.f);
  EXPECT_EQ(label.mVAlign, kVAlignTop);
  // Undoes the two named differences and compares the whole style, so a change in a field not
  // listed here fails as well.
  label.mSize = 14.f;
  label.mVAlign = kVAlignMiddle;
  EXPECT_EQ(label, kTextDefault);

  IText value = kTextValue;
  EXPECT_EQ(value.mVAlign, kVAlignBottom);
  value.mVAlign = kVAlignMiddle;
  EXPECT_EQ(value, kTextDefault);
}

TEST(IGraphicsConstants, DefaultVectorStyle)
{
  const IVStyle& s = kStyleDefault;
  EXPECT_TRUE(s.hideCursorOnDrag && s.labelVisible && s.valueVisible && s.framed && s.shadowed);
  EXPECT_FALSE(s.layeredFill);
  EXPECT_EQ(s.cornerRounding, 0.f);
  EXPECT_EQ(s.frameWidth, 1.f);
  EXPECT_EQ(s.shadowDistance, 3.f);
  EXPECT_EQ(s.widgetScale, 1.f);
  EXPECT_EQ(s.shapeAngle, 0.f);
  EXPECT_EQ(s.palette, kPaletteDefault);
  EXPECT_EQ(s.labelStyle, kTextLabel);
  EXPECT_EQ(s.valueStyle, kTextValue);
  EXPECT_EQ(gStyleCopy, kStyleDefault);
  EXPECT_EQ(gTextCopy, kTextValue);
}

TEST(IResourceCache, DestroyingTheCacheReleasesEveryObject)
{
  // Each Counted shares ownership of this counter, which therefore outlasts the cache and can
  // still be read after it is gone.
  auto alive = std::make_shared<int>(0);
  struct Counted
  {
    std::shared_ptr<int> count;
    explicit Counted(std::shared_ptr<int> c) : count(std::move(c)) { ++*count; }
    ~Counted() { --*count; }
  };
  {
    IResourceCache<Counted> cache;
    for (int i = 0; i < 3; ++i)
    {
      // The cache takes over the raw entry. Deleting the entry drops the last reference to its
      // object, so the count falls from 3 to 0 when the block ends.
      auto* entry = new IResourceCacheEntry<Counted>;
      entry->mObject = std::make_shared<Counted>(alive);
      cache.mEntries.Add(entry);
    }
    EXPECT_EQ(*alive, 3);
  }
  EXPECT_EQ(*alive, 0);
  // This cache is shared by the whole process, so the check holds only while no other test leaves
  // a user or an entry in it.
  EXPECT_EQ(sBitmapCache.mUserCount, 0);
  EXPECT_EQ(sBitmapCache.mEntries.GetSize(), 0);
}
