/*
 * Pins down the edge cases of the plain value types: rectangles, transforms, fill patterns, text
 * styles and key presses. Most tests build a value, call one operation and compare exact numbers.
 * The all-zero rectangle stands for "no rectangle", and the set operations treat it apart from
 * rectangles that just have no area.
 */
#include <gtest/gtest.h>

#include "IGraphicsStructs.h"

using namespace iplug::igraphics;

TEST(IRECT, EmptyMeansAllFourZero)
{
  EXPECT_TRUE(IRECT().Empty());
  EXPECT_FALSE(IRECT(0, 0, 0, 1).Empty());
  EXPECT_FALSE(IRECT(5, 5, 5, 5).Empty());  // zero area but not the empty rectangle
}

// The order of the operands matters: a.Intersects(b) and b.Intersects(a) can differ when the two
// share just an edge.
TEST(IRECT, IntersectionTestIsInclusiveOnTheFarSideOnly)
{
  struct Case
  {
    IRECT a, b;
    bool intersects;
  };
  // Edges that touch count when they are a's right or bottom, not when they are a's left or top.
  // An empty operand on either side gives false, even where its zeros lie on the other's corner.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, true},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, true},   // a.R touches b.L
      {{10, 0, 20, 10}, {0, 0, 10, 10}, false},  // a.L touches b.R
      {{0, 0, 10, 10}, {0, 10, 10, 20}, true},   // a.B touches b.T
      {{0, 10, 10, 20}, {0, 0, 10, 10}, false},
      {{0, 0, 10, 10}, {20, 20, 30, 30}, false},
      {{0, 0, 10, 10}, {}, false},
      {{}, {0, 0, 10, 10}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.a.Intersects(c.b), c.intersects)
        << c.a.L << "," << c.a.T << "," << c.a.R << "," << c.a.B << " vs " << c.b.L << "," << c.b.T
        << "," << c.b.R << "," << c.b.B;
}

TEST(IRECT, IntersectUnionAndContainsFollowTheEmptyRules)
{
  const IRECT a(0, 0, 10, 10), b(5, 5, 15, 15), far(20, 20, 30, 30);
  EXPECT_EQ(a.Intersect(b), IRECT(5, 5, 10, 10));
  // Rectangles that do not meet give the all-zero rectangle, not one with its sides crossed, so
  // Empty() is a sufficient test of the result.
  EXPECT_TRUE(a.Intersect(far).Empty());
  EXPECT_EQ(a.Union(b), IRECT(0, 0, 15, 15));
  EXPECT_EQ(a.Union(IRECT()), a);
  EXPECT_EQ(IRECT().Union(a), a);
  // A union with an empty rectangle must not stretch to the origin.
  EXPECT_EQ(far.Union(IRECT()), far);

  EXPECT_TRUE(a.Contains(IRECT(0, 0, 10, 10)));
  // By coordinates alone the zeros would lie inside a; the empty rectangle is ruled out first.
  EXPECT_FALSE(a.Contains(IRECT()));
  EXPECT_FALSE(IRECT().Contains(IRECT()));
  EXPECT_TRUE(a.Contains(0.f, 0.f));
  EXPECT_FALSE(a.Contains(10.f, 5.f));  // right edge excluded
  EXPECT_FALSE(IRECT().Contains(0.f, 0.f));
}

TEST(IRECT, PixelAlignmentRoundsOutwardAtTheScale)
{
  const IRECT padded = IRECT(10, 10, 20, 20).GetPadded(0.75f);
  EXPECT_EQ(padded, IRECT(9.25f, 9.25f, 20.75f, 20.75f));
  EXPECT_EQ(padded.GetPixelAligned(1.f), IRECT(9, 9, 21, 21));
  // At scale 2 the edges are 18.5 and 41.5 pixels, rounded outward to 18 and 42, which are again 9
  // and 21 units.
  EXPECT_EQ(padded.GetPixelAligned(2.f), IRECT(9, 9, 21, 21));
  EXPECT_EQ(IRECT(0.3f, 0.3f, 0.6f, 0.6f).GetPixelAligned(2.f), IRECT(0, 0, 1, 1));
  // The far edge 0.4 is 0.8 pixels, rounded up to 1, so the result ends on a half unit; at this
  // scale that is a whole pixel.
  EXPECT_EQ(IRECT(0.3f, 0.3f, 0.4f, 0.4f).GetPixelAligned(2.f), IRECT(0, 0, 0.5f, 0.5f));
}

TEST(IRECT, GeometryHelpers)
{
  const IRECT r(0, 0, 100, 50);
  EXPECT_EQ(r.GetCentredInside(20, 10), IRECT(40, 20, 60, 30));
  // The centre (50, 25) stays put while the half sizes shrink from 50 and 25 to 25 and 12.5.
  EXPECT_EQ(r.GetScaledAboutCentre(0.5f), IRECT(25, 12.5f, 75, 37.5f));
  EXPECT_EQ(r.GetFromTop(10), IRECT(0, 0, 100, 10));
  EXPECT_EQ(r.GetFromBottom(10), IRECT(0, 40, 100, 50));
  EXPECT_EQ(r.GetFromLeft(10), IRECT(0, 0, 10, 50));
  EXPECT_EQ(r.GetFromRight(10), IRECT(90, 0, 100, 50));
  EXPECT_EQ(r.GetReducedFromTop(10), IRECT(0, 10, 100, 50));
  EXPECT_EQ(r.GetPadded(1, 2, 3, 4), IRECT(-1, -2, 103, 54));
  // Row 1, column 3 of 2 rows by 4 columns; each cell is 25 x 25.
  EXPECT_EQ(r.GetGridCell(1, 3, 2, 4), IRECT(75, 25, 100, 50));
  // A single index counts along the rows: 5 in a grid 4 wide is row 1, column 1.
  EXPECT_EQ(r.GetGridCell(5, 2, 4), IRECT(25, 25, 50, 50));
  EXPECT_EQ(r.GetGridCell(2, 0, 2, 4), r);  // outside the grid
  // Zero rows would mean dividing by zero, so the whole rectangle is returned, as for a cell
  // outside the grid.
  EXPECT_EQ(r.GetGridCell(0, 0, 0, 4), r);  // no cells

  float x = -5, y = 70;
  // Changes the caller's variables in place, moving each coordinate to the nearest edge when it
  // lies outside.
  r.Constrain(x, y);
  EXPECT_EQ(x, 0.f);
  EXPECT_EQ(y, 50.f);
}

TEST(IAffineTransform, ProductAppliesTheRightOperandFirst)
{
  // Scaling comes first: (1, 1) becomes (2, 3), then moves to (12, 3). In the other order x would
  // be (1 + 10) * 2 = 22.
  const IAffineTransform m =
      IAffineTransform::Translation(10, 0).Multiplied(IAffineTransform::Scaling(2, 3));
  double x = 1, y = 1;
  m.TransformPoint(x, y);
  EXPECT_DOUBLE_EQ(x, 12.0);
  EXPECT_DOUBLE_EQ(y, 3.0);

  x = 1, y = 0;
  IAffineTransform::Rotation(90).TransformPoint(x, y);  // clockwise on screen: +x turns to +y
  // The cosine of a right angle does not come out as exactly zero in floating point, hence the
  // tolerance.
  EXPECT_NEAR(x, 0.0, 1e-6);
  EXPECT_NEAR(y, 1.0, 1e-6);
}

TEST(IFillPattern, SolidPatternAndStopLimit)
{
  const IFillPattern solid(IColor(255, 1, 2, 3));
  EXPECT_EQ(solid.mType, kPatternSolid);
  EXPECT_EQ(solid.mExtend, kExtendPad);
  EXPECT_EQ(solid.mNStops, 1);
  EXPECT_EQ(solid.mStops[0].mColor, IColor(255, 1, 2, 3));
  // Stops that are not in use keep the default colour, opaque black; mNStops tells how many count.
  EXPECT_EQ(solid.mStops[15].mColor, IColor(255, 0, 0, 0));
  EXPECT_EQ(solid.mTransform, IAffineTransform());

  IFillPattern linear(kPatternLinear, kExtendPad);
  for (int i = 0; i < IFillPattern::kMaxStops; ++i)
    EXPECT_TRUE(linear.AddStop(IColor(), i / 16.f));
  // A full pattern refuses the stop and says so, leaving the count and the array's bounds intact.
  EXPECT_FALSE(linear.AddStop(IColor(), 1.f));
  EXPECT_EQ(linear.mNStops, IFillPattern::kMaxStops);
}

TEST(IText, FontIdIsCutToItsBuffer)
{
  const std::string longName(100, 'x');
  const IText text(10.f, IColor(), longName.c_str(), kAlignNear, kVAlignTop, 0.f, IColor(),
                   IColor());
  // Reading the buffer as a C string also proves that a terminator follows the 63 characters kept.
  EXPECT_EQ(std::string(text.mFont), std::string(63, 'x'));
}

TEST(IKeyPress, TextIsCutToFourBytes)
{
  const iplug::IKeyPress key("abcdef", 65);
  EXPECT_STREQ(key.utf8, "abcd");
  // Null text is accepted and gives an empty string, for keys that carry a code but no character.
  EXPECT_EQ(iplug::IKeyPress(nullptr, 8).utf8[0], '\0');
}
