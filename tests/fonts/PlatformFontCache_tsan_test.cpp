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

// Editors of several plug-in instances may live on different threads in a host: fonts opened from
// bytes and the cache's users, records and lookups must not race.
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
