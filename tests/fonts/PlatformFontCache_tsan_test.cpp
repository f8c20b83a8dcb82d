#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CoreTextFont.h"
#include "CoreTextFontCache.h"
#include "FontFiles.h"

using namespace iplug::igraphics;
using namespace fonttest;

namespace
{

// The cache's mutex guards its users and records, and fonts opened from bytes share one FreeType
// library: nothing may race when several threads use them at once.
TEST(PlatformFontCacheThreads, OpeningRememberingAndFindingFromSeveralThreads)
{
  const Bytes orbitron = ReadBytes(ResourceFont("Orbitron-Bold.ttf"));
  PlatformFontCache cache;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back(
        [&, t]
        {
          cache.AddUser();
          for (int i = 0; i < 20; ++i)
          {
            PlatformFontPtr font = OpenCoreTextFontData(orbitron.data(), int(orbitron.size()));
            ASSERT_NE(font, nullptr);
            cache.Remember(i % 2 ? "Shared" : (t % 2 ? "Odd" : "Even"), *font);
            EXPECT_TRUE(cache.Find("Shared") || i == 0);
          }
        });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(cache.UserCount(), 4);
  for (const char* id : {"Shared", "Odd", "Even"})
    EXPECT_TRUE(cache.Find(id)) << id;
  for (int t = 0; t < 4; ++t)
    cache.RemoveUser();
  EXPECT_FALSE(cache.Find("Shared"));
}

}  // namespace
