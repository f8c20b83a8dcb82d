// Bitmaps and SVG documents through the real backend: resolution variants, rescaling, the shared
// caches and their lifetime, damaged files, frames of strips, and SVG documents fitted into a
// rectangle.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "PngWriter.h"
#include "SkiaTestGraphics.h"

namespace skiatest
{
namespace
{
namespace fs = std::filesystem;

// Fixture for tests that load from disk or from memory. A test writes its images into a folder of
// its own or passes the bytes under a made-up name, fetches them through g, then checks the
// handle, the drawn pixels and, through Cached, what the shared cache kept.
class ResourceTest : public SkiaTest
{
protected:
  ResourceTest()
  {
    // The process id and the test name keep folders apart when tests run in parallel processes.
    // Without them one test's destructor could delete files another still reads.
    mFolder = fs::temp_directory_path() /
              ("skia_resources_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(mFolder);
  }
  ~ResourceTest() override { fs::remove_all(mFolder); }

  std::string Write(const std::string& name, const Bytes& bytes)
  {
    const fs::path path = mFolder / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // file is complete before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }

  static int CachedBitmaps()
  {
    std::lock_guard<std::mutex> lock(sBitmapCache.mMutex);
    return sBitmapCache.Size();
  }
  // Looks up one exact pair of name and scale without loading anything, and gives nullptr when it
  // is absent. The name must be spelled as in the fetch: the full path for a file, the bare name
  // for bytes. The bitmap still belongs to the cache.
  static APIBitmap* Cached(const std::string& name, double scale)
  {
    std::lock_guard<std::mutex> lock(sBitmapCache.mMutex);
    return sBitmapCache.Find(name.c_str(), scale);
  }

  fs::path mFolder;
};

TEST_F(ResourceTest, TargetScalePicksItsVariant)
{
  // Red at 1x and blue at 2x, so a drawn colour tells which file was used.
  const std::string name = Write("knob.png", SolidPng(10, 10, 255, 0, 0));
  Write("knob@2x.png", SolidPng(20, 20, 0, 0, 255));

  const IBitmapHandle one = g.FetchBitmap(name.c_str(), 1, false, 1);
  const IBitmapHandle two = g.FetchBitmap(name.c_str(), 1, false, 2);
  ASSERT_NE(one.mBitmap, nullptr);
  ASSERT_NE(two.mBitmap, nullptr);
  EXPECT_EQ(one.mW, 10);
  EXPECT_EQ(two.mW, 10);  // 1x units
  // The bitmap counts real pixels and the handle counts units: 20 pixels at scale 2 are 10 units.
  EXPECT_EQ(two.mBitmap->GetWidth(), 20);
  EXPECT_EQ(two.mBitmap->GetScale(), 2.f);

  SkiaTestDelegate d;
  SkiaTestGraphics screen2(d, 40, 40);
  // The screen scale must be set before the fetch below, which passes no target and so depends on
  // it.
  screen2.Ready(2.f);
  // Target 0 follows the screen: its scale-2 variant, drawn pixel for pixel.
  const IBitmapHandle fetched = screen2.FetchBitmap(name.c_str());
  // The same pointer from another graphics object shows that the cache is shared, not held per
  // editor.
  EXPECT_EQ(fetched.mBitmap, two.mBitmap);
  screen2.BlitBitmap(fetched, IRECT(0, 0, 10, 10), 0, 0, nullptr);
  EXPECT_TRUE(Near(screen2.At(1, 1), kBlue));
  // Ten units at scale 2 cover device pixels 0 to 19, so 19 is the last blue one and 20 is already
  // outside.
  EXPECT_TRUE(Near(screen2.At(19, 19), kBlue));
  EXPECT_TRUE(Near(screen2.At(20, 20), kClear));
}

TEST_F(ResourceTest, OnlyOneScaleOnDiskIsRescaledOnceAndCachedAtTheTarget)
{
  const std::string name = Write("only1x.png", SolidPng(10, 6, 0, 0, 255));
  const IBitmapHandle h = g.FetchBitmap(name.c_str(), 1, false, 2);
  ASSERT_NE(h.mBitmap, nullptr);
  EXPECT_EQ(h.mBitmap->GetWidth(), 20);
  EXPECT_EQ(h.mBitmap->GetHeight(), 12);
  EXPECT_EQ(h.mW, 10);
  // The entry sits under the requested scale 2, although the only file on disk is the 10 x 6 one.
  EXPECT_EQ(Cached(name, 2.0), h.mBitmap);
  EXPECT_EQ(Cached(name, 1.0), nullptr);  // the scale-1 decode is not kept
  EXPECT_EQ(g.FetchBitmap(name.c_str(), 1, false, 2).mBitmap, h.mBitmap);

  // The rescaled copy keeps its uniform colour.
  g.BlitBitmap(h, IRECT(0, 0, 10, 6), 0, 0, nullptr);
  EXPECT_TRUE(Near(g.At(5, 3), kBlue));
}

TEST_F(ResourceTest, RescalingInsideAFrameKeepsTheDrawingsTransformAndClip)
{
  const std::string name = Write("scaled.png", SolidPng(4, 4, 0, 0, 255));
  // The region and translation are set before the fetch on purpose. The fetch has to rescale in
  // the middle of the frame, and drawing state it failed to restore would show in the rectangles
  // painted afterwards.
  g.PrepareRegion(IRECT(0, 0, 100, 100));
  g.ApplyTranslation(50, 50);
  ASSERT_NE(g.FetchBitmap(name.c_str(), 1, false, 2).mBitmap, nullptr);
  g.PaintRect(kRed, IRECT(0, 0, 10, 10), nullptr);
  // The rectangle 0 to 10 moves by 50 to 50 to 60. A lost translation would paint (5, 5) instead.
  EXPECT_TRUE(Near(g.At(55, 55), kRed));
  EXPECT_TRUE(Near(g.At(5, 5), kClear));
  g.PaintRect(kRed, IRECT(55, 55, 100, 100), nullptr);  // clipped at 100 in editor units
  // The rectangle lands on 105 to 150, wholly beyond the region's edge at 100. Pixel 149 would be
  // painted only if the clip had been lost.
  EXPECT_TRUE(Near(g.At(149, 149), kClear));
}

TEST_F(ResourceTest, BytesAreDecodedOnceAndTheirBufferMayGo)
{
  // Held by pointer so that the buffer can be freed between the fetch and the draw.
  auto bytes = std::make_unique<Bytes>(SolidPng(8, 8, 255, 0, 0, 128));
  const IBitmapHandle h =
      g.FetchBitmap("inline.png", bytes->data(), int(bytes->size()), 1, false, 1);
  bytes.reset();  // the cached bitmap must not read the caller's memory
  ASSERT_NE(h.mBitmap, nullptr);
  // With null data and size 0 there is nothing to decode, so this can succeed only from the cache.
  EXPECT_EQ(g.FetchBitmap("inline.png", nullptr, 0, 1, false, 1).mBitmap, h.mBitmap);
  g.BlitBitmap(h, IRECT(0, 0, 8, 8), 0, 0, nullptr);
  EXPECT_TRUE(Near(g.At(4, 4), IColor(128, 255, 0, 0)));
}

TEST_F(ResourceTest, DamagedOrUnsupportedFilesGiveEmptyHandles)
{
  Bytes png = SolidPng(8, 8, 255, 0, 0);
  const Bytes truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  Bytes corrupt = png;
  corrupt[40] ^= 0xff;  // inside the image data: the checksum no longer matches
  Bytes jpeg;
  {
    std::ifstream in(SourceDir() / "tests/platform/skia/data/blue16x8.jpg", std::ios::binary);
    jpeg.assign(std::istreambuf_iterator<char>(in), {});
  }
  const Bytes cutJpeg(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 3));
  // Starts with the first four bytes of the PNG signature and then departs from it, so a check of
  // those bytes alone would not refuse it.
  const Bytes noise = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7};
  // The last two cases hold a valid PNG and must be refused for their name alone. The others have
  // a supported extension and must be refused for their content.
  const struct
  {
    const char* name;
    Bytes bytes;
  } cases[] = {{"truncated.png", truncated}, {"corrupt.png", corrupt}, {"cut.jpg", cutJpeg},
               {"noise.png", noise},         {"empty.png", {}},        {"image.gif", png},
               {"noextension", png}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const IBitmapHandle h = g.FetchBitmap(c.name, c.bytes.data(), int(c.bytes.size()), 1, false, 1);
    EXPECT_EQ(h.mBitmap, nullptr);
    EXPECT_EQ(h.mW, 0);
    // A failure must leave no entry behind, or a later fetch of good data under the same name
    // could find it.
    EXPECT_EQ(Cached(c.name, 1.0), nullptr);
  }
  EXPECT_EQ(g.FetchBitmap((mFolder / "missing.png").c_str()).mBitmap, nullptr);
  // Extensions longer than 31 characters are judged by their first 31.
  EXPECT_FALSE(g.IsBitmapTypeSupported(std::string(40, 'x').append("png").c_str()));
  // Case is ignored and a known type may stand anywhere in the text. That is why the 40 leading x
  // characters matter above: the first 31 hold no type at all.
  EXPECT_TRUE(g.IsBitmapTypeSupported("PnG"));
  EXPECT_TRUE(g.IsBitmapTypeSupported("xjpegx"));
}

TEST_F(ResourceTest, JpegFilesDecodeOpaque)
{
  for (const char* file : {"blue16x8.jpg", "cmyk8x8.jpg"})
  {
    SCOPED_TRACE(file);
    const IBitmapHandle h =
        g.FetchBitmap((SourceDir() / "tests/platform/skia/data" / file).c_str(), 1, false, 1);
    ASSERT_NE(h.mBitmap, nullptr);
    g.BlitBitmap(h, IRECT(0, 0, 8, 8), 0, 0, nullptr);
    // JPEG is lossy, hence the wider tolerance of 4. The CMYK file has to be converted to reach
    // the same colour.
    EXPECT_TRUE(Near(g.At(4, 4), IColor(255, 0x33, 0x66, 0xcc), 4));
  }
}

TEST_F(ResourceTest, FramesAndSourceOffsetsSelectTheRightPixels)
{
  // Three stacked 10 x 10 frames: red, white, blue.
  Bytes rgba;
  // Red is set in rows 0 to 19, green in 10 to 19 and blue from 10 on, which gives (255, 0, 0),
  // then (255, 255, 255), then (0, 0, 255).
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 10; ++x)
      rgba.insert(rgba.end(), {uint8_t(y < 20 ? 255 : 0), uint8_t(y >= 10 && y < 20 ? 255 : 0),
                               uint8_t(y >= 10 ? 255 : 0), 255});
  const Bytes strip = EncodePng(10, 30, rgba);
  const IBitmapHandle h = g.FetchBitmap("strip.png", strip.data(), int(strip.size()), 3, false, 1);
  ASSERT_NE(h.mBitmap, nullptr);
  // Frames count from 1. Numbers outside 1 to 3 are clamped, so 0 shows the first frame and 7 the
  // last.
  const struct
  {
    int frame;
    IColor colour;
  } cases[] = {{0, kRed}, {1, kRed}, {2, kWhite}, {3, kBlue}, {7, kBlue}};
  for (const auto& c : cases)
  {
    g.DrawBitmapFrame(h, IRECT(0, 0, 10, 10), c.frame, nullptr);
    EXPECT_TRUE(Near(g.At(5, 5), c.colour)) << "frame " << c.frame;
    EXPECT_TRUE(Near(g.At(0, 0), c.colour)) << "frame " << c.frame;  // exact at integer offsets
  }

  // A 2x bitmap with source offset 10 (1x units) shows its pixels from x = 20 on.
  Bytes wide;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x)
      wide.insert(wide.end(), {uint8_t(x < 20 ? 255 : 0), 0, uint8_t(x < 20 ? 0 : 255), 255});
  const Bytes png2x = EncodePng(40, 10, wide);
  const IBitmapHandle h2 = g.FetchBitmap("wide.png", png2x.data(), int(png2x.size()), 1, false, 1);
  ASSERT_NE(h2.mBitmap, nullptr);
  // This decodes at scale 2 without going through the cache, so the test owns the result and
  // deletes it after the last draw.
  APIBitmap* twoX = g.DecodeBitmapData("wide2", png2x.data(), int(png2x.size()), 2);
  IBitmapHandle handle2x;
  handle2x.mBitmap = twoX;
  // The handle is filled by hand in units: 40 x 10 pixels at scale 2 are 20 x 5.
  handle2x.mW = 20;
  handle2x.mH = 5;
  g.BlitBitmap(handle2x, IRECT(100, 100, 110, 105), 10, 0, nullptr);
  // Four units into the target plus the offset of 10 is unit 14, which is pixel 28 and blue. Had
  // the offset been taken without the scale, pixel 14 would show red.
  EXPECT_TRUE(Near(g.At(104, 102), kBlue));
  delete twoX;
}

// A bitmap font of 96 frames of 10 x 10 (frame c - 31 for code c), frame k coloured by its number.
IBitmapHandle FrameColouredFont(IGraphics& g)
{
  Bytes rgba;
  // f counts from 0 while frames count from 1. Code 65 ('A') is frame 34, so f is 33 and its
  // colour is (33, 222, 0).
  for (int f = 0; f < 96; ++f)
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        rgba.insert(rgba.end(), {uint8_t(f), uint8_t(255 - f), 0, 255});
  const Bytes png = EncodePng(10, 960, rgba);
  return g.FetchBitmap("font.png", png.data(), int(png.size()), 96, false, 1);
}

TEST_F(ResourceTest, BitmapFontTextUsesOneFramePerCharacter)
{
  const IBitmapHandle font = FrameColouredFont(g);
  ASSERT_NE(font.mBitmap, nullptr);
  IText centred;
  centred.mAlign = kAlignCenter;
  g.DrawBitmapFontText(font, IRECT(0, 0, 100, 10), centred, nullptr, "AB", false, false, 10, 10, 0);
  // Centred in 100 units: A at 40 (frame 34, the 34th frame's colour 33), B at 50.
  EXPECT_TRUE(Near(g.At(45, 5), IColor(255, 33, 222, 0)));
  EXPECT_TRUE(Near(g.At(55, 5), IColor(255, 34, 221, 0)));
  // Two cells of 10 span 40 to 60, so 35 and 65 lie just outside the text.
  EXPECT_TRUE(Near(g.At(35, 5), kClear));
  EXPECT_TRUE(Near(g.At(65, 5), kClear));
}

TEST_F(ResourceTest, BitmapFontTextWithoutCellsOrUsableBoundsDrawsNothing)
{
  const IBitmapHandle font = FrameColouredFont(g);
  ASSERT_NE(font.mBitmap, nullptr);
  // Each case would spoil the layout arithmetic: a cell size of zero or less, or bounds whose cell
  // or line count does not fit an int. Converting a NaN or out-of-range float to int is undefined
  // in C++, so such values must be turned away before the conversion.
  const struct
  {
    const char* name;
    IRECT bounds;
    bool multiline;
    int charWidth, charHeight;
  } cases[] = {
      {"cell width 0", IRECT(0, 0, 100, 10), false, 0, 10},
      {"cell height 0", IRECT(0, 0, 100, 10), false, 10, 0},
      {"negative cell width", IRECT(0, 0, 100, 10), true, -10, 10},
      {"NaN bounds", IRECT(NAN, 0, 100, 10), false, 10, 10},
      {"NaN bounds, multiline", IRECT(0, 0, NAN, 10), true, 10, 10},
      {"infinite bounds", IRECT(0, 0, INFINITY, 10), false, 10, 10},
      // Cells per line past the int range.
      {"bounds of 1e30", IRECT(0, 0, 1e30f, 10), false, 10, 10},
      // A line far narrower than a cell: the line count would leave the int range.
      {"a line of 1e-30, multiline", IRECT(0, 0, 1e-30f, 10), true, 10, 10},
  };
  IText near;
  near.mAlign = kAlignNear;  // the text would be drawn from x = 0
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    g.DrawBitmapFontText(font, c.bounds, near, nullptr, "AB", false, c.multiline, c.charWidth,
                         c.charHeight, 0);
    // A canvas left in an error state could look clear too, so its status is checked beside the
    // pixels.
    EXPECT_TRUE(g.CanvasStatusOk());
    // The middles of the cells where A and B would stand, and of the one after them.
    for (int x : {5, 15, 25})
      EXPECT_TRUE(Near(g.At(x, 5), kClear)) << "at x " << x;
  }
  // The same font and call with a usable cell and bounds draws.
  g.DrawBitmapFontText(font, IRECT(0, 0, 100, 10), near, nullptr, "AB", false, false, 10, 10, 0);
  EXPECT_TRUE(Near(g.At(5, 5), IColor(255, 33, 222, 0)));
  EXPECT_TRUE(Near(g.At(15, 5), IColor(255, 34, 221, 0)));
}

// Uses no fixture, because the fixture's own g would be a third editor and keep the caches filled.
TEST(ResourceCaches, SharedByTwoEditorsAndEmptiedWithTheLast)
{
  const Bytes png = SolidPng(4, 4, 255, 0, 0);
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)";
  // Declared before the editors, so the delegates are destroyed after them.
  SkiaTestDelegate d1, d2;
  auto first = std::make_unique<SkiaTestGraphics>(d1, 50, 50);
  auto second = std::make_unique<SkiaTestGraphics>(d2, 50, 50);
  const IBitmapHandle a =
      first->FetchBitmap("shared.png", png.data(), int(png.size()), 1, false, 1);
  const IBitmapHandle b = second->FetchBitmap("shared.png", nullptr, 0, 1, false, 1);
  EXPECT_NE(a.mBitmap, nullptr);
  EXPECT_EQ(a.mBitmap, b.mBitmap);
  ISVGHandle doc = first->FetchSVG("shared.svg", svg.data(), int(svg.size()), "px", 72.f);
  EXPECT_EQ(second->FetchSVG("shared.svg", nullptr, 0, "px", 72.f).mDocument, doc.mDocument);

  // The editor that loaded the bitmap goes first; the entry must stay for the other one.
  first.reset();
  {
    // The braces release the mutex before the next reset, which empties the caches. Exactly one
    // entry also means that earlier tests in this process left none behind.
    std::lock_guard<std::mutex> lock(sBitmapCache.mMutex);
    EXPECT_EQ(sBitmapCache.Size(), 1);
  }
  // From here the pointers in a and b dangle, because the cache owned the bitmap. Only doc stays
  // usable.
  second.reset();
  {
    std::lock_guard<std::mutex> lock(sBitmapCache.mMutex);
    EXPECT_EQ(sBitmapCache.Size(), 0);
  }
  {
    std::lock_guard<std::mutex> lock(sSVGCache.mMutex);
    EXPECT_EQ(sSVGCache.Size(), 0);
  }
  // The handle keeps its document alive by reference.
  EXPECT_EQ(doc.W(), 10.f);
}

TEST_F(ResourceTest, DroppingAndStoringTheSameBitmapTwice)
{
  const Bytes png = SolidPng(4, 4, 255, 0, 0);
  const IBitmapHandle h = g.FetchBitmap("drop.png", png.data(), int(png.size()), 1, false, 1);
  ASSERT_NE(h.mBitmap, nullptr);
  IBitmapHandle stranger;
  APIBitmap* loose = g.DecodeBitmapData("x", png.data(), int(png.size()), 1);
  stranger.mBitmap = loose;
  // The loose bitmap has the same pixels as the cached one, so this also shows that dropping does
  // not go by content.
  g.DropBitmapFromCache(stranger);  // not cached: nothing happens
  EXPECT_EQ(Cached("drop.png", 1.0), h.mBitmap);
  // Stored under a second name it is still owned once (deleted once when the cache empties).
  g.StoreBitmapInCache(h, "alias.png");
  EXPECT_EQ(Cached("alias.png", 1.0), h.mBitmap);
  // Removes the entry under the first name only. The bitmap must survive, since alias.png still
  // points to it.
  g.DropBitmapFromCache(h);
  EXPECT_EQ(Cached("drop.png", 1.0), nullptr);
  EXPECT_EQ(Cached("alias.png", 1.0), h.mBitmap);
  delete loose;
}

// ---- SVG --------------------------------------------------------------------------------------

constexpr const char* kTwoSquares =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 100 50">)"
    R"(<rect x="0" y="0" width="50" height="50" fill="#ff0000"/>)"
    R"(<rect x="50" y="0" width="50" height="50" fill="#0000ff"/></svg>)";

TEST_F(ResourceTest, SvgFittedKeepsItsAspectAnchoredTopLeft)
{
  const ISVGHandle svg =
      g.FetchSVG("squares.svg", kTwoSquares, int(std::strlen(kTwoSquares)), "px", 72.f);
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg.W(), 100.f);
  EXPECT_EQ(svg.H(), 50.f);
  // The scale is the smaller of 200 / 100 and 200 / 50, so 2. The picture covers 200 x 100 from
  // the top left, red up to x = 100 and blue after it.
  g.DrawSVGFitted(svg, IRECT(0, 0, 200, 200), nullptr);
  EXPECT_TRUE(Near(g.At(50, 50), kRed));
  EXPECT_TRUE(Near(g.At(150, 50), kBlue));
  EXPECT_TRUE(Near(g.At(100, 150), kClear));  // the lower half stays empty
  EXPECT_TRUE(Near(g.At(50, 150), kClear));
}

TEST_F(ResourceTest, FittedBitmapAndSvgSkipEmptyOrReversedBounds)
{
  const Bytes png = SolidPng(10, 10, 255, 0, 0);
  const IBitmapHandle bitmap = g.FetchBitmap("fit.png", png.data(), int(png.size()), 1, false, 1);
  ASSERT_NE(bitmap.mBitmap, nullptr);
  const ISVGHandle svg =
      g.FetchSVG("fit.svg", kTwoSquares, int(std::strlen(kTwoSquares)), "px", 72.f);
  ASSERT_TRUE(svg);
  const struct
  {
    const char* name;
    IRECT bounds;
  } cases[] = {
      {"zero width", IRECT(20, 20, 20, 80)},
      {"zero height", IRECT(20, 20, 80, 20)},
      {"zero size", IRECT(20, 20, 20, 20)},
      // A negative scale would draw the picture mirrored to the left of the bounds.
      {"reversed left and right", IRECT(80, 20, 20, 80)},
      {"reversed top and bottom", IRECT(20, 80, 80, 20)},
      {"NaN", IRECT(20, 20, NAN, 80)},
  };
  for (const auto& c : cases)
    for (bool isSvg : {false, true})
    {
      SCOPED_TRACE(::testing::Message() << c.name << (isSvg ? ", SVG" : ", bitmap"));
      if (isSvg)
        g.DrawSVGFitted(svg, c.bounds, nullptr);
      else
        g.DrawBitmapFitted(bitmap, c.bounds, nullptr);
      EXPECT_TRUE(g.CanvasStatusOk());
      // Leaving early for unusable bounds must not leave a saved transform behind, or everything
      // drawn later would be shifted.
      EXPECT_EQ(g.TransformStackDepth(), 0);
      // Samples every third pixel over the whole area, not just the bounds, to catch a picture
      // drawn mirrored or misplaced. ASSERT ends the test at the first stray pixel instead of
      // reporting hundreds.
      for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 100; x += 3)
          ASSERT_TRUE(Near(g.At(x, y), kClear)) << "at " << x << ", " << y;
    }
  // Both draw into usable bounds.
  g.DrawBitmapFitted(bitmap, IRECT(20, 20, 40, 40), nullptr);
  // The 100 x 50 drawing fits 40 x 40 at scale 0.4, so it covers y 50 to 70, with its blue half at
  // x 70 to 90.
  g.DrawSVGFitted(svg, IRECT(50, 50, 90, 90), nullptr);
  EXPECT_TRUE(Near(g.At(30, 30), kRed));
  EXPECT_TRUE(Near(g.At(80, 55), kBlue));
}

TEST_F(ResourceTest, SvgSizeFromItsOwnWidthOrItsIntrinsicSize)
{
  // In the first case 2in gives 2 x 90 = 180 although 72 dpi is passed, which would give 144. The
  // later cases step through what is used when no absolute width exists: the view box, then the
  // bounds of the shapes, then 0 x 0.
  const struct
  {
    const char* name;
    const char* text;
    const char* units;
    float dpi;
    float w, h;
  } cases[] = {
      {"absolute width kept at 90 dpi",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="2in" height="1in"/>)", "px", 72.f, 180.f,
       90.f},
      {"no width: the view box", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20"/>)",
       "px", 96.f, 40.f, 20.f},
      {"relative width: the view box",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="100%" viewBox="0 0 30 10"/>)",
       "px", 96.f, 30.f, 10.f},
      {"no width and no view box: the drawing's bounds",
       R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="12" height="7"/></svg>)", "px", 96.f,
       12.f, 7.f},
      {"nothing to size by: 0 x 0", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)", "px", 96.f, 0.f,
       0.f},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The case name doubles as the cache name. It must be unique, or a case would get an earlier
    // document instead of its own text.
    const ISVGHandle svg = g.FetchSVG(c.name, c.text, int(std::strlen(c.text)), c.units, c.dpi);
    ASSERT_TRUE(svg);
    EXPECT_NEAR(svg.W(), c.w, 0.01);
    EXPECT_NEAR(svg.H(), c.h, 0.01);
    g.DrawSVGFitted(svg, IRECT(0, 0, 100, 100), nullptr);  // draws nothing when 0 x 0
  }
  for (const char* bad : {"<svg", "not xml at all", ""})
    EXPECT_FALSE(g.FetchSVG(bad, bad, int(std::strlen(bad)), "px", 72.f));
}

TEST_F(ResourceTest, SvgFittedMatchesRsvgConvert)
{
  // rsvg-convert (librsvg2-bin) renders the same document at the fitted size.
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert is not installed (Debian package librsvg2-bin)";
  const std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40">)"
                           R"(<rect width="60" height="40" fill="#204080"/>)"
                           R"(<circle cx="30" cy="20" r="15" fill="#e0c000"/>)"
                           R"(<path d="M0 0 L20 0 L0 20 Z" fill="#00ff00"/></svg>)";
  // Written to disk so that the external program and FetchSVG read the very same bytes.
  const std::string in = Write("doc.svg", Bytes(text.begin(), text.end()));
  const std::string out = (mFolder / "doc.png").string();
  // 180 x 120 is three times 60 x 40. The fit into 180 x 180 below also picks 3, the smaller of 3
  // and 4.5, so both pictures line up pixel for pixel.
  ASSERT_EQ(std::system(("rsvg-convert -w 180 -h 120 -o " + out + " " + in).c_str()), 0);
  const IBitmapHandle reference = g.FetchBitmap(out.c_str(), 1, false, 1);
  ASSERT_NE(reference.mBitmap, nullptr);

  SkiaTestDelegate d;
  SkiaTestGraphics mine(d, 180, 180);
  mine.Ready();
  mine.DrawSVGFitted(g.FetchSVG(in.c_str(), "px", 72.f), IRECT(0, 0, 180, 180), nullptr);
  g.BlitBitmap(reference, IRECT(0, 0, 180, 120), 0, 0, nullptr);
  // The points lie in the circle, the background and the triangle, a few pixels or more from any
  // edge, so differences in antialiasing do not count. For example (90, 20) is (30, 6.7) in the
  // document, 13.3 from the circle's centre against a radius of 15.
  for (const auto& [x, y] : {std::pair{90, 60}, {170, 110}, {8, 8}, {90, 20}, {150, 60}})
    EXPECT_TRUE(Near(mine.At(x, y), g.At(x, y), 2)) << "at " << x << ", " << y;
}

}  // namespace
}  // namespace skiatest
