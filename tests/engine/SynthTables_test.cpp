#include "SynthTables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The shared tables take a while to build: keep them for the whole run of this program, so engines
// created and destroyed test by test reuse them. (Not in the threads program, whose tests build
// the tables from several threads at once.)
class KeepSynthTables : public testing::Environment
{
public:
  void SetUp() override { mTables = AcquireSynthTables(); }
  void TearDown() override { ReleaseSynthTables(mTables); }

private:
  const SynthTables* mTables = nullptr;
};
testing::Environment* const kKeepSynthTables =
    testing::AddGlobalTestEnvironment(new KeepSynthTables);

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// ---- the formulas as they read, one entry at a time ----

double EnvelopeCurve(double t, double p) { return 1 - std::pow(1 - std::pow(t, 1 / p), p); }

double EnvelopeExponent(int k)
{
  const double x = k * 0.99 * 0x1p-10 + 0.005;
  double p = 0;
  double step = 3;
  for (int i = 0; i < 32; ++i)
  {
    if (EnvelopeCurve(x, p) < 0.5)
      p += step;
    else
      p -= step;
    step /= 2;
  }
  return p;
}

float EnvelopeEntry(int k, int l)
{
  static int exponentRow = -1;
  static double p = 0;
  if (exponentRow != k)
  {
    exponentRow = k;
    p = EnvelopeExponent(k);
  }
  if (l >= 4096)
    return static_cast<float>(1 - std::pow(0.0, p));
  return static_cast<float>(EnvelopeCurve(l / 4096.0, p));
}

int32_t SaturationEntry(int k, int l)
{
  const double q = 0.06 + 3.7 * ((k / 1024.0) * (k / 1024.0));
  if (l == 4096)
    return static_cast<int32_t>(std::trunc((1 - std::pow(0.0, q)) * 1048576.0 / 6)) + 524288;
  const double x = 2.0 * l / 4096 - 1;
  const double sign = x > 0 ? 1 : x < 0 ? -1 : 0;
  const double y = sign * (1 - std::pow(1 - std::pow(std::fabs(x), 1 / q), q));
  return static_cast<int32_t>(std::trunc(y * 1048576.0 / 6)) + 524288;
}

int32_t ShapingEntry(int k, int l)
{
  const double L = k / 1024.0 * 2 - 1;
  const auto f = [L](double s) { return s * s * s - 1.5 * (1 - L) * s * s + 1.5 * (1 - L) * s; };
  const auto g = [L](double s)
  { return (1 + 0.625 * L) * s * s * s - (1.5 + 1.125 * L) * s * s + (1.5 + 0.5 * L) * s; };
  double s = 0;
  double step = 0.5;
  for (int i = 0; i < 32; ++i)
  {
    if (f(s) < l * 0x1p-12)
      s += step;
    else
      s -= step;
    step /= 2;
  }
  return static_cast<int32_t>(std::trunc(4096 * g(s)));
}

// Rows at both ends, around the straight row 512 and a few in between.
const int kSampledRows[] = {0, 1, 100, 255, 511, 512, 513, 777, 1023, 1024};

class SynthTablesTest : public testing::Test
{
protected:
  static void SetUpTestSuite() { sTables = AcquireSynthTables(); }
  static void TearDownTestSuite() { ReleaseSynthTables(sTables); }
  void SetUp() override { ASSERT_NE(sTables, nullptr); }

  static const SynthTables* sTables;
};
const SynthTables* SynthTablesTest::sTables = nullptr;

// The envelope and saturation rows are estimated first and evaluated exactly only where the
// estimate cannot settle the entry, so every one of their entries is checked.
TEST_F(SynthTablesTest, EnvelopeAndSaturationRowsEqualTheirFormulasEverywhere)
{
  for (int k = 0; k < kCurveRowCount; ++k)
  {
    for (int l = 0; l < kEnvelopeCurveLength; ++l)
      ASSERT_EQ(Bits(sTables->mEnvelopeCurves[k][l]), Bits(EnvelopeEntry(k, l)))
          << "envelope row " << k << " entry " << l;
    for (int l = 0; l < kCurveRowLength; ++l)
      ASSERT_EQ(sTables->mSaturationIndex[k][l], SaturationEntry(k, l))
          << "saturation row " << k << " entry " << l;
  }
}

TEST_F(SynthTablesTest, SampledShapingRowsEqualTheirFormula)
{
  for (int k : kSampledRows)
    for (int l = 0; l < kCurveRowLength; ++l)
      ASSERT_EQ(sTables->mShapingBend[k][l], ShapingEntry(k, l))
          << "shaping row " << k << " entry " << l;
}

TEST_F(SynthTablesTest, SinesAndTriangleEqualTheirFormulasEverywhere)
{
  for (int i = 0; i < kModulatorSineLength; ++i)
    ASSERT_EQ(Bits(sTables->mModulatorSine[i]),
              Bits(static_cast<float>(std::sin(2 * M_PI * (static_cast<float>(i) * 0x1p-16f)))))
        << i;
  for (int i = 0; i < (1 << 20); ++i)
  {
    ASSERT_EQ(Bits(sTables->mWideSine[i]),
              Bits(static_cast<float>(std::sin((i - 524288) * M_PI * 3 * 0x1p-20))))
        << i;
    ASSERT_EQ(Bits(sTables->mWideTriangle[i]),
              Bits(static_cast<float>(2 * std::fabs(std::fmod(i * 0x1p-20 * 3 + 2, 2) - 1) - 1)))
        << i;
  }
  EXPECT_EQ(sTables->mWideSine[1 << 20], -1.0f);
  EXPECT_EQ(sTables->mWideTriangle[1 << 20], -1.0f);
}

TEST_F(SynthTablesTest, EnvelopeRowsRiseFromZeroThroughTheirHalfPointToTwoClosingOnes)
{
  for (int k = 0; k < kCurveRowCount; ++k)
  {
    const float* row = sTables->mEnvelopeCurves[k];
    ASSERT_EQ(row[0], 0.0f) << k;
    ASSERT_EQ(row[4096], 1.0f) << k;
    ASSERT_EQ(row[4097], 1.0f) << k;
    for (int l = 1; l < 4096; ++l)
      ASSERT_LE(row[l - 1], row[l]) << "row " << k << " entry " << l;
    // The curve of row k passes through (x_k, 0.5).
    const double x = k * 0.99 / 1024 + 0.005;
    const int below = static_cast<int>(std::floor(x * 4096));
    ASSERT_LE(row[below], 0.5f) << k;
    ASSERT_GE(row[below + 1], 0.5f) << k;
  }
  for (int l = 0; l < 4096; ++l)
    ASSERT_NEAR(sTables->mEnvelopeCurves[512][l], l / 4096.0, 1e-6)
        << "row 512 is the straight line, entry " << l;
  // Low rows reach the half point early, high rows late.
  EXPECT_GT(sTables->mEnvelopeCurves[0][2048], 0.9f);
  EXPECT_LT(sTables->mEnvelopeCurves[1024][2048], 0.1f);
}

TEST_F(SynthTablesTest, SaturationRowsAreSymmetricAboutTheWideTablesCentre)
{
  for (int k = 0; k < kCurveRowCount; ++k)
  {
    const int32_t* row = sTables->mSaturationIndex[k];
    ASSERT_EQ(row[2048], 1 << 19) << k;
    ASSERT_EQ(row[0], 349526) << k;
    ASSERT_EQ(row[4096], 699050) << k;
    for (int l = 1; l < 4096; ++l)
    {
      ASSERT_EQ(row[l] + row[4096 - l], 1 << 20) << "row " << k << " entry " << l;
      ASSERT_LE(row[l - 1], row[l]) << "row " << k << " entry " << l;
    }
  }
  // Low rows are pointed, high rows saturate: a quarter of the way up from the centre.
  EXPECT_LT(sTables->mSaturationIndex[0][2560], (1 << 19) + 1000);
  EXPECT_GT(sTables->mSaturationIndex[1024][2560], 699050 - 20000);
}

TEST_F(SynthTablesTest, ShapingRowsBendAroundTheIdentityOfTheMiddleRow)
{
  for (int l = 0; l < kCurveRowLength; ++l)
  {
    const int32_t straight = sTables->mShapingBend[512][l];
    ASSERT_TRUE(straight == l || straight == l - 1) << "entry " << l << " is " << straight;
    ASSERT_LE(sTables->mShapingBend[0][l], straight) << l;
    ASSERT_GE(sTables->mShapingBend[1024][l], straight) << l;
  }
  // The two ends bend the middle of the phase in opposite directions.
  EXPECT_LT(sTables->mShapingBend[0][2048], 1024);
  EXPECT_GT(sTables->mShapingBend[1024][2048], 3000);
  for (int k = 0; k < kCurveRowCount; ++k)
  {
    ASSERT_EQ(sTables->mShapingBend[k][0], 0) << k;
    ASSERT_GE(sTables->mShapingBend[k][4096], 4095) << k;
  }
}

TEST_F(SynthTablesTest, WideSineAndTriangleAgreeAtTheEdgesAndCentreOfTheMiddleThird)
{
  const int32_t peak = (1 << 20) / 6;
  for (int32_t index : {(1 << 19) - peak, 1 << 19, (1 << 19) + peak})
  {
    const float expected = index < (1 << 19) ? -1.0f : index > (1 << 19) ? 1.0f : 0.0f;
    EXPECT_NEAR(sTables->mWideSine[index], expected, 1e-5) << index;
    EXPECT_NEAR(sTables->mWideTriangle[index], expected, 1e-5) << index;
  }
  EXPECT_EQ(sTables->mWideSine[1 << 19], 0.0f);
  EXPECT_EQ(sTables->mWideTriangle[1 << 19], 0.0f);
  EXPECT_EQ(sTables->mWideSine[0], 1.0f);
  EXPECT_EQ(sTables->mWideTriangle[0], 1.0f);
}

TEST(SynthTablesBuild, TheThreadCountDoesNotChangeTheTables)
{
  const auto alone = BuildSynthTables(1);
  const auto shared = BuildSynthTables(3);
  ASSERT_NE(alone, nullptr);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(std::memcmp(alone.get(), shared.get(), sizeof(SynthTables)), 0);
}

TEST(SynthTablesSharing, EnginesShareOneCopyThatLivesUntilTheLastRelease)
{
  const SynthTables* first = AcquireSynthTables();
  const SynthTables* second = AcquireSynthTables();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);

  // Releasing something that is not the shared copy, or nothing, takes no use away.
  const auto privateCopy = BuildSynthTables(2);
  ReleaseSynthTables(privateCopy.get());
  ReleaseSynthTables(nullptr);
  ReleaseSynthTables(first);
  // Still alive for the second user (the address sanitizer would see a freed block).
  EXPECT_EQ(second->mWideTriangle[0], 1.0f);
  EXPECT_EQ(std::memcmp(second, privateCopy.get(), sizeof(SynthTables)), 0);
  ReleaseSynthTables(second);

  // After the last release the next engine gets a fresh, complete build.
  const SynthTables* again = AcquireSynthTables();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::memcmp(again, privateCopy.get(), sizeof(SynthTables)), 0);
  ReleaseSynthTables(again);
}
}  // namespace
