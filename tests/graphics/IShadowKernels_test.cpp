#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "IShadowKernels.h"

using namespace iplug::igraphics;

namespace
{
// A w x h layer copy with rows padded to a multiple of 8 pixels, as the backend hands it over.
struct Layer
{
  int w, h;
  size_t rowBytes;
  std::vector<uint8_t> data;

  Layer(int width, int height, int alphaIndex = 3)
      : w(width), h(height), rowBytes(static_cast<size_t>((width + 7) / 8 * 8) * 4),
        data(rowBytes * static_cast<size_t>(height)), a(alphaIndex)
  {
    // Colour and padding bytes carry a pattern the blur must leave alone.
    for (size_t i = 0; i < data.size(); ++i)
      data[i] = static_cast<uint8_t>(i * 7 + 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        Alpha(x, y) = 0;
  }
  uint8_t& Alpha(int x, int y)
  {
    return data[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * 4 +
                static_cast<size_t>(a)];
  }
  int a;
};
}  // namespace

TEST(IShadowKernels, KernelTapsAndNormaliser)
{
  struct Case
  {
    float blur, scale;
    std::vector<uint8_t> taps;
    int normaliser;
  };
  const Case cases[] = {
      {0.f, 1.f, {255}, 255},
      {2.f, 1.f, {255, 155, 35}, 635},  // 255 exp(-0.5) = 154.67, 255 exp(-2) = 34.51
      {1.f, 2.f, {255, 155, 35}, 635},  // the scale multiplies the blur size
      {0.5f, 1.f, {255, 35}, 325},      // W = 1.5: two taps, 255 exp(-2)
      {-4.f, 1.f, {255}, 255},          // W never drops below 1
  };
  for (const Case& c : cases)
  {
    const IShadowKernel kernel = MakeShadowKernel(c.blur, c.scale);
    EXPECT_EQ(kernel.mTaps, c.taps) << "blur " << c.blur << " scale " << c.scale;
    EXPECT_EQ(kernel.mNormaliser, c.normaliser) << "blur " << c.blur << " scale " << c.scale;
  }
  for (float bad : {std::numeric_limits<float>::infinity(), std::nanf(""), 1e6f, 1e38f})
    EXPECT_FALSE(MakeShadowKernel(bad, 1.f).Valid()) << bad;
  EXPECT_FALSE(MakeShadowKernel(2.f, std::numeric_limits<float>::infinity()).Valid());
  EXPECT_FALSE(MakeShadowKernel(2.f, std::nanf("")).Valid());
}

TEST(IShadowKernels, LineBlurFadesAtTheEnds)
{
  const IShadowKernel kernel = MakeShadowKernel(2.f, 1.f);
  const uint8_t spike[7] = {0, 0, 0, 255, 0, 0, 0};
  uint8_t out[7];
  BlurShadowLine(kernel, spike, 1, 7, out, 1);
  // floor(255 k / 635) for k = 35, 155, 255.
  const uint8_t expectedSpike[7] = {0, 14, 62, 102, 62, 14, 0};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(out[i], expectedSpike[i]) << i;

  const uint8_t flat[5] = {255, 255, 255, 255, 255};
  BlurShadowLine(kernel, flat, 1, 5, out, 1);
  // At the ends the taps outside the line add nothing: floor(255 (255 + 155 + 35) / 635) = 178.
  const uint8_t expectedFlat[5] = {178, 240, 255, 240, 178};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(out[i], expectedFlat[i]) << i;
}

TEST(IShadowKernels, NoBlurLeavesTheMaskEqualToTheLayersAlpha)
{
  Layer layer(13, 5);  // 13 px pad to 64-byte rows
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x)
      layer.Alpha(x, y) = static_cast<uint8_t>(x * 19 + y * 3);
  const std::vector<uint8_t> before = layer.data;
  ASSERT_TRUE(BlurShadowAlpha(MakeShadowKernel(0.f, 1.f), layer.data, 13, 5, 3));
  EXPECT_EQ(layer.data, before);
}

TEST(IShadowKernels, TwoPassBlurOfOnePixelTouchesOnlyAlpha)
{
  for (int alphaIndex : {3, 0})
  {
    Layer layer(13, 9, alphaIndex);
    layer.Alpha(6, 4) = 255;
    std::vector<uint8_t> colours = layer.data;
    ASSERT_TRUE(BlurShadowAlpha(MakeShadowKernel(2.f, 1.f), layer.data, 13, 9, alphaIndex));

    // Pass 1 leaves 102, 62, 14 along the row; pass 2 spreads each down its column:
    // floor(floor(255 k[|dx|] / 635) k[|dy|] / 635) with k = 255, 155, 35.
    const int expected[5][5] = {
        {0, 3, 5, 3, 0},    {3, 15, 24, 15, 3}, {5, 24, 40, 24, 5},
        {3, 15, 24, 15, 3}, {0, 3, 5, 3, 0},
    };
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
      {
        const bool inside = std::abs(dx) <= 2 && std::abs(dy) <= 2;
        EXPECT_EQ(layer.Alpha(6 + dx, 4 + dy), inside ? expected[dy + 2][dx + 2] : 0)
            << "dx " << dx << " dy " << dy;
      }

    // Every byte but the alpha bytes of the w x h pixels is as it was.
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 13; ++x)
        colours[static_cast<size_t>(y) * layer.rowBytes + static_cast<size_t>(x) * 4 +
                static_cast<size_t>(alphaIndex)] = layer.Alpha(x, y);
    EXPECT_EQ(layer.data, colours) << "alpha index " << alphaIndex;
  }
}

TEST(IShadowKernels, BadBuffersAreRefusedUnchanged)
{
  const IShadowKernel kernel = MakeShadowKernel(2.f, 1.f);
  Layer layer(4, 4);
  layer.Alpha(1, 1) = 200;
  const std::vector<uint8_t> before = layer.data;
  struct Case
  {
    const char* what;
    int w, h, alphaIndex;
  };
  const Case cases[] = {
      {"zero width", 0, 4, 3},
      {"zero height", 4, 0, 3},
      {"rows too short for the width", 9, 4, 3},
      {"alpha index outside the pixel", 4, 4, 4},
      {"negative alpha index", 4, 4, -1},
  };
  for (const Case& c : cases)
  {
    EXPECT_FALSE(BlurShadowAlpha(kernel, layer.data, c.w, c.h, c.alphaIndex)) << c.what;
    EXPECT_EQ(layer.data, before) << c.what;
  }
  EXPECT_FALSE(BlurShadowAlpha(IShadowKernel(), layer.data, 4, 4, 3));
  std::vector<uint8_t> empty;
  EXPECT_FALSE(BlurShadowAlpha(kernel, empty, 4, 4, 3));
}
