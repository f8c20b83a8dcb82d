/*
 * Checks that a list of rectangles can be reduced to disjoint ones covering the same area.
 * Optimized runs the reduction on a copy of the input, and CoversExactlyOnce compares the two by
 * sampling cells, so the tests do not depend on how the area is cut up. Named cases also fix the
 * number of pieces, random ones search for shapes nobody listed, and the rest cover merging,
 * half-unit edges, bounds and bad indices.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "IGraphicsStructs.h"

using namespace iplug::igraphics;

namespace
{
// Side of the sampled square in unit cells. Edges should be whole numbers, or a rectangle could
// cover part of a cell without its centre showing it.
constexpr int kGrid = 24;

std::string Describe(const std::vector<IRECT>& rects)
{
  std::ostringstream out;
  for (const IRECT& r : rects)
    out << "(" << r.L << "," << r.T << "," << r.R << "," << r.B << ") ";
  return out.str();
}

// Compares the optimised list with the input cell by cell on the unit grid: every cell must be
// covered exactly when the input covers it, and by at most one rectangle.
::testing::AssertionResult CoversExactlyOnce(const std::vector<IRECT>& input,
                                             const std::vector<IRECT>& output)
{
  // Two extra cells on each side catch output that spills past the input's range.
  for (int y = -2; y < kGrid + 2; ++y)
    for (int x = -2; x < kGrid + 2; ++x)
    {
      // With whole-number edges a centre never lies on an edge, so it does not matter which edges
      // Contains counts as inside.
      const float cx = x + 0.5f, cy = y + 0.5f;
      bool wanted = false;
      for (const IRECT& r : input)
        wanted = wanted || (r.W() > 0 && r.H() > 0 && r.Contains(cx, cy));
      int count = 0;
      for (const IRECT& r : output)
        count += r.Contains(cx, cy) ? 1 : 0;
      if (count != (wanted ? 1 : 0))
        return ::testing::AssertionFailure()
               << "cell (" << x << "," << y << ") covered " << count << " times, wanted " << wanted
               << "\n  input:  " << Describe(input) << "\n  output: " << Describe(output);
    }
  // A rectangle without area holds no cell centre, so the sampling above would not notice it.
  for (const IRECT& r : output)
  {
    if (!(r.W() > 0 && r.H() > 0))
      return ::testing::AssertionFailure() << "rectangle without area in " << Describe(output);
  }
  return ::testing::AssertionSuccess();
}

std::vector<IRECT> Optimized(const std::vector<IRECT>& input)
{
  IRECTList list;
  list.mRects = input;
  list.Optimize();
  return list.mRects;
}
}  // namespace

TEST(IRECTList, CanMergeNeedsAFullSharedEdgeThatTouchesOrOverlaps)
{
  struct Case
  {
    IRECT a, b;
    bool canMerge;
  };
  // Merging is right only if the box around both adds no area. With heights 10 and 11 that box
  // would also take in the strip from (0,10) to (10,11). An empty rectangle has nothing to add, so
  // it can merge.
  const Case cases[] = {
      {{0, 0, 10, 10}, {10, 0, 20, 10}, true},  // side by side, touching
      {{10, 0, 20, 10}, {0, 0, 10, 10}, true},
      {{0, 0, 10, 10}, {0, 10, 10, 20}, true},   // stacked, touching
      {{0, 0, 10, 10}, {0, 5, 10, 20}, true},    // stacked, overlapping
      {{0, 0, 10, 10}, {11, 0, 20, 10}, false},  // a gap between them
      {{0, 0, 10, 10}, {10, 0, 20, 11}, false},  // heights differ
      {{0, 0, 10, 10}, {}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IRECTList::CanMerge(c.a, c.b), c.canMerge) << Describe({c.a, c.b});
}

TEST(IRECTList, OptimizeNamedCases)
{
  struct Case
  {
    const char* name;
    std::vector<IRECT> input;
    int expectedCount;  // -1: only the coverage is checked
  };
  // Coverage alone would accept needless splitting, so the counts matter too. In a band crossing
  // one bar stays whole and the other leaves its two ends, x 0 to 8 and 12 to 20, which makes 3.
  // In the corner overlap the L-shaped remainder of one square takes two pieces beside the other
  // square.
  const Case cases[] = {
      {"empty list", {}, 0},
      {"one inside another", {{0, 0, 10, 10}, {2, 2, 5, 5}}, 1},
      {"containing one comes later", {{2, 2, 5, 5}, {0, 0, 10, 10}}, 1},
      {"equal rectangles", {{1, 1, 4, 4}, {1, 1, 4, 4}}, 1},
      {"side by side, touching", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 1},
      {"corner overlap", {{0, 0, 10, 10}, {6, 6, 12, 12}}, 3},
      // A long text control passing straight through a knob: the far end of the text must stay.
      {"band crossing", {{0, 10, 20, 14}, {8, 0, 12, 24}}, 3},
      {"band crossing, vertical", {{8, 0, 12, 24}, {0, 10, 20, 14}}, 3},
      {"plus sign of equal bars", {{0, 8, 24, 12}, {10, 0, 14, 24}}, 3},
      {"zero-area and empty rectangles are dropped", {{}, {3, 3, 3, 9}, {5, 5, 6, 6}}, 1},
      {"only empty", {{}, {}}, 0},
      {"touching corners only", {{0, 0, 5, 5}, {5, 5, 10, 10}}, 2},
  };
  for (const Case& c : cases)
  {
    const std::vector<IRECT> output = Optimized(c.input);
    EXPECT_TRUE(CoversExactlyOnce(c.input, output)) << c.name;
    if (c.expectedCount >= 0)
    {
      EXPECT_EQ(static_cast<int>(output.size()), c.expectedCount)
          << c.name << ": " << Describe(output);
    }
  }
}

TEST(IRECTList, OptimizeCoversExactlyTheInputAreaForRandomRectangles)
{
  // The fixed seed makes a failing round come up again on the next run.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> coordinate(0, kGrid);
  std::uniform_int_distribution<int> count(1, 9);
  for (int round = 0; round < 3000; ++round)
  {
    std::vector<IRECT> input;
    const int n = count(rng);
    for (int k = 0; k < n; ++k)
    {
      // Equal draws are kept on purpose: they give rectangles without width or height, which must
      // be dropped.
      const int x0 = coordinate(rng), x1 = coordinate(rng);
      const int y0 = coordinate(rng), y1 = coordinate(rng);
      input.emplace_back(static_cast<float>(std::min(x0, x1)), static_cast<float>(std::min(y0, y1)),
                         static_cast<float>(std::max(x0, x1)),
                         static_cast<float>(std::max(y0, y1)));
    }
    // ASSERT ends the test at the first bad round instead of reporting thousands.
    ASSERT_TRUE(CoversExactlyOnce(input, Optimized(input))) << "round " << round;
  }
}

TEST(IRECTList, OptimizeKeepsAlignedDirtyAreasOnTheHalfPixelGrid)
{
  // Dirty areas of a frame at scale 2 lie on half units; the optimiser must not lose them either.
  IRECTList list;
  // Padding by 0.75 takes whole-number edges off the half-unit grid, so PixelAlign has edges to
  // move.
  list.Add(IRECT(10, 10, 20, 20).GetPadded(0.75f));
  list.Add(IRECT(0, 14, 40, 16).GetPadded(0.75f));
  list.PixelAlign(2.f);
  // Copied after the alignment and before Optimize, which changes the list in place; the aligned
  // areas are what must be preserved.
  const std::vector<IRECT> input = list.mRects;
  list.Optimize();
  // Doubling the coordinates puts every edge on the unit grid of the coverage check.
  std::vector<IRECT> in2, out2;
  for (const IRECT& r : input)
    in2.push_back(r.GetScaled(2.f).GetTranslated(1.f, 1.f));
  for (const IRECT& r : list.mRects)
    out2.push_back(r.GetScaled(2.f).GetTranslated(1.f, 1.f));
  EXPECT_TRUE(CoversExactlyOnce(in2, out2));
}

TEST(IRECTList, BoundsAndOutOfRangeAccess)
{
  IRECTList list;
  EXPECT_TRUE(list.Bounds().Empty());
  list.Add(IRECT(5, 5, 6, 6));
  list.Add(IRECT());
  list.Add(IRECT(1, 2, 3, 4));
  // The empty rectangle between the other two has no effect on the bounds.
  EXPECT_EQ(list.Bounds(), IRECT(1, 2, 6, 6));
  EXPECT_TRUE(list.Get(3).Empty());
  EXPECT_TRUE(list.Get(-1).Empty());
  // Index 7 is outside a list of three, so the call must neither grow it nor write; otherwise the
  // bounds would reach 100.
  list.Set(7, IRECT(0, 0, 100, 100));
  EXPECT_EQ(list.Size(), 3);
  EXPECT_EQ(list.Bounds(), IRECT(1, 2, 6, 6));
}
