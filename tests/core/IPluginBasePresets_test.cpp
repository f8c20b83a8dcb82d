#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresetFileFormat.h"
#include "TestPlugin.h"

namespace {

using namespace iplug;
using testplugin::TestPlugin;
using Bytes = std::vector<uint8_t>;

std::string TempPath(const char* name) { return testing::TempDir() + "presets_test_" + name; }

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
std::string ReadText(const std::string& path) {
  const Bytes b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

// Independent readers of the file layouts: big-endian fields at fixed offsets.
uint32_t Be32(const Bytes& b, size_t at) {
  return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}
float BeFloat(const Bytes& b, size_t at) {
  const uint32_t bits = Be32(b, at);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
void PutFloat(Bytes& b, size_t at, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  for (int k = 0; k < 4; ++k) b.at(at + k) = uint8_t(bits >> (24 - 8 * k));
}
double LeDouble(const Bytes& b, size_t at) {
  double d;
  std::memcpy(&d, &b.at(at), 8);
  return d;
}
Bytes StateOf(const std::vector<double>& values) {
  Bytes b(values.size() * 8);
  std::memcpy(b.data(), values.data(), b.size());
  return b;
}
Bytes ChunkBytes(const IDataChunk& chunk) { return Bytes(chunk.Get(), chunk.Get() + chunk.ByteCount()); }

// ---- selection and filling ---------------------------------------------------------------------

TEST(PresetSlots, SelectingUnstoredSlotsMakesNumberedUserPresets) {
  TestPlugin plugin;
  plugin.SetValues(0.25, 3, 1, 2);
  ASSERT_TRUE(plugin.SelectPreset(2));
  EXPECT_STREQ(plugin.PresetNameAt(2), "user preset 1");
  EXPECT_EQ(plugin.mActivePreset, 2);
  plugin.SetValues(0.75, 5, 0, 1);
  ASSERT_TRUE(plugin.SelectPreset(0));
  EXPECT_STREQ(plugin.PresetNameAt(0), "user preset 2");
  // Each holds exactly one state: the values current when it was first selected.
  const auto slots = plugin.Slots();
  EXPECT_EQ(std::get<2>(slots[2]), StateOf({0.25, 3, 1, 2}));
  EXPECT_EQ(std::get<2>(slots[0]), StateOf({0.75, 5, 0, 1}));

  plugin.SetValues(0.1, 1, 0, 0);
  plugin.log.clear();
  ASSERT_TRUE(plugin.SelectPreset(2));
  EXPECT_EQ(plugin.Values(), (std::vector<double>{0.25, 3, 1, 2}));
  EXPECT_EQ(plugin.Count("changed 0 origin 2"), 1);
  EXPECT_EQ(plugin.Count("restored"), 1);
}

TEST(PresetSlots, SelectionByNameIsExact) {
  TestPlugin plugin;
  plugin.AddPresetFromValues("Bass", std::vector<double>{0.2, 2, 0, 1});
  plugin.AddPresetFromValues("Lead", std::vector<double>{0.9, 1, 1, 2});
  EXPECT_TRUE(plugin.SelectPreset("Lead"));
  EXPECT_EQ(plugin.mActivePreset, 1);
  for (const char* name : {"lead", "Lea", "", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(plugin.SelectPreset(name)) << (name ? name : "null");
  EXPECT_EQ(plugin.mActivePreset, 1);
  EXPECT_STREQ(plugin.PresetNameAt(4), "");
  EXPECT_STREQ(plugin.PresetNameAt(-1), "");
}

TEST(PresetSlots, RefusedSelectionChangesNothing) {
  TestPlugin plugin;
  IDataChunk shortChunk;
  shortChunk.AppendBytes("12345", 5);
  plugin.AddPresetFromChunk("Broken", shortChunk);
  plugin.SetValues(0.3, 7, 1, 1);
  const auto slots = plugin.Slots();
  for (int index : {-1, 4, 0}) {
    EXPECT_FALSE(plugin.SelectPreset(index)) << index;
    EXPECT_EQ(plugin.mActivePreset, 0);
    EXPECT_EQ(plugin.Values(), (std::vector<double>{0.3, 7, 1, 1}));
    EXPECT_EQ(plugin.Slots(), slots);
  }
}

TEST(PresetSlots, AddFromValuesTakesOneTypedValuePerParameter) {
  TestPlugin plugin(2);
  EXPECT_FALSE(plugin.AddPresetFromValues("Short", std::vector<double>{0.1, 2, 1}));
  EXPECT_FALSE(plugin.AddPresetFromValues("NaN", std::vector<double>{0.1, 2, 1, std::nan("")}));
  EXPECT_TRUE(plugin.AddPresetFromValues("One", std::vector<double>{0.1, 2, 1, 2}));
  EXPECT_TRUE(plugin.AddPresetFromValues("Two", std::vector<double>{0.2, 3, 0, 1}));
  EXPECT_FALSE(plugin.AddPresetFromValues("Three", std::vector<double>{0.3, 4, 0, 0}));  // all stored
  EXPECT_EQ(plugin.Slots()[1], TestPlugin::Slot("Two", true, StateOf({0.2, 3, 0, 1})));
}

TEST(PresetSlots, AddFromNamedValuesKeepsCurrentValuesForTheOthers) {
  TestPlugin plugin;
  plugin.SetValues(0.4, 6, 1, 1);
  const TestPlugin::INamedParamValue named[] = {{testplugin::kShape, 2}, {testplugin::kCutoff, 9.999e-08}};
  ASSERT_TRUE(plugin.AddPresetFromNamedValues("Named", named));
  // a value that happens to equal an internal marker is kept as given
  EXPECT_EQ(std::get<2>(plugin.Slots()[0]), StateOf({9.999e-08, 6, 1, 2}));
  const TestPlugin::INamedParamValue bad[] = {{7, 1.0}};
  EXPECT_FALSE(plugin.AddPresetFromNamedValues("Bad", bad));
  EXPECT_FALSE(std::get<1>(plugin.Slots()[1]));
}

TEST(PresetSlots, AddFromBase64FillsExactlyTheDeclaredSize) {
  TestPlugin plugin;
  ASSERT_TRUE(plugin.AddPresetFromBase64("Blob", "Zm9v", 6));  // "foo"
  EXPECT_EQ(std::get<2>(plugin.Slots()[0]), (Bytes{'f', 'o', 'o', 0, 0, 0}));
  ASSERT_TRUE(plugin.AddPresetFromBase64("Cut", "Zm9vYmFy", 2));
  EXPECT_EQ(std::get<2>(plugin.Slots()[1]), (Bytes{'f', 'o'}));
  EXPECT_FALSE(plugin.AddPresetFromBase64("Negative", "Zm9v", -1));
  EXPECT_FALSE(std::get<1>(plugin.Slots()[2]));
}

TEST(PresetSlots, LongNamesAreCutTo255Characters) {
  TestPlugin plugin;
  const std::string longName(400, 'n');
  plugin.AddPresetFromValues(longName.c_str(), std::vector<double>{0.1, 2, 1, 2});
  EXPECT_EQ(std::string(plugin.PresetNameAt(0)), longName.substr(0, 255));
}

TEST(PresetSlots, FillStoreAndRemove) {
  TestPlugin plugin(5);
  plugin.SetValues(0.6, 2, 0, 0);
  plugin.FillUnusedPresets("Init", 2);
  plugin.FillUnusedPresets(nullptr, 1);
  EXPECT_EQ(plugin.Slots()[1], TestPlugin::Slot("Init", true, StateOf({0.6, 2, 0, 0})));
  EXPECT_STREQ(plugin.PresetNameAt(2), "Empty");
  EXPECT_FALSE(std::get<1>(plugin.Slots()[3]));

  plugin.mActivePreset = 2;
  plugin.SetValues(0.7, 3, 1, 1);
  plugin.StoreCurrentPreset("Mine");
  EXPECT_EQ(plugin.Slots()[2], TestPlugin::Slot("Mine", true, StateOf({0.7, 3, 1, 1})));  // replaced, not appended

  plugin.RemoveUnusedPresets();
  ASSERT_EQ(plugin.NPresets(), 3);
  EXPECT_EQ(plugin.mActivePreset, 2);  // still "Mine"
  plugin.FillAllUnusedPresets();
  EXPECT_EQ(plugin.NPresets(), 3);
}

// ---- bank chunk -------------------------------------------------------------------------------

void MakeVariedSlots(TestPlugin& plugin) {
  plugin.AddPresetFromValues("Zero", std::vector<double>{0.1, 1, 0, 0});
  plugin.AddPresetFromValues("", std::vector<double>{0.2, 2, 1, 1});
  plugin.AddPresetFromValues("Two", std::vector<double>{0.3, 3, 0, 2});
  plugin.mActivePreset = 1;
}

TEST(BankChunk, RoundTripIntoAFreshPlugin) {
  TestPlugin source;
  MakeVariedSlots(source);
  IDataChunk bank;
  ASSERT_TRUE(source.WriteBankChunk(bank));
  // four records of a length, a name, a flag; three stored states of 32 bytes
  EXPECT_EQ(bank.ByteCount(), 3 * 32 + 4 * 5 + 4 + 0 + 3 + 5);

  TestPlugin target;
  target.mActivePreset = 2;
  EXPECT_EQ(target.ReadBankChunk(bank, 0), bank.ByteCount());
  EXPECT_EQ(target.Slots(), source.Slots());
  EXPECT_EQ(target.Values(), (std::vector<double>{0.3, 3, 0, 2}));  // the current slot, selected again
  IDataChunk again;
  ASSERT_TRUE(target.WriteBankChunk(again));
  EXPECT_EQ(ChunkBytes(again), ChunkBytes(bank));
}

TEST(BankChunk, DamagedChunksChangeNothing) {
  TestPlugin source;
  MakeVariedSlots(source);
  IDataChunk bank;
  source.WriteBankChunk(bank);
  const Bytes good = ChunkBytes(bank);

  TestPlugin target;
  target.AddPresetFromValues("Keep", std::vector<double>{0.9, 9, 1, 2});
  target.SetValues(0.5, 5, 1, 1);
  const auto slots = target.Slots();
  const auto values = target.Values();
  auto expectUnchanged = [&](const Bytes& bytes, const char* what, size_t n) {
    IDataChunk damaged;
    damaged.AppendBytes(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(target.ReadBankChunk(damaged, 0), -1) << what << " " << n;
    EXPECT_EQ(target.Slots(), slots) << what << " " << n;
    EXPECT_EQ(target.Values(), values) << what << " " << n;
  };
  for (size_t len = 0; len < good.size(); ++len)
    expectUnchanged(Bytes(good.begin(), good.begin() + len), "truncated at", len);
  Bytes nan = good;
  const double notANumber = std::nan("");
  std::memcpy(&nan[4 + 4 + 1], &notANumber, 8);  // first value of slot 0
  expectUnchanged(nan, "NaN value", 0);
  Bytes negative = good;
  std::memset(&negative[0], 0xFF, 4);  // name length -1
  expectUnchanged(negative, "negative name length", 0);
  IDataChunk any;
  EXPECT_EQ(target.ReadBankChunk(any, -1), -1);
}

// ---- program files ----------------------------------------------------------------------------

TEST(ProgramFile, ValueFormHoldsTheNormalisedValues) {
  TestPlugin plugin;
  plugin.SetValues(0.25, 5, 1, 2);
  plugin.SelectPreset(0);
  const std::string path = TempPath("values.fxp");
  ASSERT_TRUE(plugin.SaveProgramFile(path.c_str()));
  const Bytes f = ReadFile(path);
  ASSERT_EQ(f.size(), 56u + 16u);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "CcnK");
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 12), "FxCk");
  EXPECT_EQ(Be32(f, 16), static_cast<uint32_t>(testplugin::kCode));
  EXPECT_EQ(Be32(f, 20), 21003u);
  EXPECT_EQ(Be32(f, 24), 4u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&f[28]), "user preset 1");
  EXPECT_EQ(BeFloat(f, 56), 0.25f);
  EXPECT_EQ(BeFloat(f, 60), 0.5f);
  EXPECT_EQ(BeFloat(f, 64), 1.0f);
  EXPECT_EQ(BeFloat(f, 68), 1.0f);

  TestPlugin other;
  ASSERT_TRUE(other.LoadProgramFile(path.c_str()));
  EXPECT_EQ(other.Values(), (std::vector<double>{0.25, 5, 1, 2}));
  EXPECT_EQ(other.Count("list changed"), 1);

  TestPlugin slotless(0);  // no slot to hold it: the values still arrive and are announced
  ASSERT_TRUE(slotless.LoadProgramFile(path.c_str()));
  EXPECT_EQ(slotless.Values(), (std::vector<double>{0.25, 5, 1, 2}));
  EXPECT_EQ(slotless.Count("changed 1 origin 2"), 1);
}

TEST(ProgramFile, ChunkFormCarriesTheStateChunk) {
  TestPlugin plugin(4, /*chunked*/ true);
  plugin.SetValues(0.125, 7, 0, 1);
  const std::string path = TempPath("chunk.fxp");
  ASSERT_TRUE(plugin.SaveProgramFile(path.c_str()));
  const Bytes f = ReadFile(path);
  ASSERT_EQ(f.size(), 60u + 8u + 32u);
  EXPECT_EQ(Be32(f, 4), f.size());
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 12), "FPCh");
  EXPECT_EQ(Be32(f, 56), 40u);
  EXPECT_EQ(std::string(f.begin() + 60, f.begin() + 64), "tffp");
  EXPECT_EQ(LeDouble(f, 68), 0.125);
  EXPECT_EQ(LeDouble(f, 76), 7.0);

  TestPlugin chunked(4, true), plain(4, false);
  EXPECT_TRUE(chunked.LoadProgramFile(path.c_str()));
  EXPECT_EQ(chunked.Values(), (std::vector<double>{0.125, 7, 0, 1}));
  EXPECT_FALSE(plain.LoadProgramFile(path.c_str()));  // the chunk form needs a chunked plug-in
}

TEST(ProgramFile, LoadingIntoAnUnstoredSlotStoresOneStateAndKeepsTheBankSound) {
  TestPlugin source;
  source.SetValues(0.75, 9, 1, 2);  // exact in the file's 32-bit floats
  source.AddPresetFromValues("Lead", source.Values());
  source.mActivePreset = 0;
  const std::string path = TempPath("lead.fxp");
  ASSERT_TRUE(source.SaveProgramFile(path.c_str()));

  TestPlugin target;
  target.AddPresetFromValues("First", std::vector<double>{0.1, 1, 0, 0});
  target.mActivePreset = 2;  // not stored yet
  ASSERT_TRUE(target.LoadProgramFile(path.c_str()));
  EXPECT_EQ(target.Slots()[2], TestPlugin::Slot("Lead", true, StateOf({0.75, 9, 1, 2})));

  IDataChunk bank;
  ASSERT_TRUE(target.WriteBankChunk(bank));
  TestPlugin copy;
  copy.mActivePreset = 2;
  ASSERT_EQ(copy.ReadBankChunk(bank, 0), bank.ByteCount());
  EXPECT_EQ(copy.Slots(), target.Slots());
  EXPECT_EQ(copy.Values(), (std::vector<double>{0.75, 9, 1, 2}));
}

TEST(ProgramFile, DamagedFilesChangeNothing) {
  TestPlugin source;
  source.SetValues(0.25, 5, 1, 2);
  const std::string path = TempPath("good.fxp"), bad = TempPath("bad.fxp");
  ASSERT_TRUE(source.SaveProgramFile(path.c_str()));
  const Bytes good = ReadFile(path);

  TestPlugin target;
  target.AddPresetFromValues("Keep", std::vector<double>{0.9, 9, 1, 1});
  const auto slots = target.Slots();
  const auto values = target.Values();
  auto expectRefused = [&](const Bytes& bytes, const std::string& what) {
    WriteFile(bad, bytes);
    EXPECT_FALSE(target.LoadProgramFile(bad.c_str())) << what;
    EXPECT_EQ(target.Slots(), slots) << what;
    EXPECT_EQ(target.Values(), values) << what;
  };
  for (size_t len = 0; len < good.size(); ++len)
    expectRefused(Bytes(good.begin(), good.begin() + len), "truncated at " + std::to_string(len));
  Bytes damaged = good;
  damaged[1] = 'x';
  expectRefused(damaged, "magic");
  damaged = good;
  damaged[19] ^= 1;
  expectRefused(damaged, "unique code");
  damaged = good;
  PutFloat(damaged, 60, std::numeric_limits<float>::quiet_NaN());
  expectRefused(damaged, "NaN");
  for (const char* path : {"", "/nonexistent-folder/x.fxp"}) EXPECT_FALSE(target.LoadProgramFile(path));
  EXPECT_FALSE(target.LoadProgramFile(nullptr));
}

// ---- bank files -------------------------------------------------------------------------------

TEST(BankFile, BothFormsRoundTrip) {
  for (bool chunked : {false, true}) {
    TestPlugin source(4, chunked);
    source.AddPresetFromValues("Zero", std::vector<double>{0.25, 1, 0, 0});
    source.AddPresetFromValues("One", std::vector<double>{0.5, 2, 1, 1});
    source.SelectPreset(1);
    const std::string path = TempPath(chunked ? "chunk.fxb" : "values.fxb");
    ASSERT_TRUE(source.SaveBankFile(path.c_str()));
    const Bytes f = ReadFile(path);
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 12), chunked ? "FBCh" : "FxBk");
    EXPECT_EQ(Be32(f, 24), 4u);
    EXPECT_EQ(Be32(f, 28), 1u);
    if (!chunked) {
      ASSERT_EQ(f.size(), 156u + 4 * (56 + 16));
      EXPECT_STREQ(reinterpret_cast<const char*>(&f[156 + 72 + 28]), "One");
      EXPECT_EQ(BeFloat(f, 156 + 72 + 56), 0.5f);
      EXPECT_EQ(BeFloat(f, 156 + 3 * 72 + 56), 0.0f);  // an empty slot's values are 0
    }

    TestPlugin target(4, chunked);
    target.mActivePreset = 1;
    ASSERT_TRUE(target.LoadBankFile(path.c_str())) << chunked;
    EXPECT_EQ(target.mActivePreset, 1);
    EXPECT_EQ(target.Values(), (std::vector<double>{0.5, 2, 1, 1}));
    EXPECT_EQ(target.Slots()[0], source.Slots()[0]) << chunked;
    EXPECT_EQ(target.Slots()[1], source.Slots()[1]) << chunked;
  }
}

TEST(BankFile, ValueBankWithMoreProgramsThanSlotsStopsAtTheSlotCount) {
  TestPlugin big(6);
  for (int i = 0; i < 6; ++i)
    big.AddPresetFromValues(("P" + std::to_string(i)).c_str(), std::vector<double>{0.125 * i, double(i), 0, 0});
  big.SelectPreset(1);
  const std::string path = TempPath("six.fxb");
  ASSERT_TRUE(big.SaveBankFile(path.c_str()));

  TestPlugin small(4);
  small.mActivePreset = 3;
  ASSERT_TRUE(small.LoadBankFile(path.c_str()));
  EXPECT_EQ(small.NPresets(), 4);
  EXPECT_STREQ(small.PresetNameAt(3), "P3");
  EXPECT_EQ(small.mActivePreset, 1);  // the file's current program, not the slot current before
  EXPECT_EQ(small.Values(), (std::vector<double>{0.125, 1, 0, 0}));
}

TEST(BankFile, DamagedFilesChangeNothing) {
  TestPlugin source;
  source.AddPresetFromValues("Zero", std::vector<double>{0.25, 1, 0, 0});
  const std::string path = TempPath("good.fxb"), bad = TempPath("bad.fxb");
  ASSERT_TRUE(source.SaveBankFile(path.c_str()));
  const Bytes good = ReadFile(path);

  TestPlugin target;
  target.AddPresetFromValues("Keep", std::vector<double>{0.9, 9, 1, 1});
  const auto slots = target.Slots();
  const auto values = target.Values();
  auto expectRefused = [&](const Bytes& bytes, const std::string& what) {
    WriteFile(bad, bytes);
    EXPECT_FALSE(target.LoadBankFile(bad.c_str())) << what;
    EXPECT_EQ(target.Slots(), slots) << what;
    EXPECT_EQ(target.Values(), values) << what;
  };
  for (size_t len = 0; len < good.size(); len += (len < 300 ? 1 : 7))
    expectRefused(Bytes(good.begin(), good.begin() + len), "truncated at " + std::to_string(len));
  Bytes damaged = good;
  PutFloat(damaged, 156 + 3 * 72 + 60, std::numeric_limits<float>::infinity());  // last program
  expectRefused(damaged, "infinite value in the last program");
  damaged = good;
  damaged[156 + 72 + 27] = 5;  // second record's parameter count
  expectRefused(damaged, "wrong parameter count");
  damaged = good;
  damaged[27] = 0;  // no programs
  expectRefused(damaged, "no programs");
}

// ---- dumps and failed writes ------------------------------------------------------------------

TEST(PresetDumps, WriteOneStatementEach) {
  TestPlugin plugin;
  plugin.SetValues(0.25, 5, 1, 2);
  plugin.SelectPreset(0);
  const std::string path = TempPath("dump.txt");
  std::remove(path.c_str());
  ASSERT_TRUE(plugin.DumpPresetValues(path.c_str()));
  const char* ids[] = {"kCutoff", "kVoices", "kMono", "kShape"};
  ASSERT_TRUE(plugin.DumpPresetNamedValues(path.c_str(), ids));
  EXPECT_FALSE(plugin.DumpPresetNamedValues(path.c_str(), std::span(ids).first(3)));
  ASSERT_TRUE(plugin.DumpPresetBase64(path.c_str()));
  const std::string base64 = EncodeBase64(StateOf({0.25, 5, 1, 2}));
  EXPECT_EQ(ReadText(path),
            "MakePreset(\"user preset 1\", 0.250000, 5, true, 2);\n"
            "  MakePresetFromNamedParams(\"user preset 1\", 4,\n"
            "    kCutoff, 0.250000,\n    kVoices, 5,\n    kMono, true,\n    kShape, 2);\n"
            "MakePresetFromBlob(\"user preset 1\", \"" + base64 + "\", 32);\n");
}

TEST(PresetFiles, FailedWritesAreReported) {
  TestPlugin plugin;
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(plugin.SaveProgramFile("/dev/full"));
  EXPECT_FALSE(plugin.SaveBankFile("/dev/full"));
  EXPECT_FALSE(plugin.DumpPresetValues("/dev/full"));
  EXPECT_FALSE(plugin.SaveProgramFile(""));
  EXPECT_FALSE(plugin.SaveBankFile(nullptr));
}

}  // namespace
