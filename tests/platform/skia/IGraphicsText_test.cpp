// Fonts and text through the real backend: the nine editor fonts register, the laid-out height is
// the style's size, alignment places the rectangle, rotation turns its bounds, unusable fonts are
// refused, and unknown ids fall back to the default font without crashing.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "IFontBytes.h"
#include "SkiaTestGraphics.h"

namespace skiatest
{
namespace
{

const struct
{
  const char* id;
  const char* file;
} kEditorFonts[] = {
    {"Roboto-Regular", "Roboto-Regular.ttf"},
    {"ForkAwesome", "forkawesome-webfont.ttf"},
    {"Unispace", "unispace.italic.ttf"},
    {"Unispace-Regular", "unispace.regular.ttf"},
    {"Orbitron-Bold", "Orbitron-Bold.ttf"},
    {"Audiowide-Regular", "Audiowide-Regular.ttf"},
    {"Pitviper-Italic", "Pitviper-Italic.ttf"},
    {"LinearoStraight", "LinearoStraight.ttf"},
    {"Loce", "Loce.ttf"},
};

IText Style(const char* font, float size, EAlign align = kAlignNear, EVAlign valign = kVAlignTop,
            float angle = 0.f)
{
  return IText(size, kRed, font, align, valign, angle, kWhite, kRed);
}

class TextTest : public SkiaTest
{
protected:
  void RegisterRoboto()
  {
    ASSERT_TRUE(g.RegisterFontFile("Roboto-Regular", FontFile("Roboto-Regular.ttf").c_str()));
  }
};

TEST_F(TextTest, AllNineEditorFontsRegisterAndMeasureTheirSize)
{
  for (const auto& f : kEditorFonts)
  {
    SCOPED_TRACE(f.id);
    EXPECT_TRUE(g.RegisterFontFile(f.id, FontFile(f.file).c_str()));
    for (float size : {14.f, 30.f})
    {
      IRECT r(10, 10, 300, 100);
      EXPECT_GT(g.MeasureTextBounds(Style(f.id, size), "Quillotron 1.0", r), 0.f);
      EXPECT_NEAR(r.H(), size, 1e-3);
      EXPECT_NEAR(r.T, 10.f, 1e-3);
    }
  }
  // A second registration under an id keeps the first typeface and reports success.
  IRECT before(0, 0, 100, 20), after(0, 0, 100, 20);
  const float w = g.MeasureTextBounds(Style("Loce", 20), "abc", before);
  EXPECT_TRUE(g.RegisterFontFile("Loce", FontFile("Roboto-Regular.ttf").c_str()));
  EXPECT_EQ(g.MeasureTextBounds(Style("Loce", 20), "abc", after), w);
  EXPECT_FALSE(g.RegisterFontFile("Missing", "/no/such/font.ttf"));
}

TEST_F(TextTest, AlignmentPlacesTheLaidOutRectangle)
{
  RegisterRoboto();
  const IRECT bounds(0, 0, 100, 20);
  const struct
  {
    EAlign align;
    EVAlign valign;
    float top, bottom;
  } cases[] = {{kAlignNear, kVAlignTop, 0, 14},
               {kAlignCenter, kVAlignMiddle, 3, 17},  // baseline at 10 - descent + 7
               {kAlignFar, kVAlignBottom, 6, 20}};
  for (const auto& c : cases)
  {
    IRECT r = bounds;
    const float w = g.MeasureTextBounds(Style("Roboto-Regular", 14, c.align, c.valign), "A", r);
    EXPECT_NEAR(r.T, c.top, 1e-3);
    EXPECT_NEAR(r.B, c.bottom, 1e-3);
    const float left = c.align == kAlignNear     ? 0.f
                       : c.align == kAlignCenter ? 50.f - w / 2
                                                 : 100.f - w;
    EXPECT_NEAR(r.L, left, 1e-3);
    EXPECT_NEAR(r.W(), w, 1e-3);
  }
}

TEST_F(TextTest, RotatedTextMeasuresItsTurnedBounds)
{
  RegisterRoboto();
  IRECT flat(0, 0, 200, 100), turned(0, 0, 200, 100);
  const float w =
      g.MeasureTextBounds(Style("Roboto-Regular", 20, kAlignNear, kVAlignTop), "Level", flat);
  const float h = g.MeasureTextBounds(Style("Roboto-Regular", 20, kAlignNear, kVAlignTop, 90.f),
                                      "Level", turned);
  EXPECT_NEAR(h, 20.f, 1e-3);
  EXPECT_NEAR(turned.H(), w, 1e-3);
  EXPECT_NEAR(turned.L, 0.f, 1e-3);  // aligned again inside the bounds
  EXPECT_NEAR(turned.T, 0.f, 1e-3);
}

TEST_F(TextTest, DrawnTextStaysInsideItsRectangle)
{
  RegisterRoboto();
  const IText style = Style("Roboto-Regular", 30, kAlignCenter, kVAlignMiddle);
  IRECT r(0, 0, 200, 100);
  g.MeasureTextBounds(style, "Hamburg", r);
  g.DrawTextInRect(style, "Hamburg", IRECT(0, 0, 200, 100), nullptr);
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
    {
      const bool painted = g.At(x, y).A > 0;
      if (r.GetPadded(2).Contains(x + 0.5f, y + 0.5f))
        inside += painted;
      else
        outside += painted;
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

// A dirty region may cut a label anywhere: the pixels inside the clip are the ones the uncut
// label has, at whole and fractional scales and every sub-pixel position of the baseline.
TEST_F(TextTest, TextCrossedByTheClipKeepsThePixelsInsideIt)
{
  ASSERT_TRUE(g.RegisterFontFile("Audiowide-Regular", FontFile("Audiowide-Regular.ttf").c_str()));
  const IText style = Style("Audiowide-Regular", 19, kAlignNear, kVAlignTop);
  int cases = 0, differing = 0;
  for (float scale : {1.f, 1.25f, 1.5f, 2.f})
    for (int step = 0; step < 16; ++step)
    {
      const float dy = step / 16.f;
      const IRECT where(10.f + dy, 40.f + dy, 190.f, 70.f + dy);
      const auto draw = [&](float clipRight)
      {
        g.Ready(scale);
        g.ClipDrawingToRect(IRECT(0, 0, clipRight, 200));
        g.DrawTextInRect(style, "Master Wave", where, nullptr);
        std::vector<IColor> pixels;
        for (int y = 0; y < static_cast<int>(120 * scale); ++y)
          for (int x = 0; x < static_cast<int>(40 * scale); ++x)
            pixels.push_back(g.At(x, y));
        return pixels;
      };
      const std::vector<IColor> whole = draw(200.f), cut = draw(40.f);  // 40 is a device edge
      ++cases;
      differing += !std::equal(whole.begin(), whole.end(), cut.begin(), cut.end(),
                               [](const IColor& a, const IColor& b)
                               { return a.A == b.A && a.R == b.R && a.G == b.G && a.B == b.B; });
    }
  EXPECT_EQ(differing, 0) << "of " << cases;
}

TEST_F(TextTest, UnknownFontFallsBackToTheDefault)
{
  IRECT r(0, 0, 100, 20);
  // Nothing registered yet: nothing is measured or drawn, and nothing breaks.
  EXPECT_EQ(g.MeasureTextBounds(Style("Nowhere", 14), "abc", r), 0.f);
  EXPECT_EQ(IGraphicsSkia::TextFontId("Nowhere"), "");
  EXPECT_EQ(r, IRECT(0, 0, 100, 20));
  g.DrawTextInRect(Style("Nowhere", 14), "abc", r, nullptr);
  EXPECT_TRUE(Near(g.At(5, 10), kClear));

  RegisterRoboto();
  IRECT a(0, 0, 100, 20), b(0, 0, 100, 20);
  const float fallback = g.MeasureTextBounds(Style("Nowhere", 14), "abc", a);
  EXPECT_GT(fallback, 0.f);
  EXPECT_EQ(fallback, g.MeasureTextBounds(Style("Roboto-Regular", 14), "abc", b));
  // An empty or null text measures 0 and leaves the bounds alone.
  IRECT c(1, 2, 3, 4);
  EXPECT_EQ(g.MeasureTextBounds(Style("Roboto-Regular", 14), "", c), 0.f);
  EXPECT_EQ(g.MeasureTextBounds(Style("Roboto-Regular", 14), nullptr, c), 0.f);
  EXPECT_EQ(c, IRECT(1, 2, 3, 4));
}

TEST_F(TextTest, WithoutTheDefaultFontUnknownIdsUseTheFirstAdopted)
{
  // The default font file missing: text in a font that failed to register still shows.
  ASSERT_TRUE(g.RegisterFontFile("Orbitron-Bold", FontFile("Orbitron-Bold.ttf").c_str()));
  ASSERT_TRUE(g.RegisterFontFile("Audiowide-Regular", FontFile("Audiowide-Regular.ttf").c_str()));
  const IText unknown = Style("Pitviper-Italic", 20);
  IRECT a(0, 0, 200, 40), b(0, 0, 200, 40), c(0, 0, 200, 40);
  const float w = g.MeasureTextBounds(unknown, "Quillotron", a);
  EXPECT_GT(w, 0.f);
  EXPECT_EQ(w, g.MeasureTextBounds(Style("Orbitron-Bold", 20), "Quillotron", b));
  EXPECT_NE(w, g.MeasureTextBounds(Style("Audiowide-Regular", 20), "Quillotron", c));
  EXPECT_EQ(IGraphicsSkia::TextFontId("Pitviper-Italic"), "Orbitron-Bold");
  EXPECT_EQ(IGraphicsSkia::TextFontId("Audiowide-Regular"), "Audiowide-Regular");

  g.DrawTextInRect(unknown, "Quillotron", IRECT(0, 0, 200, 40), nullptr);
  int painted = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      painted += g.At(x, y).A > 0;
  EXPECT_GT(painted, 100);

  // Once the default font registers, it is the fallback.
  RegisterRoboto();
  IRECT d(0, 0, 200, 40), e(0, 0, 200, 40);
  EXPECT_EQ(g.MeasureTextBounds(unknown, "Quillotron", d),
            g.MeasureTextBounds(Style("Roboto-Regular", 20), "Quillotron", e));
  EXPECT_EQ(IGraphicsSkia::TextFontId("Pitviper-Italic"), "Roboto-Regular");
}

TEST_F(TextTest, FontWithAnEmptyEmBoxIsRefused)
{
  std::ifstream in(FontFile("Roboto-Regular.ttf"), std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  IFontBytes probe;
  probe.ReadFace(bytes.data(), int(bytes.size()), 0);
  ASSERT_GT(probe.mHheaOffset, 0u);
  // Ascender equal to descender: the em factor would divide by zero.
  for (uint32_t at : {probe.mHheaOffset + 4, probe.mHheaOffset + 6})
    bytes[at] = bytes[at + 1] = 0;
  EXPECT_FALSE(g.RegisterFontData("Flat", bytes.data(), int(bytes.size())));
  const std::vector<uint8_t> noise(600, 0x5a);
  EXPECT_FALSE(g.RegisterFontData("Noise", noise.data(), int(noise.size())));
  IRECT r(0, 0, 100, 20);
  EXPECT_EQ(g.MeasureTextBounds(Style("Flat", 14), "abc", r), 0.f);  // no default registered
}

}  // namespace
}  // namespace skiatest
