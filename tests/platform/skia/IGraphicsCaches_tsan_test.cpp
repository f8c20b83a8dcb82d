// The process-wide caches under threads: editors made and destroyed on several threads at once,
// each fetching the same bitmaps (one of them rescaled), the same SVG document and the same
// typeface. The caches' mutexes must keep the user counts, the entries and the shared objects
// consistent (ThreadSanitizer watches every access).
#include <atomic>
#include <thread>
#include <vector>

#include "PngWriter.h"
#include "SkiaTestGraphics.h"

namespace skiatest
{
namespace
{

TEST(CachesUnderThreads, EditorsOnSeveralThreadsShareConsistentEntries)
{
  const Bytes png = SolidPng(6, 6, 0, 0, 255);
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4"/>)";
  const std::string font = FontFile("Roboto-Regular.ttf").string();
  // One editor stays open throughout, so the caches keep their entries.
  SkiaTestDelegate keeperDelegate;
  SkiaTestGraphics keeper(keeperDelegate, 20, 20);
  const APIBitmap* shared =
      keeper.FetchBitmap("t.png", png.data(), int(png.size()), 1, false, 1).mBitmap;
  ASSERT_NE(shared, nullptr);

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back(
        [&]
        {
          for (int round = 0; round < 10; ++round)
          {
            SkiaTestDelegate d;
            SkiaTestGraphics g(d, 20, 20);
            if (g.FetchBitmap("t.png", png.data(), int(png.size()), 1, false, 1).mBitmap != shared)
              ++mismatches;
            const IBitmapHandle twice = g.FetchBitmap("t.png", nullptr, 0, 1, false, 2);
            if (!twice.mBitmap || twice.mBitmap->GetWidth() != 12)
              ++mismatches;
            if (g.FetchSVG("t.svg", svg.data(), int(svg.size()), "px", 72.f).W() != 8.f)
              ++mismatches;
            if (!g.RegisterFontFile("Roboto-Regular", font.c_str()))
              ++mismatches;
            IRECT r(0, 0, 100, 20);
            if (g.MeasureTextBounds(IText(), "abc", r) <= 0.f)
              ++mismatches;
          }
        });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(mismatches.load(), 0);
  std::lock_guard<std::mutex> lock(sBitmapCache.mMutex);
  EXPECT_EQ(sBitmapCache.mUserCount, 1);
  EXPECT_EQ(sBitmapCache.Find("t.png", 1.0), shared);
}

}  // namespace
}  // namespace skiatest
