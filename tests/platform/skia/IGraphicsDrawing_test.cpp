// Golden pixels of the drawing primitives through the real backend, sampled inside uniform areas
// (never on anti-aliased edges): shapes, arcs, corners, grids, rotations, blend weights, blend
// modes against a per-pixel model of the bounded operators, gradients, dashes and hairlines.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "SkiaTestGraphics.h"

namespace skiatest
{
namespace
{

// One pixel to read back and the colour it must have, within the tolerance of Near. Points just
// outside a shape expect kClear, so a shape that grows fails as surely as one that shrinks.
struct ISample
{
  int x, y;
  IColor expected;
};

// A drawing call with the pixels that prove its outline. The name goes into the failure trace,
// which is the only way to tell which row of the table failed.
struct IPrimitiveCase
{
  const char* name;
  std::function<void(IGraphics&)> draw;
  std::vector<ISample> samples;
};

// The base fixture supplies the graphics object g that the tests below draw on and sample.
class PrimitivePixels : public SkiaTest
{
};

// Runs the table on one canvas, so a case must not depend on what an earlier one drew. Samples
// pair a pixel inside the shape with neighbours just outside it, which pins edges, direction and
// stroke placement.
TEST_F(PrimitivePixels, EveryPrimitiveCoversExactlyItsShape)
{
  // Strokes are centred on the outline: a width of 2 at x = 20 covers 19 to 21, hence pixels 19
  // and 20 are red. For the vertical line, 0.5 of a width of 15 gives 7.5, truncated to 7, so the
  // stroke covers pixels 6 and 7.
  const IPrimitiveCase cases[] = {
      {"rect edges",
       [](IGraphics& g) { g.PaintRect(kRed, IRECT(10, 10, 50, 50), nullptr); },
       {{10, 10, kRed}, {49, 49, kRed}, {9, 10, kClear}, {50, 49, kClear}, {30, 50, kClear}}},
      {"plot point",
       [](IGraphics& g) { g.PlotPoint(kRed, 3, 4, nullptr); },
       {{3, 4, kRed}, {4, 4, kClear}, {3, 5, kClear}, {2, 4, kClear}}},
      {"stroked rect",
       [](IGraphics& g) { g.StrokeRect(kRed, IRECT(20, 20, 80, 80), nullptr, 2); },
       {{19, 50, kRed}, {20, 50, kRed}, {18, 50, kClear}, {21, 50, kClear}, {50, 50, kClear}}},
      {"miter corner",
       [](IGraphics& g) { g.StrokeRect(kRed, IRECT(50, 50, 150, 150), nullptr, 10); },
       // A bevel or round join would leave the outer corner pixel empty.
       {{46, 46, kRed}, {153, 153, kRed}, {100, 100, kClear}}},
      {"round corners",
       [](IGraphics& g) { g.PaintRoundRect(kRed, IRECT(10, 10, 110, 110), 30, nullptr); },
       {{12, 12, kClear}, {107, 107, kClear}, {60, 60, kRed}, {12, 60, kRed}, {60, 11, kRed}}},
      {"one round corner",
       [](IGraphics& g)
       { g.PaintRoundRectCorners(kRed, IRECT(10, 10, 110, 110), 10, 0, 0, 0, nullptr); },
       {{11, 11, kClear}, {108, 11, kRed}, {11, 108, kRed}, {108, 108, kRed}}},
      {"no round corners",
       [](IGraphics& g)
       { g.PaintRoundRectCorners(kRed, IRECT(10, 10, 110, 110), 0, 0, 0, 0, nullptr); },
       {{10, 10, kRed}, {109, 109, kRed}, {110, 110, kClear}}},
      {"pie of the upper right quarter",
       [](IGraphics& g) { g.PaintArc(kRed, 100, 100, 50, 0, 90, nullptr); },
       {{120, 80, kRed}, {80, 80, kClear}, {120, 120, kClear}, {80, 120, kClear}}},
      {"arc clockwise from 12 o'clock",
       [](IGraphics& g) { g.StrokeArc(kRed, 100, 100, 50, 0, 90, nullptr, 8); },
       {{135, 64, kRed}, {135, 135, kClear}, {64, 135, kClear}, {64, 64, kClear}}},
      {"arc with a negative sweep runs clockwise through 270 degrees",
       [](IGraphics& g) { g.StrokeArc(kRed, 100, 100, 50, 0, -90, nullptr, 8); },
       {{135, 64, kRed}, {135, 135, kRed}, {64, 135, kRed}, {64, 64, kClear}}},
      {"circle",
       [](IGraphics& g) { g.PaintCircle(kRed, 100, 100, 40, nullptr); },
       {{100, 100, kRed}, {100, 62, kRed}, {100, 58, kClear}, {130, 130, kClear}}},
      {"stroked circle",
       [](IGraphics& g) { g.StrokeCircle(kRed, 100, 100, 40, nullptr, 6); },
       {{100, 60, kRed}, {139, 100, kRed}, {100, 100, kClear}, {100, 52, kClear}}},
      {"ellipse",
       [](IGraphics& g) { g.PaintEllipse(kRed, IRECT(20, 80, 180, 120), nullptr); },
       {{25, 100, kRed}, {100, 85, kRed}, {100, 78, kClear}, {22, 84, kClear}}},
      {"ellipse turned clockwise",
       [](IGraphics& g) { g.PaintEllipseRotated(kRed, 100, 100, 80, 10, 90, nullptr); },
       {{100, 30, kRed}, {100, 170, kRed}, {30, 100, kClear}}},
      {"triangle",
       [](IGraphics& g) { g.PaintTriangle(kRed, 10, 10, 110, 10, 10, 110, nullptr); },
       {{20, 20, kRed}, {90, 90, kClear}}},
      {"polygon",
       [](IGraphics& g)
       {
         // The corners go clockwise round a rectangle from (10, 10) to (110, 60), so y = 70 is
         // already outside.
         const float x[] = {10, 110, 110, 10}, y[] = {10, 10, 60, 60};
         g.PaintPolygon(kRed, x, y, 4, nullptr);
       },
       {{50, 30, kRed}, {50, 70, kClear}}},
      {"grid without edge lines",
       [](IGraphics& g) { g.StrokeGrid(kRed, IRECT(0, 0, 100, 100), 25, 25, nullptr, 2); },
       {{25, 10, kRed},
        {75, 90, kRed},
        {10, 50, kRed},
        {12, 12, kClear},
        {0, 10, kClear},
        {99, 10, kClear}}},
      {"grid with an x step of 1 has only horizontal lines",
       [](IGraphics& g) { g.StrokeGrid(kRed, IRECT(0, 0, 100, 100), 1, 25, nullptr, 2); },
       {{10, 25, kRed}, {50, 12, kClear}}},
      {"data plot from the left edge",
       [](IGraphics& g)
       {
         // Equal values of 0.5 give a level line at half the height, y = 50. The samples at x = 2
         // and x = 97 show that three points are spread over the full width when no x values are
         // given.
         const float y[] = {0.5f, 0.5f, 0.5f};
         g.StrokeDataPlot(kRed, IRECT(0, 0, 100, 100), y, 3, nullptr, nullptr, 2);
       },
       {{2, 50, kRed}, {97, 50, kRed}, {50, 45, kClear}}},
      {"rotation turns clockwise on screen",
       [](IGraphics& g)
       {
         // The translation is given first, so the rotation turns about (100, 100). The bar
         // reaching 50 units to the right then points down, covering x 95 to 105 and y 100 to 150.
         g.ApplyTranslation(100, 100);
         g.ApplyRotation(90);
         g.PaintRect(kRed, IRECT(0, -5, 50, 5), nullptr);
       },
       {{100, 130, kRed}, {130, 100, kClear}, {70, 100, kClear}}},
      {"vertical line in a rectangle is truncated to whole units",
       [](IGraphics& g)
       { g.StrokeVerticalLineInRect(kRed, IRECT(0, 0, 15, 10), 0.5f, nullptr, 2); },
       {{6, 5, kRed}, {7, 5, kRed}, {5, 5, kClear}, {8, 5, kClear}}},
      {"radial segment at 90 degrees points right",
       [](IGraphics& g) { g.StrokeRadialSegment(kRed, 100, 100, 90, 10, 50, nullptr, 4); },
       {{140, 100, kRed}, {60, 100, kClear}, {100, 60, kClear}}},
      {"dotted line",
       [](IGraphics& g) { g.StrokeDottedLine(kRed, 0, 100, 200, 100, nullptr, 4, 10); },
       {{5, 100, kRed}, {15, 100, kClear}, {25, 100, kRed}}},
      {"polygon of no points draws nothing",
       [](IGraphics& g)
       {
         // The three calls cover a zero count with valid arrays, null arrays with a positive
         // count, and a null array with a zero count. None may read a point or leave a mark.
         const float x[] = {10}, y[] = {10};
         g.PaintPolygon(kRed, x, y, 0, nullptr);
         g.StrokePolygon(kRed, nullptr, nullptr, 3, nullptr, 2);
         g.StrokeDataPlot(kRed, IRECT(0, 0, 100, 100), nullptr, 0, nullptr, nullptr, 2);
       },
       {{10, 10, kClear}, {50, 50, kClear}}},
  };
  for (const IPrimitiveCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Some cases leave a translation and rotation in place, while later ones sample untransformed
    // positions, so Clear has to give each case a fresh start as well as an empty canvas.
    g.Clear();
    c.draw(g);
    for (const ISample& s : c.samples)
      EXPECT_TRUE(Near(g.At(s.x, s.y), s.expected)) << "at " << s.x << ", " << s.y;
  }
}

// The weight scales the colour's alpha of 255 and the fraction is dropped: 0.25 gives 63.75 and so
// 63, and 0.5 gives 127.5 and so 127. Rounding to nearest would give 64 and 128.
TEST_F(PrimitivePixels, AlphaUnderABlendWeightIsTruncated)
{
  const struct
  {
    float weight;
    int alpha;
  } cases[] = {{0.5f, 127}, {0.95f, 242}, {0.25f, 63}, {1.f, 255}, {0.f, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.weight);
    const IBlendSpec blend(kSourceOver, c.weight);
    g.Clear();
    g.PaintRect(kWhite, IRECT(0, 0, 20, 20), &blend);
    // Compared exactly, because a tolerance of even one step would accept the rounded value too.
    EXPECT_EQ(g.At(10, 10).A, c.alpha);
  }
}

TEST_F(PrimitivePixels, ZeroWidthStrokeIsOneDevicePixel)
{
  for (float backing : {1.f, 2.f})
  {
    SCOPED_TRACE(backing);
    SkiaTestDelegate d;
    SkiaTestGraphics h(d, 100, 100);
    // Drawing takes units while At takes device pixels. At a backing scale of 2 the line lies at y
    // = 25.25 units, which is 50.5 pixels. A stroke one unit wide would be two pixels there and
    // spill into rows 49 and 51.
    h.Ready(backing);
    // Centred on a device pixel's middle row: exactly that row.
    const float y = 50.5f / backing;
    h.StrokeLine(kRed, 0, y, 100, y, nullptr, 0.f);
    EXPECT_TRUE(Near(h.At(20, 50), kRed));
    EXPECT_TRUE(Near(h.At(20, 49), kClear));
    EXPECT_TRUE(Near(h.At(20, 51), kClear));
  }
}

TEST_F(PrimitivePixels, DashListsRepeatOddCountsAndRefuseBadLengths)
{
  // Three lengths cannot alternate evenly between dash and gap, so the list is run through twice,
  // and the second pass swaps their roles. The full period is therefore 14 units, not 7.
  IStrokeStyle style;
  style.mDash.mLengths[0] = 4;
  style.mDash.mLengths[1] = 2;
  style.mDash.mLengths[2] = 1;
  style.mDash.mCount = 3;
  // On 0-4, off 4-6, on 6-7, off 7-11, on 11-13, off 13-14, then again from 14.
  g.PathStartAt(0, 10.5f);
  // A width of 3 around y = 10.5 covers rows 9 to 11 completely, so the sampled row 10 is free of
  // soft edges.
  g.PathAddLine(200, 10.5f);
  g.StrokeCurrentPath(IFillPattern(kRed), 3, style, nullptr);
  const struct
  {
    // Pixel x spans x to x + 1, so each sample lies wholly in one dash or gap. Pixels 6 and 13
    // fill the two one-unit pieces exactly, and 15 falls in the second period.
    int x;
    bool on;
  } expected[] = {{2, true},  {5, false},  {6, true}, {9, false},
                  {12, true}, {13, false}, {15, true}};
  for (const auto& e : expected)
    EXPECT_TRUE(Near(g.At(e.x, 10), e.on ? kRed : kClear)) << e.x;

  // A negative length, a NaN or an all-zero list draws the line solid.
  for (float bad : {-1.f, NAN, 0.f})
  {
    IStrokeStyle broken;
    broken.mDash.mLengths[0] = bad;
    // For -1 and NaN the second length is a valid 3, so the bad first length alone must cause the
    // refusal. Only the zero case makes both lengths zero.
    broken.mDash.mLengths[1] = bad == 0.f ? 0.f : 3.f;
    broken.mDash.mCount = 2;
    g.PathStartAt(0, 30.5f);
    g.PathAddLine(200, 30.5f);
    g.StrokeCurrentPath(IFillPattern(kBlue), 3, broken, nullptr);
    // Row 30 is clear of the red dashes at row 10, so no clearing is needed between the two
    // halves. Repeated solid lines do hide each other, though: all three passes draw the same blue
    // line.
    for (int x : {2, 5, 9, 13})
      EXPECT_TRUE(Near(g.At(x, 30), kBlue)) << bad << " at " << x;
  }
}

// ---- Blend modes ----------------------------------------------------------------------------

struct IPremul
{
  // Channels run from 0 to 1 with the colours already multiplied by alpha, so no colour exceeds a.
  // The blend formulas below hold only in this form.
  double a, r, g, b;
};

// For example, alpha 192 with full blue becomes a = 0.753 and b = 0.753, with red and green at 0.
IPremul Premultiplied(const IColor& c)
{
  const double a = c.A / 255.0;
  return {a, c.R / 255.0 * a, c.G / 255.0 * a, c.B / 255.0 * a};
}

// The bounded operator on premultiplied colours; outside the shape nothing changes.
IPremul Blend(int mode, const IPremul& s, const IPremul& d)
{
  // Each operator is a weighted sum of source and destination. Because the colours are
  // premultiplied, the same pair of factors serves alpha and colour alike, and an operator is
  // fully described by fs and fd.
  const auto mix = [&](double fs, double fd)
  {
    return IPremul{s.a * fs + d.a * fd, s.r * fs + d.r * fd, s.g * fs + d.g * fd,
                   s.b * fs + d.b * fd};
  };
  switch (mode)
  {
    case kSourceOver:
      // With the test's colours, alpha is 0.502 + 0.753 * (1 - 0.502) = 0.877. After division by
      // alpha this is about alpha 224, red 146 and blue 109.
      return mix(1, 1 - s.a);
    case kSourceIn:
      return mix(d.a, 0);
    case kSourceOut:
      return mix(1 - d.a, 0);
    case kSourceAtop:
      return mix(d.a, 1 - s.a);
    case kDestinationOver:
      return mix(1 - d.a, 1);
    case kDestinationIn:
      return mix(0, s.a);
    case kDestinationOut:
      return mix(0, 1 - s.a);
    case kDestinationAtop:
      return mix(1 - d.a, s.a);
    case kPlus:
    {
      // The plain sum can pass 1, as with alpha 0.502 + 0.753 = 1.255, so each channel is clamped
      // separately.
      const IPremul p = mix(1, 1);
      return {std::min(1.0, p.a), std::min(1.0, p.r), std::min(1.0, p.g), std::min(1.0, p.b)};
    }
    case kXor:
      return mix(1 - d.a, 1 - s.a);
    // The test loops over eleven mode values and only ten are named above, so at least one value
    // lands here and expects the covered pixels to become empty.
    default:
      return {0, 0, 0, 0};
  }
}

// Returns to the straight-alpha form that the samples are compared in.
IColor Unpremultiplied(const IPremul& p)
{
  // Colour has no meaning at zero alpha, and the division below would fail, so this is plain
  // kClear.
  if (p.a <= 0.0)
    return kClear;
  const auto c = [&](double v) { return static_cast<int>(std::lround(v / p.a * 255.0)); };
  return IColor(static_cast<int>(std::lround(p.a * 255.0)), c(p.r), c(p.g), c(p.b));
}

TEST_F(PrimitivePixels, BlendModesChangeOnlyCoveredPixels)
{
  // Both colours are translucent so that the operators give different results. With opaque ones,
  // source-over, source-in and source-atop would all yield just the source where the two overlap.
  const IColor dst(192, 0, 0, 255);
  const IColor src(128, 255, 0, 0);
  // dst covers the left half; the source shape the top half from x = 50 to 150.
  const struct
  {
    // The zones cover every combination of source and destination. The two with destination only
    // matter most for source-in and similar modes, which would wipe them if the operator reached
    // beyond the shape.
    int x, y;
    bool inShape;
    bool inDst;
  } zones[] = {{75, 50, true, true},
               {125, 50, true, false},
               {25, 50, false, true},
               {75, 150, false, true},
               {125, 150, false, false}};
  // Fills, strokes and shadows are separate drawing calls, and each must apply the blend mode in
  // the same bounded way.
  enum
  {
    kFill,
    kStroke,
    kShadow
  };
  for (int mode = 0; mode <= 10; ++mode)
    for (int kind : {kFill, kStroke, kShadow})
    {
      static const char* const kKindNames[] = {"fill", "stroke", "shadow"};
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " " << kKindNames[kind]);
      g.Clear();
      g.PaintRect(dst, IRECT(0, 0, 100, 200), nullptr);
      // A weight of 1 leaves the source alpha at 128, so only the mode affects the result.
      const IBlendSpec blend(static_cast<EBlendMode>(mode), 1.f);
      if (kind == kStroke)
        g.StrokeLine(src, 50, 50, 150, 50, &blend, 100);  // a 100-wide stroke: the same square
      else if (kind == kShadow)
        g.DrawQuickShadow(IRECT(50, 0, 150, 100), IRECT(), 0.f, 0.f, 0.f, &blend);  // unblurred
      else
        g.PaintRect(src, IRECT(50, 0, 150, 100), &blend);
      // The shadow call takes no colour, so the model uses the half-black it draws with.
      const IColor& drawn = kind == kShadow ? kColorHalfBlack : src;
      for (const auto& z : zones)
      {
        const IPremul d = z.inDst ? Premultiplied(dst) : IPremul{0, 0, 0, 0};
        // Outside the shape the expected value is the untouched destination, which is what makes
        // the operators bounded.
        const IPremul expected = z.inShape ? Blend(mode, Premultiplied(drawn), d) : d;
        // The tolerance of 3 allows for 8-bit storage. At alpha 96, the overlap result of
        // source-in, one step of error in a premultiplied channel grows to 255 / 96, about 2.7
        // steps, when divided back.
        EXPECT_TRUE(Near(g.At(z.x, z.y), Unpremultiplied(expected), 3))
            << "at " << z.x << ", " << z.y;
      }
    }
}

// ---- Gradients ------------------------------------------------------------------------------

IFillPattern TwoStops(EPatternType type, EPatternExtend extend, const IAffineTransform& t,
                      float lastOffset = 1.f)
{
  // Red runs from offset 0 to blue at lastOffset. The transform maps drawing coordinates into
  // pattern space, not the other way round: a y scale of 1 / 200 takes y = 200 to offset 1.
  IFillPattern p(type, extend);
  p.AddStop(kRed, 0.f);
  p.AddStop(kBlue, lastOffset);
  p.mTransform = t;
  return p;
}

TEST_F(PrimitivePixels, GradientsFollowTheirPatternSpace)
{
  // Pixel row 99 has its centre at 99.5, which is 0.4975 of 200, so red is about 128 and blue
  // about 127.
  const IColor mid(255, 128, 0, 127);
  // In the combined transforms the argument of Multiplied acts first: y = 99.5 becomes 49.5 after
  // the translation and 0.495 after the scaling. A sweep's offset is the fraction of a full turn,
  // so straight down is 0.25. With the last stop at 0.5 that is the midpoint colour, and angles
  // past the half turn stay empty even with padding.
  const struct
  {
    const char* name;
    IFillPattern pattern;
    std::vector<ISample> samples;
  } cases[] = {
      {"linear runs from (0, 0) to (0, 1) in pattern space: vertically",
       TwoStops(kPatternLinear, kExtendPad, IAffineTransform::Scaling(1, 1.0 / 200)),
       {{100, 0, IColor(255, 254, 0, 1)},
        {10, 99, mid},
        {190, 99, mid},
        {100, 199, IColor(255, 1, 0, 254)}}},
      {"linear without extension leaves the outside empty",
       TwoStops(kPatternLinear, kExtendNone,
                IAffineTransform::Scaling(1, 1.0 / 100)
                    .Multiplied(IAffineTransform::Translation(0, -50))),
       {{100, 20, kClear}, {100, 180, kClear}, {100, 99, mid}}},
      {"linear padded keeps the end colours",
       TwoStops(kPatternLinear, kExtendPad,
                IAffineTransform::Scaling(1, 1.0 / 100)
                    .Multiplied(IAffineTransform::Translation(0, -50))),
       {{100, 20, kRed}, {100, 180, kBlue}}},
      {"radial from its centre",
       TwoStops(kPatternRadial, kExtendPad,
                IAffineTransform::Scaling(0.01, 0.01)
                    .Multiplied(IAffineTransform::Translation(-100, -100))),
       {{100, 100, IColor(255, 254, 0, 1)}, {150, 100, IColor(255, 126, 0, 129)}, {0, 0, kBlue}}},
      {"sweep clockwise from 3 o'clock",
       TwoStops(kPatternSweep, kExtendPad, IAffineTransform::Translation(-100, -100)),
       {{150, 100, IColor(255, 254, 0, 1)},
        {100, 150, IColor(255, 191, 0, 64)},
        {50, 100, IColor(255, 128, 0, 127)}}},
      {"sweep whose last stop is 0.5 covers 180 degrees",
       TwoStops(kPatternSweep, kExtendPad, IAffineTransform::Translation(-100, -100), 0.5f),
       {{100, 150, IColor(255, 128, 0, 127)}, {100, 50, kClear}}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    g.Clear();
    // The path covers every sampled point, so an empty sample can come only from the pattern.
    g.PathRect(IRECT(0, 0, 200, 200));
    g.FillCurrentPath(c.pattern, IFillStyle(), nullptr);
    for (const ISample& s : c.samples)
      EXPECT_TRUE(Near(g.At(s.x, s.y), s.expected, 3)) << "at " << s.x << ", " << s.y;
  }
}

// ---- Paths and transforms ---------------------------------------------------------------------

TEST_F(PrimitivePixels, PathKeepsTheTransformItWasBuiltUnder)
{
  g.ApplyTranslation(10, 0);
  g.PathRect(IRECT(0, 0, 20, 20));
  // Points are transformed as they are added, so the rectangle stays at x 10 to 30 after the
  // reset. Were the transform applied at fill time, it would cover 0 to 20 and both samples would
  // flip.
  g.ResetTransform(false);
  g.FillCurrentPath(IFillPattern(kRed), IFillStyle(), nullptr);
  EXPECT_TRUE(Near(g.At(25, 10), kRed));
  EXPECT_TRUE(Near(g.At(5, 10), kClear));
}

TEST_F(PrimitivePixels, FullCircleArcIsASeparateContour)
{
  // A line joining the circle would close a triangle-like area to the left.
  g.PathStartAt(10, 100);
  // From 10 to 370 degrees is exactly one full turn. The circle's left edge is at x = 60, so the
  // sample at x = 55 lies outside it on the side of the starting point.
  g.PathAddArc(100, 100, 40, 10, 370);
  g.FillCurrentPath(IFillPattern(kRed), IFillStyle(), nullptr);
  EXPECT_TRUE(Near(g.At(100, 100), kRed));
  EXPECT_TRUE(Near(g.At(55, 101), kClear));
}

TEST_F(PrimitivePixels, DegenerateEllipseLeavesTheTransformStackAlone)
{
  // One radius is zero, so there is no shape to scale to, yet the call must still leave every
  // saved transform balanced.
  g.StrokeEllipseRotated(kRed, 100, 100, 0, 20, 30, nullptr, 2);
  // A save without its restore would leave a depth of 1 and carry the ellipse's transform into
  // whatever is drawn next.
  EXPECT_EQ(g.TransformStackDepth(), 0);
  EXPECT_TRUE(Near(g.At(100, 100), kClear));
}

TEST_F(PrimitivePixels, BadGeometryDrawsNothingAndKeepsTheContextUsable)
{
  const IBitmapHandle empty;
  // Each entry passes a NaN or infinite value, an empty handle, a transform that cannot be
  // inverted, or malformed text. All coloured entries use blue, which the final red check cannot
  // mistake for its own drawing.
  const std::function<void()> bad[] = {
      [&] { g.PaintRect(kBlue, IRECT(NAN, 0, 10, 10), nullptr); },
      [&] { g.PaintCircle(kBlue, 50, 50, INFINITY, nullptr); },
      [&] { g.StrokeLine(kBlue, 0, 0, 100, 100, nullptr, NAN); },
      [&] { g.DrawBitmapFitted(empty, IRECT(0, 0, 50, 50), nullptr); },
      [&] { g.DrawBitmapRotated(empty, 50, 50, 30, nullptr); },
      [&] { g.DrawBitmapFrame(empty, IRECT(0, 0, 50, 50), 2, nullptr); },
      [&] { g.BlitBitmap(empty, IRECT(0, 0, 50, 50), 0, 0, nullptr); },
      [&] { g.DrawSVGFitted(ISVGHandle(), IRECT(0, 0, 50, 50), nullptr); },
      [&]
      {
        g.DrawBitmapFontText(empty, IRECT(0, 0, 50, 50), IText(), nullptr, "AB", false, false, 0, 0,
                             0);
      },
      [&]
      {
        // A scale of 0 collapses the plane and has no inverse. Saving and restoring around it
        // keeps the later entries in the normal coordinate system.
        g.SaveTransformState();
        g.ApplyScaling(0.f);
        g.PaintRect(kBlue, IRECT(0, 0, 10, 10), nullptr);
        g.RestoreTransformState();
      },
      [&]
      {
        g.SaveTransformState();
        g.ApplyMatrix(IAffineTransform(NAN, 0, 0, 1, 0, 0));
        g.PaintRect(kBlue, IRECT(0, 0, 10, 10), nullptr);
        g.RestoreTransformState();
      },
      [&]
      {
        // This clip is not undone here, so the red rectangle at the end also shows that it does
        // not block later drawing.
        g.ClipDrawingToRect(IRECT(0, 0, NAN, 10));
        g.Region();
      },
      [&] { g.DrawTextInRect(IText(), "\xff\xfe bad", IRECT(0, 0, 100, 20), nullptr); },
      [&] { g.FillRectPerPixel(IRECT(0, 0, NAN, 5), [](float, float) { return 0xffffffffu; }); },
      [&] { g.DrawQuickShadow(IRECT(0, 0, NAN, 5), IRECT(), 2, 2, 4, nullptr); },
  };
  for (size_t i = 0; i < std::size(bad); ++i)
  {
    SCOPED_TRACE(i);
    bad[i]();
    // Checked after every entry, so the traced index, counted from 0, names the call that broke
    // the canvas.
    EXPECT_TRUE(g.CanvasStatusOk());
    EXPECT_TRUE(Near(g.At(5, 5), kClear));
  }
  // The checks in the loop all expect an empty pixel and would also pass on a canvas that had
  // stopped drawing. This ordinary rectangle rules that out.
  g.PaintRect(kRed, IRECT(0, 0, 10, 10), nullptr);
  EXPECT_TRUE(Near(g.At(5, 5), kRed));
}

// ---- SVG paints ------------------------------------------------------------------------------

IFillPattern Gradient(EPatternType type, EPatternExtend extend, std::vector<IGradientStop> stops,
                      const IAffineTransform& t)
{
  // Stops are added in the order given, and an empty list leaves the pattern without stops, which
  // the case with absent stops expects.
  IFillPattern p(type, extend);
  for (const IGradientStop& stop : stops)
    p.AddStop(stop.mColor, stop.mOffset);
  p.mTransform = t;
  return p;
}

TEST(SvgPaints, BecomePatternsWithTheirColoursStopsAndTransform)
{
  // Red in the lowest byte; a stop's own alpha byte (0x80 here) is not used.
  const ISVGGradientStop two[] = {{0x80332211u, 0.f}, {0x000000ffu, 0.75f}};
  ISVGGradientStop many[20];
  // The index goes into the lowest byte, so stop i has red i and any skipped or reordered stop
  // shows up.
  for (int i = 0; i < 20; ++i)
    many[i] = {uint32_t(i), i / 20.f};
  // The stops past the sixteenth are dropped without rescaling the rest, so the last offset kept
  // is 15 / 20 = 0.75, not 1.
  std::vector<IGradientStop> firstSixteen;
  for (int i = 0; i < 16; ++i)
    firstSixteen.push_back({IColor(255, i, 0, 0), i / 20.f});
  const IColor s1(255, 0x11, 0x22, 0x33), s2(255, 255, 0, 0);
  // These values are exact in both float and double, so the transform can be compared for equality
  // after the conversion.
  const IAffineTransform t(2, 0.5, -0.5, 3, 10, 20);
  // The paint holds the caller's stops pointer, so both arrays are declared before it and last for
  // the whole test.
  const auto paint = [&](ESVGPaintType type, int spread, const ISVGGradientStop* stops, int n)
  {
    ISVGPaint p;
    p.mType = type;
    // The top byte is 0, yet the expected alpha is 128 at half opacity: alpha comes from the
    // opacity argument alone.
    p.mColor = 0x00332211u;
    const float xform[6] = {2, 0.5f, -0.5f, 3, 10, 20};  // a b c d e f
    std::copy(std::begin(xform), std::end(xform), p.mXform);
    p.mSpread = spread;
    p.mStops = stops;
    p.mNStops = n;
    return p;
  };
  // Opacity is clamped to 0 to 1 and then rounded, not truncated like a blend weight: 0.5 gives
  // 127.5 and so 128, and 0.25 gives 63.75 and so 64.
  const struct
  {
    const char* name;
    ISVGPaint paint;
    float opacity;
    IFillPattern expected;
  } cases[] = {
      {"colour at half opacity", paint(kSVGPaintColor, 0, nullptr, 0), 0.5f,
       IFillPattern(IColor(128, 0x11, 0x22, 0x33))},
      {"colour, opacity above 1 clamps", paint(kSVGPaintColor, 0, nullptr, 0), 3.f,
       IFillPattern(IColor(255, 0x11, 0x22, 0x33))},
      {"colour, negative opacity clamps", paint(kSVGPaintColor, 0, nullptr, 0), -1.f,
       IFillPattern(IColor(0, 0x11, 0x22, 0x33))},
      {"no paint: black at the opacity", paint(kSVGPaintNone, 0, nullptr, 0), 0.25f,
       IFillPattern(IColor(64, 0, 0, 0))},
      {"linear, pad, opacity not applied to stops", paint(kSVGPaintLinear, kSVGSpreadPad, two, 2),
       0.5f, Gradient(kPatternLinear, kExtendPad, {{s1, 0.f}, {s2, 0.75f}}, t)},
      {"linear, reflect", paint(kSVGPaintLinear, kSVGSpreadReflect, two, 2), 1.f,
       Gradient(kPatternLinear, kExtendReflect, {{s1, 0.f}, {s2, 0.75f}}, t)},
      {"radial, repeat", paint(kSVGPaintRadial, kSVGSpreadRepeat, two, 2), 1.f,
       Gradient(kPatternRadial, kExtendRepeat, {{s1, 0.f}, {s2, 0.75f}}, t)},
      {"radial, unknown spread pads", paint(kSVGPaintRadial, 7, two, 2), 1.f,
       Gradient(kPatternRadial, kExtendPad, {{s1, 0.f}, {s2, 0.75f}}, t)},
      {"at most sixteen stops", paint(kSVGPaintLinear, kSVGSpreadPad, many, 20), 1.f,
       Gradient(kPatternLinear, kExtendPad, firstSixteen, t)},
      {"stops counted but absent", paint(kSVGPaintLinear, kSVGSpreadPad, nullptr, 3), 1.f,
       Gradient(kPatternLinear, kExtendPad, {}, t)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const IFillPattern got = IGraphics::PatternFromSVGPaint(c.paint, c.opacity);
    EXPECT_EQ(got.mType, c.expected.mType);
    EXPECT_EQ(got.mExtend, c.expected.mExtend);
    // This must stop the test on a mismatch, since the loop below uses one count to index both
    // stop lists.
    ASSERT_EQ(got.mNStops, c.expected.mNStops);
    for (int i = 0; i < got.mNStops; ++i)
    {
      EXPECT_EQ(got.mStops[i].mColor, c.expected.mStops[i].mColor) << "stop " << i;
      EXPECT_EQ(got.mStops[i].mOffset, c.expected.mStops[i].mOffset) << "stop " << i;
    }
    EXPECT_EQ(got.mTransform, c.expected.mTransform);  // identity for solid patterns
  }
}

// ---- Per-pixel fills and the quick shadow ---------------------------------------------------------

TEST_F(PrimitivePixels, PerPixelFillHonoursTransformAndClipWithoutSoftEdges)
{
  // The clip is set before the translation, so it ends at x = 150 on the canvas. The rectangle
  // lands on 100 to 180 and loses its last 30 columns.
  g.ClipDrawingToRect(IRECT(0, 0, 150, 200));
  g.ApplyTranslation(100, 20);
  // Left half of the rectangle red, right half half-transparent blue (premultiplied).
  g.FillRectPerPixel(IRECT(0, 0, 80, 40),
                     [](float x, float) { return x < 40.f ? 0xffff0000u : 0x80000080u; });
  EXPECT_TRUE(Near(g.At(100, 20), kRed));  // the first pixel is whole
  // This is the last red pixel in both directions. A soft edge at the bottom or at the colour
  // change would show here.
  EXPECT_TRUE(Near(g.At(139, 59), kRed));
  EXPECT_TRUE(Near(g.At(145, 30), IColor(128, 0, 0, 255)));
  EXPECT_TRUE(Near(g.At(155, 30), kClear));  // clipped
  EXPECT_TRUE(Near(g.At(99, 30), kClear));
  EXPECT_TRUE(Near(g.At(120, 60), kClear));
}

TEST_F(PrimitivePixels, QuickShadowMatchesAReferenceBlur)
{
  const double sigma = 4.0;  // blur 8 at scale 1
  g.DrawQuickShadow(IRECT(50, 50, 150, 150), IRECT(), 0.f, 0.f, 8.f, nullptr);
  const auto reference = [&](double x, double y)
  {
    // A blurred box is the product of two one-dimensional integrals, each giving the share of the
    // Gaussian around v that falls between 50 and 150.
    const auto axis = [&](double v)
    {
      return 0.5 * (std::erf((150 - v) / (sigma * std::sqrt(2.0))) -
                    std::erf((50 - v) / (sigma * std::sqrt(2.0))));
    };
    const bool inside = x > 50 && x < 150 && y > 50 && y < 150;
    const double b = axis(x) * axis(y);
    return inside ? 1.0 : b;  // solid style: the shape, and the blur around it
  };
  // The samples run outwards from the right edge to 12.5 units, just over three sigmas, where the
  // shadow has faded to nothing.
  for (int k = 0; k <= 12; ++k)
  {
    const int x = 150 + k;
    // The half-black shadow has alpha 128, and 0.5 moves the sample to the pixel's centre. At x =
    // 150.5 the share is about 0.45, so the expected alpha is 58.
    const int expected = static_cast<int>(std::lround(128.0 * reference(x + 0.5, 100.5)));
    EXPECT_NEAR(g.At(x, 100).A, expected, 3) << "at x " << x;
  }
  EXPECT_NEAR(g.At(100, 100).A, 128, 1);
  EXPECT_EQ(g.At(100, 100).R, 0);
}

// A roundness beyond half a side shrinks to fit: the shadow is the same convex shape as with the
// largest corners that fit (a disc for a square, a stadium otherwise), with no pinch or hole.
TEST_F(PrimitivePixels, QuickShadowCornersShrinkToFit)
{
  // The fitting roundness is half the shorter side: 50 for the square of 100, and 40 for the
  // rectangle of 160 by 80.
  const struct
  {
    IRECT r;
    float fitting, tooLarge;
  } cases[] = {{IRECT(50, 50, 150, 150), 50.f, 80.f},
               {IRECT(50, 50, 150, 150), 50.f, 1000.f},
               {IRECT(20, 60, 180, 140), 40.f, 70.f}};
  // Reads back the whole canvas row by row, so two shadows can be compared pixel for pixel, soft
  // edges included.
  const auto shadow = [&](const IRECT& r, float roundness)
  {
    g.Clear();
    g.DrawQuickShadow(r, IRECT(), 0.f, roundness, 0.f, nullptr);  // unblurred
    std::vector<int> alpha;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        alpha.push_back(g.At(x, y).A);
    return alpha;
  };
  for (const auto& c : cases)
  {
    const std::vector<int> fitting = shadow(c.r, c.fitting);
    const std::vector<int> tooLarge = shadow(c.r, c.tooLarge);
    // Comparing to a single truth value keeps a failure from printing the 40,000 alphas of each
    // image.
    EXPECT_TRUE(fitting == tooLarge) << "roundness " << c.tooLarge;
    // The index follows the order in which the rows were read, 200 values per row.
    const auto at = [&](int x, int y) { return tooLarge[static_cast<size_t>(y * 200 + x)]; };
    // The centre and the middles of the top and left sides must be filled, which a pinched or
    // hollow outline would miss.
    EXPECT_NEAR(at(static_cast<int>(c.r.MW()), static_cast<int>(c.r.MH())), 128, 1);
    EXPECT_NEAR(at(static_cast<int>(c.r.MW()), static_cast<int>(c.r.T) + 1), 128, 1);
    EXPECT_NEAR(at(static_cast<int>(c.r.L) + 1, static_cast<int>(c.r.MH())), 128, 1);
    // In the square this is pixel (54, 54), whose centre is about 64 from (100, 100) and so well
    // outside the radius of 50. A square corner would fill it.
    EXPECT_EQ(at(static_cast<int>(c.r.L) + 4, static_cast<int>(c.r.T) + 4), 0);  // a round corner
  }
}

}  // namespace
}  // namespace skiatest
