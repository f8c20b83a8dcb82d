/*
 * Exercises saving and restoring plug-in parameter state as raw doubles, then version text, API
 * names and the copying of setup data. The state tests share a fixture that gives 89 parameters
 * mixed types and spread-out values, and a small plug-in subclass that counts change
 * notifications. Chunks come either from WriteState or from hand-built lists of doubles, so both
 * the round trip and malformed input can be checked. A failed read must leave the values untouched
 * and notify nobody.
 */
#include "IPluginBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace iplug
{
namespace
{
constexpr int kParams = 89;

class TestPlugin : public IPluginBase
{
public:
  explicit TestPlugin(int nParams = kParams, int nPresets = 32) : IPluginBase(nParams, nPresets) {}

  void BeginParamGestureFromEditor(int) override {}
  void EndParamGestureFromEditor(int) override {}
  void OnParamValueChanged(int paramIdx, int origin, int) override
  {
    // The count is never reset, so tests that check it rely on the fresh plug-in each fixture
    // instance brings.
    ++mDispatches;
    mLastOrigin = origin;
    mLastDispatched = paramIdx;
  }

  // Collects real values, not normalized ones, in index order. That is the order the state chunk
  // uses, so the result can be packed or compared directly.
  std::vector<double> Values() const
  {
    std::vector<double> values;
    for (int i = 0; i < NParams(); ++i)
      values.push_back(GetParam(i)->Value());
    return values;
  }

  int mDispatches = 0;
  int mLastOrigin = -1;
  int mLastDispatched = -1;
};

// A plug-in shaped like the instrument: continuous, stepped, two-state and enumerated parameters.
class StateChunkTest : public testing::Test
{
protected:
  // Runs before each test body. A failed ASSERT here makes GoogleTest skip the body, so no test
  // runs on half-configured parameters.
  void SetUp() override
  {
    for (int i = 0; i < kParams; ++i)
    {
      IParam& param = *plugin.GetParam(i);
      // Indexes 0 to 3 get one parameter of each type, which the clamping test depends on when it
      // overwrites the first four values.
      switch (i % 4)
      {
        case 0:
          ASSERT_TRUE(param.SetupDouble("Level", 0.5, -1.0, 1.0, 0.001));
          break;
        case 1:
          ASSERT_TRUE(param.SetupDouble("Steps", 0.0, 0.0, 1.0, 0.25, "", IParam::kFlagStepped));
          break;
        case 2:
          ASSERT_TRUE(param.SetupBool("Switch", false, "", 0, "", "off", "on"));
          break;
        case 3:
          ASSERT_TRUE(param.SetupEnum("Mode", 1, 5, "", 0, ""));
          break;
      }
    }
    // The fractional part keeps positions within 0..1 while spreading them out: index 8 gives
    // 1.096, which becomes 0.096.
    for (int i = 0; i < kParams; ++i)
      plugin.GetParam(i)->SetNormalized(std::fmod(i * 0.137, 1.0));
  }

  std::vector<uint8_t> Bytes(const IDataChunk& chunk) const
  {
    return std::vector<uint8_t>(chunk.Get(), chunk.Get() + chunk.ByteCount());
  }

  // Builds a chunk without WriteState, so a test can choose a length or contents that a real save
  // would not produce.
  IDataChunk ChunkOf(const std::vector<double>& values) const
  {
    IDataChunk chunk;
    for (double value : values)
      chunk.Append(value);
    return chunk;
  }

  TestPlugin plugin;
};

// The same values packed by python3's struct module, which knows nothing of our chunk.
std::vector<uint8_t> PackWithPython(const std::vector<double>& values, bool& available)
{
  // The '<' asks for little-endian doubles without padding. With -c, sys.argv[0] is "-c" itself,
  // hence the minus one in the count.
  std::string command = "python3 -c \"import struct,sys; "
                        "sys.stdout.buffer.write(struct.pack('<%dd' % (len(sys.argv) - 1), "
                        "*map(float.fromhex, sys.argv[1:])))\"";
  for (double value : values)
  {
    char hex[64];
    // %a prints a double exactly in hexadecimal, so no decimal rounding can cause a byte mismatch.
    std::snprintf(hex, sizeof hex, " %a", value);
    command += hex;
  }
  std::vector<uint8_t> bytes;
  FILE* pipe = popen(command.c_str(), "r");
  available = pipe != nullptr;
  if (!pipe)
    return bytes;
  uint8_t buffer[256];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  // A successful popen only shows that a shell started. The exit status is what reveals a missing
  // python3 or a failing script.
  available = pclose(pipe) == 0;
  return bytes;
}

TEST_F(StateChunkTest, MatchesAnIndependentLittleEndianPacking)
{
  IDataChunk chunk;
  ASSERT_TRUE(plugin.WriteState(chunk));
  // 89 values of 8 bytes each, which leaves no room for a header or a count.
  ASSERT_EQ(chunk.ByteCount(), 712);

  // python3 is one of the packages the build installs: its absence fails the test rather than
  // letting the comparison pass unseen.
  bool available = false;
  const std::vector<uint8_t> expected = PackWithPython(plugin.Values(), available);
  ASSERT_TRUE(available) << "python3 could not pack the values";
  EXPECT_EQ(Bytes(chunk), expected);
}

TEST_F(StateChunkTest, ReadsBackWhatItWroteAndNotifiesEveryParameter)
{
  const std::vector<double> saved = plugin.Values();
  IDataChunk chunk;
  ASSERT_TRUE(plugin.WriteState(chunk));
  plugin.DefaultParamValues();
  // Without this check, a ReadState that did nothing could still pass the comparison below.
  ASSERT_NE(plugin.Values(), saved);

  EXPECT_EQ(plugin.ReadState(chunk, 0), 712);
  EXPECT_EQ(plugin.Values(), saved);
  // An exact match also requires that neither SetUp nor DefaultParamValues sends notifications.
  EXPECT_EQ(plugin.mDispatches, kParams);
  EXPECT_EQ(plugin.mLastOrigin, kOriginRecall);
  EXPECT_TRUE(plugin.RestoreState(chunk));
}

TEST_F(StateChunkTest, LongChunksAndOffsetsReadOnlyTheParameters)
{
  std::vector<double> values = plugin.Values();
  values.insert(values.begin(), 123.0);  // a prefix the caller skips
  values.push_back(0.75);                // trailing data is ignored
  values.push_back(-3.0);
  const IDataChunk chunk = ChunkOf(values);
  const std::vector<double> before = plugin.Values();
  plugin.DefaultParamValues();
  // The result is the position after the last value read, not a byte count: 8 + 89 * 8 = 720,
  // although the chunk holds 92 doubles, or 736 bytes.
  EXPECT_EQ(plugin.ReadParamValues(chunk, 8), 720);
  EXPECT_EQ(plugin.Values(), before);
}

TEST_F(StateChunkTest, OutOfRangeValuesAreSteppedAndClamped)
{
  std::vector<double> values = plugin.Values();
  values[0] = 9.0;   // range -1..1
  // 0.37 / 0.25 is 1.48, which rounds to one step, so 0.25 is expected. Likewise 2.6 goes to entry
  // 3, while 9.0 and -4.0 stop at their range ends.
  values[1] = 0.37;  // step 0.25
  values[2] = -4.0;  // two-state
  values[3] = 2.6;   // enumeration of 5
  ASSERT_EQ(plugin.ReadState(ChunkOf(values), 0), 712);
  EXPECT_DOUBLE_EQ(plugin.GetParam(0)->Value(), 1.0);
  EXPECT_DOUBLE_EQ(plugin.GetParam(1)->Value(), 0.25);
  EXPECT_DOUBLE_EQ(plugin.GetParam(2)->Value(), 0.0);
  EXPECT_DOUBLE_EQ(plugin.GetParam(3)->Value(), 3.0);
}

struct BadChunkCase
{
  const char* name;
  int valueCount;  // doubles in the chunk
  int extraBytes;  // bytes after them
  int startPos;
  int poisonedIndex;  // -1: none
  double poison;
};

// Adds only the parameter interface, because StateChunkTest already derives from testing::Test and
// TestWithParam would bring in a second copy of it.
class BadStateChunk : public StateChunkTest, public testing::WithParamInterface<BadChunkCase>
{
};

TEST_P(BadStateChunk, ChangesNothingAndFails)
{
  const BadChunkCase& c = GetParam();
  // The 0.5 filler differs from what SetUp leaves in parameter 0, which sits at its minimum of -1,
  // so a partly applied chunk would show.
  std::vector<double> values(static_cast<size_t>(c.valueCount), 0.5);
  if (c.poisonedIndex >= 0)
    values[static_cast<size_t>(c.poisonedIndex)] = c.poison;
  IDataChunk chunk = ChunkOf(values);
  for (int i = 0; i < c.extraBytes; ++i)
    chunk.Append(uint8_t{0x3F});

  const std::vector<double> before = plugin.Values();
  EXPECT_EQ(plugin.ReadState(chunk, c.startPos), -1);
  EXPECT_EQ(plugin.Values(), before) << "no parameter may change";
  EXPECT_EQ(plugin.mDispatches, 0) << "nothing changed, so nobody is told";
  // RestoreState takes no start position, and the cases with a nonzero start hold 89 good values
  // when read from the beginning.
  if (c.startPos == 0)
  {
    EXPECT_FALSE(plugin.RestoreState(chunk));
  }
}

// OneValueShort has 88 * 8 + 3 = 707 bytes, 5 too few; StartLeavesTooFew has 704 left after the
// offset. LastIsInfinite puts the bad value at index 88, so a reader that applied values while
// still checking them would already have changed the earlier ones. The names become test name
// suffixes and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Chunks, BadStateChunk,
    testing::Values(
        BadChunkCase{"Empty", 0, 0, 0, -1, 0}, BadChunkCase{"OneValueShort", 88, 3, 0, -1, 0},
        BadChunkCase{"NegativeStart", 89, 0, -1, -1, 0},
        BadChunkCase{"StartPastTheEnd", 89, 0, 800, -1, 0},
        BadChunkCase{"StartLeavesTooFew", 89, 0, 8, -1, 0},
        BadChunkCase{"NaN", 89, 0, 0, 45, std::numeric_limits<double>::quiet_NaN()},
        BadChunkCase{"LastIsInfinite", 89, 0, 0, 88, std::numeric_limits<double>::infinity()},
        BadChunkCase{"NegativeInfinity", 89, 0, 0, 0, -std::numeric_limits<double>::infinity()}),
    [](const testing::TestParamInfo<BadChunkCase>& info) { return std::string(info.param.name); });

// With no parameters the end position equals the start, 0, so ReadState reports no error, yet
// RestoreState counts only results above zero as success.
TEST(IPluginBaseState, ResultsOfZeroAndBelowAreFailure)
{
  TestPlugin none(0, 0);
  IDataChunk empty;
  EXPECT_EQ(none.ReadState(empty, 0), 0) << "nothing to read";
  EXPECT_FALSE(none.RestoreState(empty));
  EXPECT_FALSE(IPluginBase::StateReadSucceeded(-1));
  EXPECT_TRUE(IPluginBase::StateReadSucceeded(712));

  IDataChunk written;
  EXPECT_TRUE(none.WriteState(written));
  EXPECT_EQ(written.ByteCount(), 0);
}

// ---- Identity --------------------------------------------------------------------------------------

TEST(IPluginBaseIdentity, VersionsAndNames)
{
  TestPlugin plugin(1, 0);
  WDL_StringBuf text;
  plugin.mPackedVersion = (2 << 16) | (10 << 8) | 3;
  plugin.VersionText(text);
  EXPECT_STREQ(text.Get(), "v2.10.3");
  // The decimal form gives minor and patch two digits each: 2 * 10000 + 10 * 100 + 3 = 21003. The
  // packed form keeps one byte for each, so 10 appears as 0A.
  EXPECT_EQ(plugin.GetVersionNumber(true), 21003);
  EXPECT_EQ(plugin.GetVersionNumber(false), 0x00020A03);

  plugin.mHostRelease = 0x00010000;
  plugin.HostVersionText(text);
  EXPECT_STREQ(text.Get(), "v1.0.0");
  EXPECT_EQ(plugin.HostVersionNumber(true), 10000);

  const char* names[] = {"VST2", "VST3", "AU", "AUv3", "AAX", "APP", "WAM", "WEB", "", ""};
  // Runs from one below the first kind to one past the last named one, and both ends must give an
  // empty string.
  for (int kind = -1; kind <= 8; ++kind)
  {
    plugin.mApiKind = kind;
    EXPECT_STREQ(plugin.ApiName(), kind < 0 ? "" : names[kind]) << "kind " << kind;
  }

  plugin.mApiKind = 2;
  plugin.BuildInfoText(text, "Dec 12 2026", "14:05:33");
  // The seconds are dropped from the time, and the trailing space is part of the expected text.
  EXPECT_STREQ(text.Get(), "v2.10.3 AU (x86-64), built on Dec 12 2026 at 14:05 ");
}

TEST(IPluginBaseIdentity, SetupIsCopiedWithNamesCutAndLimitsOrdered)
{
  const std::string longName(200, 'n');
  IPluginSetup setup;
  setup.mDisplayName = longName.c_str();
  setup.mMakerName = "Fernwicket";
  setup.mPackedVersion = 0x00010000;
  setup.mUniqueCode = 0x516C6F74;
  // Width limits are given in reverse and must come back swapped, while the height limits are
  // already in order and must stay as they are.
  setup.mViewMinWidth = 1856;
  setup.mViewMaxWidth = 464;
  setup.mViewMinHeight = 341;
  setup.mViewMaxHeight = 1366;
  setup.mBundleIdent = "com.fernwicket.audiounit.Quillotron";

  TestPlugin plugin(1, 32);
  plugin.ApplySetup(setup, 2);
  EXPECT_EQ(plugin.mDisplayName.GetLength(), IPluginBase::kMaxIdentityText);
  EXPECT_STREQ(plugin.mMakerName.Get(), "Fernwicket");
  EXPECT_EQ(plugin.mViewMinWidth, 464);
  EXPECT_EQ(plugin.mViewMaxWidth, 1856);
  EXPECT_EQ(plugin.mViewMinHeight, 341);
  EXPECT_STREQ(plugin.ApiName(), "AU");
  EXPECT_STREQ(plugin.mBundleIdent.Get(), "com.fernwicket.audiounit.Quillotron");
  EXPECT_EQ(plugin.mHostKind, -1);

  ASSERT_EQ(plugin.mPresetSlots.GetSize(), 32);
  for (int i = 0; i < 32; ++i)
  {
    EXPECT_STREQ(plugin.mPresetSlots.Get(i)->mPresetName, "empty");
    EXPECT_FALSE(plugin.mPresetSlots.Get(i)->mStored);
  }
}

}  // namespace
}  // namespace iplug
