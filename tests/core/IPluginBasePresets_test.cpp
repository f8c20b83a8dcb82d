/*
 * Covers a plug-in's preset slots and the ways they leave it: the bank chunk, program and bank
 * files, and dumps as source text. Cases fill slots, write them out, then read the bytes back with
 * a second plug-in or with the small decoders below, which spell out the layouts on their own. A
 * slot compares as a tuple of name, stored flag and state bytes, and a state is the parameter
 * values as consecutive doubles. Files come in a value form with normalised 32-bit floats and a
 * chunk form that carries the state itself. Damaged input must leave slots and values alone.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresetFileBytes.h"
#include "PresetFileFormat.h"
#include "TestPlugin.h"
#include "compat/TempFolder.h"

namespace
{

using namespace iplug;
using testplugin::TestPlugin;
using namespace presetbytes;
using Bytes = std::vector<uint8_t>;

// Files live in a folder of this process's own: other runs of these tests may be going at once.
std::string TempPath(const char* name)
{
  // Static, so all calls in the process share one folder and a file written under a name is found
  // again under it.
  static const TempFolder folder;
  return (folder.Path() / name).string();
}

Bytes ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const std::string& path, const Bytes& bytes)
{
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
std::string ReadText(const std::string& path)
{
  const Bytes b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

double LeDouble(const Bytes& b, size_t at)
{
  // Copied byte by byte because offsets such as 68 in a file need not suit a double's alignment.
  // The bytes are taken in host order.
  double d;
  std::memcpy(&d, &b.at(at), 8);
  return d;
}
Bytes StateOf(const std::vector<double>& values)
{
  // Eight bytes a value, so the four parameters used here give the 32-byte state that the size
  // checks below count on.
  Bytes b(values.size() * 8);
  std::memcpy(b.data(), values.data(), b.size());
  return b;
}
Bytes ChunkBytes(const IDataChunk& chunk)
{
  return Bytes(chunk.Get(), chunk.Get() + chunk.ByteCount());
}
std::string NameField(const std::string& name)
{
  // Pads with zero bytes to the 28 that a program name takes in a file. The name may not be longer
  // than that: the subtraction is unsigned and would wrap.
  return name + std::string(28 - name.size(), '\0');
}

// The fields that open every program file, bank file and value-form program record.
struct CcnKHeader
{
  std::string magic;
  uint32_t size;
  std::string form;
  uint32_t formatVersion, uniqueCode, pluginVersion, count;
};
CcnKHeader HeaderAt(const Bytes& f, size_t at)
{
  // The numbers are big-endian and relative to `at`, so the same reader serves a file's own header
  // at 0 and the program records inside a bank, the second of which starts at 156 + 72 = 228.
  return {Chars(f, at, 4),  Be32(f, at + 4),  Chars(f, at + 8, 4), Be32(f, at + 12),
          Be32(f, at + 16), Be32(f, at + 20), Be32(f, at + 24)};
}

// The opaque chunk of a chunk-form file: "tffp", the bytes 00 00 01 00, then the payload.
Bytes OpaquePayload(const Bytes& f, size_t at, size_t size)
{
  EXPECT_EQ(Chars(f, at, 4), "tffp");
  EXPECT_EQ(Chars(f, at + 4, 4), std::string("\0\0\1\0", 4));
  // A size reaching past the file, or too small for the 8 leading bytes, gives an empty payload.
  // The caller's comparison then fails instead of the iterators running out of the vector.
  if (at + size > f.size() || size < 8)
    return {};
  return Bytes(f.begin() + at + 8, f.begin() + at + size);
}

// The bank chunk, slot by slot: int32 name length in host order, the name, a stored byte, and
// the state when stored.
std::vector<TestPlugin::Slot> BankChunkSlots(const Bytes& chunk, int slotCount, size_t stateBytes)
{
  std::vector<TestPlugin::Slot> slots;
  size_t at = 0;
  // Stops early when fewer than 4 bytes remain for a name length, so a short chunk yields too few
  // slots rather than a read past the end.
  for (int i = 0; i < slotCount && at + 4 <= chunk.size(); ++i)
  {
    int32_t length;
    std::memcpy(&length, &chunk[at], 4);
    const std::string name = Chars(chunk, at + 4, static_cast<size_t>(length));
    at += 4 + static_cast<size_t>(length);
    const bool stored = Chars(chunk, at, 1) == std::string(1, '\1');
    at += 1;
    const std::string state = stored ? Chars(chunk, at, stateBytes) : "";
    // A slot that is not stored has no state bytes at all; the next record follows its flag
    // directly.
    at += stored ? stateBytes : 0;
    slots.emplace_back(name, stored, Bytes(state.begin(), state.end()));
  }
  // Bytes left over mean that a record was longer than expected, for example a slot holding two
  // states.
  EXPECT_EQ(at, chunk.size()) << "bank chunk length";
  return slots;
}

// A plug-in's bank chunk read into a fresh plug-in with the same current slot gives the same
// slots, and the current slot's values.
void ExpectBankChunkReadsBackWhole(TestPlugin& source)
{
  IDataChunk bank;
  ASSERT_TRUE(source.WriteBankChunk(bank));
  TestPlugin copy;
  // Reading a bank ends by selecting the current slot again, so both plug-ins need the same one
  // before their values can agree. The source's own values must also match its current slot.
  copy.mActivePreset = source.mActivePreset;
  // The return value is the position after the bank; starting from 0 that is the whole chunk.
  ASSERT_EQ(copy.ReadBankChunk(bank, 0), bank.ByteCount());
  EXPECT_EQ(copy.Slots(), source.Slots());
  EXPECT_EQ(copy.Values(), source.Values());
}

// ---- selection and filling ---------------------------------------------------------------------

TEST(PresetSlots, SelectingUnstoredSlotsMakesNumberedUserPresets)
{
  TestPlugin plugin;
  plugin.SetValues(0.25, 3, 1, 2);
  ASSERT_TRUE(plugin.SelectPreset(2));
  // The number counts user presets in the order they were made and ignores the slot index: slot 2
  // becomes 1 and slot 0 becomes 2.
  EXPECT_STREQ(plugin.PresetNameAt(2), "user preset 1");
  EXPECT_EQ(plugin.mActivePreset, 2);
  plugin.SetValues(0.75, 5, 0, 1);
  ASSERT_TRUE(plugin.SelectPreset(0));
  EXPECT_STREQ(plugin.PresetNameAt(0), "user preset 2");
  // Each holds exactly one state: the values current when it was first selected.
  const auto slots = plugin.Slots();
  EXPECT_EQ(std::get<2>(slots[2]), StateOf({0.25, 3, 1, 2}));
  EXPECT_EQ(std::get<2>(slots[0]), StateOf({0.75, 5, 0, 1}));

  // Values that match neither slot, so the ones found after selecting can only come from slot 2's
  // state. Clearing the log limits the counts below to that one selection.
  plugin.SetValues(0.1, 1, 0, 0);
  plugin.log.clear();
  ASSERT_TRUE(plugin.SelectPreset(2));
  EXPECT_EQ(plugin.Values(), (std::vector<double>{0.25, 3, 1, 2}));
  EXPECT_EQ(plugin.Count("changed 0 origin 2"), 1);
  EXPECT_EQ(plugin.Count("restored"), 1);
}

TEST(PresetSlots, SelectionByNameIsExact)
{
  TestPlugin plugin;
  plugin.AddPresetFromValues("Bass", std::vector<double>{0.2, 2, 0, 1});
  plugin.AddPresetFromValues("Lead", std::vector<double>{0.9, 1, 1, 2});
  EXPECT_TRUE(plugin.SelectPreset("Lead"));
  EXPECT_EQ(plugin.mActivePreset, 1);
  // A different case, a prefix, an empty name and null must all miss. The cast gives the null the
  // same type as the other entries, without which the list has no common type.
  for (const char* name : {"lead", "Lea", "", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(plugin.SelectPreset(name)) << (name ? name : "null");
  EXPECT_EQ(plugin.mActivePreset, 1);
  // Index 4 is one past the last of the four slots. Out of range gives an empty string, not null.
  EXPECT_STREQ(plugin.PresetNameAt(4), "");
  EXPECT_STREQ(plugin.PresetNameAt(-1), "");
}

TEST(PresetSlots, RefusedSelectionChangesNothing)
{
  TestPlugin plugin;
  IDataChunk shortChunk;
  // Five bytes cannot hold the 32-byte state. Adding the chunk does not reveal that; selecting the
  // slot does.
  shortChunk.AppendBytes("12345", 5);
  plugin.AddPresetFromChunk("Broken", shortChunk);
  plugin.SetValues(0.3, 7, 1, 1);
  const auto slots = plugin.Slots();
  // Two indices outside the four slots, then the slot whose state is too short. The last is the
  // harder case, since restoring begins before the shortage has to be noticed.
  for (int index : {-1, 4, 0})
  {
    EXPECT_FALSE(plugin.SelectPreset(index)) << index;
    EXPECT_EQ(plugin.mActivePreset, 0);
    EXPECT_EQ(plugin.Values(), (std::vector<double>{0.3, 7, 1, 1}));
    EXPECT_EQ(plugin.Slots(), slots);
  }
}

TEST(PresetSlots, AddFromValuesTakesOneTypedValuePerParameter)
{
  // Only two slots, so the refused "Short" and "NaN" must not use one up: "One" and "Two" still
  // fit and "Three" does not.
  TestPlugin plugin(2);
  EXPECT_FALSE(plugin.AddPresetFromValues("Short", std::vector<double>{0.1, 2, 1}));
  EXPECT_FALSE(plugin.AddPresetFromValues("NaN", std::vector<double>{0.1, 2, 1, std::nan("")}));
  EXPECT_TRUE(plugin.AddPresetFromValues("One", std::vector<double>{0.1, 2, 1, 2}));
  EXPECT_TRUE(plugin.AddPresetFromValues("Two", std::vector<double>{0.2, 3, 0, 1}));
  EXPECT_FALSE(
      plugin.AddPresetFromValues("Three", std::vector<double>{0.3, 4, 0, 0}));  // all stored
  EXPECT_EQ(plugin.Slots()[1], TestPlugin::Slot("Two", true, StateOf({0.2, 3, 0, 1})));
}

TEST(PresetSlots, AddFromNamedValuesKeepsCurrentValuesForTheOthers)
{
  TestPlugin plugin;
  plugin.SetValues(0.4, 6, 1, 1);
  // Given in a different order from the parameters, and only two of the four. Voices and mono are
  // filled from the current values, 6 and 1.
  const TestPlugin::INamedParamValue named[] = {{testplugin::kShape, 2},
                                                {testplugin::kCutoff, 9.999e-08}};
  ASSERT_TRUE(plugin.AddPresetFromNamedValues("Named", named));
  // a value that happens to equal an internal marker is kept as given
  EXPECT_EQ(std::get<2>(plugin.Slots()[0]), StateOf({9.999e-08, 6, 1, 2}));
  // There is no parameter 7, and the slot that would have been used must stay unstored.
  const TestPlugin::INamedParamValue bad[] = {{7, 1.0}};
  EXPECT_FALSE(plugin.AddPresetFromNamedValues("Bad", bad));
  EXPECT_FALSE(std::get<1>(plugin.Slots()[1]));
}

TEST(PresetSlots, AddFromBase64FillsExactlyTheDeclaredSize)
{
  TestPlugin plugin;
  // Three decoded bytes against a declared six: the rest is zero.
  ASSERT_TRUE(plugin.AddPresetFromBase64("Blob", "Zm9v", 6));  // "foo"
  EXPECT_EQ(std::get<2>(plugin.Slots()[0]), (Bytes{'f', 'o', 'o', 0, 0, 0}));
  // Decodes to the six bytes "foobar", of which only the declared two are kept.
  ASSERT_TRUE(plugin.AddPresetFromBase64("Cut", "Zm9vYmFy", 2));
  EXPECT_EQ(std::get<2>(plugin.Slots()[1]), (Bytes{'f', 'o'}));
  EXPECT_FALSE(plugin.AddPresetFromBase64("Negative", "Zm9v", -1));
  EXPECT_FALSE(std::get<1>(plugin.Slots()[2]));
}

TEST(PresetSlots, LongNamesAreCutTo255Characters)
{
  TestPlugin plugin;
  const std::string longName(400, 'n');
  plugin.AddPresetFromValues(longName.c_str(), std::vector<double>{0.1, 2, 1, 2});
  EXPECT_EQ(std::string(plugin.PresetNameAt(0)), longName.substr(0, 255));
}

TEST(PresetSlots, FillStoreAndRemove)
{
  TestPlugin plugin(5);
  plugin.SetValues(0.6, 2, 0, 0);
  // Takes the first two unstored slots, 0 and 1. The next call continues at slot 2, where a null
  // name becomes "Empty".
  plugin.FillUnusedPresets("Init", 2);
  plugin.FillUnusedPresets(nullptr, 1);
  EXPECT_EQ(plugin.Slots()[1], TestPlugin::Slot("Init", true, StateOf({0.6, 2, 0, 0})));
  EXPECT_STREQ(plugin.PresetNameAt(2), "Empty");
  EXPECT_FALSE(std::get<1>(plugin.Slots()[3]));

  // Set directly, so that storing acts on slot 2 without a selection first restoring that slot's
  // values.
  plugin.mActivePreset = 2;
  plugin.SetValues(0.7, 3, 1, 1);
  plugin.StoreCurrentPreset("Mine");
  EXPECT_EQ(plugin.Slots()[2],
            TestPlugin::Slot("Mine", true, StateOf({0.7, 3, 1, 1})));  // replaced, not appended

  // Slots 3 and 4 were not filled, so five slots shrink to three.
  plugin.RemoveUnusedPresets();
  ASSERT_EQ(plugin.NPresets(), 3);
  EXPECT_EQ(plugin.mActivePreset, 2);  // still "Mine"
  // No unstored slot is left, so there is nothing to fill and the list does not grow.
  plugin.FillAllUnusedPresets();
  EXPECT_EQ(plugin.NPresets(), 3);
}

TEST(PresetSlots, RemovingTheCurrentSlotLeavesACurrentIndexInRange)
{
  struct Case
  {
    int stored;  // slots 0 .. stored - 1 hold presets, of 5
    int current;
    int expectedCount, expectedCurrent;
  };
  // A current slot that survives keeps its index. With two stored and slot 3 current, the index
  // drops to the last one left, 1. With none stored the list is empty and the index becomes 0.
  for (const Case c : {Case{3, 1, 3, 1}, Case{2, 3, 2, 1}, Case{0, 2, 0, 0}})
  {
    TestPlugin plugin(5);
    for (int i = 0; i < c.stored; ++i)
      plugin.AddPresetFromValues("P", std::vector<double>{0.1, 1, 0, 0});
    plugin.mActivePreset = c.current;
    plugin.RemoveUnusedPresets();
    EXPECT_EQ(plugin.NPresets(), c.expectedCount) << c.stored << " " << c.current;
    EXPECT_EQ(plugin.mActivePreset, c.expectedCurrent) << c.stored << " " << c.current;
  }
}

TEST(PresetSlots, BecomingAUserPresetReplacesWhatTheSlotHeld)
{
  TestPlugin plugin;
  plugin.mActivePreset = 1;
  plugin.SetValues(0.6, 6, 0, 0);
  plugin.StoreCurrentPreset();  // fills the chunk of a slot that stays not stored
  ASSERT_FALSE(std::get<1>(plugin.Slots()[1]));
  plugin.SetValues(0.7, 7, 1, 1);
  // Selecting must clear the leftover chunk before writing the new state. Appending would leave 64
  // bytes, and a reader expecting 32 would lose its place in every later record.
  ASSERT_TRUE(plugin.SelectPreset(1));
  EXPECT_EQ(plugin.Slots()[1], TestPlugin::Slot("user preset 1", true, StateOf({0.7, 7, 1, 1})));
  ExpectBankChunkReadsBackWhole(plugin);  // one state per stored slot
}

// ---- bank chunk -------------------------------------------------------------------------------

void MakeVariedSlots(TestPlugin& plugin)
{
  plugin.AddPresetFromValues("Zero", std::vector<double>{0.1, 1, 0, 0});
  // An empty name is deliberate: it gives a record whose name length is 0 and lets the file cases
  // see how an unnamed program is treated.
  plugin.AddPresetFromValues("", std::vector<double>{0.2, 2, 1, 1});
  plugin.AddPresetFromValues("Two", std::vector<double>{0.3, 3, 0, 2});
  // Assigned without selecting, so the live values do not become those of slot 1.
  plugin.mActivePreset = 1;
}

TEST(BankChunk, RoundTripIntoAFreshPlugin)
{
  TestPlugin source;
  MakeVariedSlots(source);
  IDataChunk bank;
  ASSERT_TRUE(source.WriteBankChunk(bank));
  // four records of a length, a name, a flag; three stored states of 32 bytes
  EXPECT_EQ(bank.ByteCount(), 3 * 32 + 4 * 5 + 4 + 0 + 3 + 5);

  TestPlugin target;
  // Not the source's current slot, so the values below show that the reader's own selection
  // decides.
  target.mActivePreset = 2;
  EXPECT_EQ(target.ReadBankChunk(bank, 0), bank.ByteCount());
  EXPECT_EQ(target.Slots(), source.Slots());
  EXPECT_EQ(target.Values(),
            (std::vector<double>{0.3, 3, 0, 2}));  // the current slot, selected again
  IDataChunk again;
  ASSERT_TRUE(target.WriteBankChunk(again));
  EXPECT_EQ(ChunkBytes(again), ChunkBytes(bank));
}

TEST(BankChunk, DamagedChunksChangeNothing)
{
  TestPlugin source;
  MakeVariedSlots(source);
  IDataChunk bank;
  source.WriteBankChunk(bank);
  const Bytes good = ChunkBytes(bank);

  TestPlugin target;
  target.AddPresetFromValues("Keep", std::vector<double>{0.9, 9, 1, 2});
  // Different from the stored "Keep", so reselecting the slot after a failed read would be
  // noticed.
  target.SetValues(0.5, 5, 1, 1);
  const auto slots = target.Slots();
  const auto values = target.Values();
  // Reads the bytes into the same target each time; a change caused by one damaged chunk would
  // also fail the checks for the ones after it.
  auto expectUnchanged = [&](const Bytes& bytes, const char* what, size_t n)
  {
    IDataChunk damaged;
    damaged.AppendBytes(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(target.ReadBankChunk(damaged, 0), -1) << what << " " << n;
    EXPECT_EQ(target.Slots(), slots) << what << " " << n;
    EXPECT_EQ(target.Values(), values) << what << " " << n;
  };
  // Covers each shorter length from 0 to one byte less than the whole, so cuts fall inside
  // lengths, names, flags and states alike.
  for (size_t len = 0; len < good.size(); ++len)
    expectUnchanged(Bytes(good.begin(), good.begin() + len), "truncated at", len);
  Bytes nan = good;
  const double notANumber = std::nan("");
  // Offset 9: 4 bytes of name length, 4 for "Zero", 1 for the stored flag.
  std::memcpy(&nan[4 + 4 + 1], &notANumber, 8);  // first value of slot 0
  expectUnchanged(nan, "NaN value", 0);
  Bytes negative = good;
  // All bits set reads as -1 in either byte order. Taken as an unsigned size it would be enormous.
  std::memset(&negative[0], 0xFF, 4);  // name length -1
  expectUnchanged(negative, "negative name length", 0);
  IDataChunk any;
  // A start position before the chunk is refused as well.
  EXPECT_EQ(target.ReadBankChunk(any, -1), -1);
}

// ---- program files ----------------------------------------------------------------------------

TEST(ProgramFile, ValueFormHoldsTheNormalisedValues)
{
  TestPlugin plugin;
  plugin.SetValues(0.25, 5, 1, 2);
  // Slot 0 is unstored, so this turns the values just set into "user preset 1", the name found in
  // the file below.
  plugin.SelectPreset(0);
  const std::string path = TempPath("values.fxp");
  ASSERT_TRUE(plugin.SaveProgramFile(path.c_str()));
  const Bytes f = ReadFile(path);
  // A 56-byte header, name included, and four floats of 4 bytes.
  ASSERT_EQ(f.size(), 56u + 16u);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "CcnK");
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 12), "FxCk");
  EXPECT_EQ(Be32(f, 16), static_cast<uint32_t>(testplugin::kCode));
  EXPECT_EQ(Be32(f, 20), 21003u);
  EXPECT_EQ(Be32(f, 24), 4u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&f[28]), "user preset 1");
  EXPECT_EQ(BeFloat(f, 56), 0.25f);
  // The file holds normalised values: 5 voices are stored as 0.5, and shape 2, its highest, as
  // 1.0.
  EXPECT_EQ(BeFloat(f, 60), 0.5f);
  EXPECT_EQ(BeFloat(f, 64), 1.0f);
  EXPECT_EQ(BeFloat(f, 68), 1.0f);

  TestPlugin other;
  ASSERT_TRUE(other.LoadProgramFile(path.c_str()));
  // 0.25, 0.5 and 1 are exact in 32 bits, so the values come back without rounding error.
  EXPECT_EQ(other.Values(), (std::vector<double>{0.25, 5, 1, 2}));
  EXPECT_EQ(other.Count("list changed"), 1);

  TestPlugin slotless(0);  // no slot to hold it: the values still arrive and are announced
  ASSERT_TRUE(slotless.LoadProgramFile(path.c_str()));
  EXPECT_EQ(slotless.Values(), (std::vector<double>{0.25, 5, 1, 2}));
  EXPECT_EQ(slotless.Count("changed 1 origin 2"), 1);
}

TEST(ProgramFile, ChunkFormCarriesTheStateChunk)
{
  TestPlugin plugin(4, /*chunked*/ true);
  plugin.SetValues(0.125, 7, 0, 1);
  const std::string path = TempPath("chunk.fxp");
  ASSERT_TRUE(plugin.SaveProgramFile(path.c_str()));
  const Bytes f = ReadFile(path);
  // 60 bytes up to and including the size field, 8 leading bytes of the opaque chunk, 32 of state.
  // The header's size field counts all 100 bytes.
  ASSERT_EQ(f.size(), 60u + 8u + 32u);
  EXPECT_EQ(Be32(f, 4), f.size());
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 12), "FPCh");
  // 8 + 32: the chunk size does not include its own 4 bytes.
  EXPECT_EQ(Be32(f, 56), 40u);
  EXPECT_EQ(std::string(f.begin() + 60, f.begin() + 64), "tffp");
  // The state starts at 60 + 8 = 68 and holds real parameter values, so voices reads 7.0 at 76 and
  // not a normalised figure.
  EXPECT_EQ(LeDouble(f, 68), 0.125);
  EXPECT_EQ(LeDouble(f, 76), 7.0);

  TestPlugin chunked(4, true), plain(4, false);
  EXPECT_TRUE(chunked.LoadProgramFile(path.c_str()));
  EXPECT_EQ(chunked.Values(), (std::vector<double>{0.125, 7, 0, 1}));
  EXPECT_FALSE(plain.LoadProgramFile(path.c_str()));  // the chunk form needs a chunked plug-in
}

TEST(ProgramFile, LoadingIntoAnUnstoredSlotStoresOneStateAndKeepsTheBankSound)
{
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
  // A second state in slot 2 would throw off the reading of the bank, which the slot comparison
  // alone would not show in terms of record positions.
  ExpectBankChunkReadsBackWhole(target);
}

void PutBe32(Bytes& b, size_t at, uint32_t v)
{
  // The highest byte goes first: k = 0 shifts by 24, k = 3 by 0.
  for (int k = 0; k < 4; ++k)
    b.at(at + k) = uint8_t(v >> (24 - 8 * k));
}
void PutDouble(Bytes& b, size_t at, double d) { std::memcpy(&b.at(at), &d, 8); }

// One named way to spoil a good file. The function is a plain pointer, so the lambdas in the
// tables cannot capture anything and work with fixed offsets.
struct Damage
{
  const char* what;
  void (*apply)(Bytes&);
};

TEST(ProgramFile, ValueFormWithAnotherParameterCountLoadsValueByValue)
{
  struct Case
  {
    std::vector<float> values;
    std::vector<double> expected;
  };
  // Values are matched by index. In the first row cutoff and voices come from the file while mono
  // and shape keep the 1 and 1 set below. In the second, 0.2f is not exactly 0.2, so getting
  // exactly 2 voices depends on the parameter rounding to a whole number.
  const Case cases[] = {
      {{0.25f, 0.5f}, {0.25, 5, 1, 1}},  // fewer: the rest keep their values
      {{0.75f, 0.2f, 0.0f, 1.0f, 0.5f, 0.5f}, {0.75, 2, 0, 2}},  // more: the extra ones are ignored
  };
  for (const Case& c : cases)
  {
    // The header's parameter count follows the number of values, so the file is consistent in
    // itself and differs only from the plug-in.
    const PresetFileIdentity id{testplugin::kCode, 10000, static_cast<int32_t>(c.values.size())};
    const std::string path = TempPath("count.fxp");
    WriteFile(path, BuildProgramFile(id, ProgramValues{"Other", c.values}));
    TestPlugin plugin;
    plugin.SetValues(0.5, 5, 1, 1);
    ASSERT_TRUE(plugin.LoadProgramFile(path.c_str())) << c.values.size();
    EXPECT_EQ(plugin.Values(), c.expected) << c.values.size();
    EXPECT_EQ(plugin.Slots()[0], TestPlugin::Slot("Other", true, StateOf(c.expected)))
        << c.values.size();
  }
}

// A plug-in with a stored slot and values of its own: every damaged file loaded into it must be
// refused and change nothing.
struct RefusingPlugin
{
  explicit RefusingPlugin(bool chunked) : plugin(4, chunked)
  {
    plugin.AddPresetFromValues("Keep", std::vector<double>{0.9, 9, 1, 1});
    // Unlike the values of "Keep", so a load that fails after selecting the slot again cannot pass
    // unnoticed.
    plugin.SetValues(0.5, 5, 1, 1);
    // Taken after all set-up; each refusal is compared with these copies.
    slots = plugin.Slots();
    values = plugin.Values();
  }
  void ExpectRefused(bool bank, const Bytes& bytes, const std::string& what)
  {
    const std::string path = TempPath("damaged");
    WriteFile(path, bytes);
    EXPECT_FALSE(bank ? plugin.LoadBankFile(path.c_str()) : plugin.LoadProgramFile(path.c_str()))
        << what;
    EXPECT_EQ(plugin.Slots(), slots) << what;
    EXPECT_EQ(plugin.Values(), values) << what;
    // The log is not cleared between files, so a single announcement would fail this check and
    // those after it.
    EXPECT_EQ(plugin.Count("list changed"), 0) << what;
  }
  // Every truncation of a good file, then each damage done to it alone.
  void ExpectAllRefused(bool bank, const Bytes& good, std::span<const Damage> anyForm,
                        std::span<const Damage> thisForm)
  {
    const std::string form = plugin.mChunkedState ? "chunk form: " : "value form: ";
    // Length 0 stands for an empty file; the full length is left out because that file is good.
    for (size_t len = 0; len < good.size(); ++len)
      ExpectRefused(bank, Bytes(good.begin(), good.begin() + len),
                    form + "cut at " + std::to_string(len));
    for (std::span<const Damage> damages : {anyForm, thisForm})
      for (const Damage& d : damages)
      {
        // Starts from the good bytes each time, so damages do not add up and each must be detected
        // by itself.
        Bytes damaged = good;
        d.apply(damaged);
        ExpectRefused(bank, damaged, form + d.what);
      }
  }
  TestPlugin plugin;
  std::vector<TestPlugin::Slot> slots;
  std::vector<double> values;
};

TEST(ProgramFile, DamagedFilesChangeNothing)
{
  // These offsets lie in the header that both forms share: magic at 0, form at 8, format version
  // at 12, unique code at 16 to 19. Flipping one bit at 19 changes the code whatever its value.
  const Damage anyForm[] = {
      {"magic", [](Bytes& f) { f[1] = 'x'; }},
      {"format version", [](Bytes& f) { PutBe32(f, 12, 2); }},
      {"unique code", [](Bytes& f) { f[19] ^= 1; }},
      {"unknown form", [](Bytes& f) { f[8] = 'X'; }},
  };
  // Offset 60 is the second value, after 56 bytes of header and one float. A count of 5 needs 20
  // bytes of values where the file has 16.
  const Damage valueForm[] = {
      {"NaN value", [](Bytes& f) { PutFloat(f, 60, std::numeric_limits<float>::quiet_NaN()); }},
      {"parameter count beyond the data", [](Bytes& f) { PutBe32(f, 24, 5); }},
  };
  // 60 + 8 + 8 = 76 is the second double of the state. The chunk size is one byte too large in one
  // row, and in the next has its top bit set, which is -16 when read as signed.
  const Damage chunkForm[] = {
      {"NaN in the state", [](Bytes& f) { PutDouble(f, 60 + 8 + 8, std::nan("")); }},
      {"chunk size beyond the data", [](Bytes& f) { PutBe32(f, 56, Be32(f, 56) + 1); }},
      {"negative chunk size", [](Bytes& f) { PutBe32(f, 56, 0xFFFFFFF0u); }},
  };
  for (bool chunked : {false, true})
  {
    TestPlugin source(4, chunked);
    source.SetValues(0.25, 5, 1, 2);
    const std::string path = TempPath("good.fxp");
    ASSERT_TRUE(source.SaveProgramFile(path.c_str()));
    // Uses the same form as the source; otherwise every chunk file would be refused for its form
    // alone and the damages would go untested.
    RefusingPlugin target(chunked);
    target.ExpectAllRefused(false, ReadFile(path), anyForm,
                            chunked ? std::span<const Damage>(chunkForm)
                                    : std::span<const Damage>(valueForm));
    // An empty path and a folder that does not exist: neither can be opened. Null is tried
    // separately below.
    for (const char* p : {"", "/nonexistent-folder/x.fxp"})
      EXPECT_FALSE(target.plugin.LoadProgramFile(p));
    EXPECT_FALSE(target.plugin.LoadProgramFile(nullptr));
  }
}

// ---- bank files -------------------------------------------------------------------------------

TEST(BankFile, BothFormsRoundTrip)
{
  for (bool chunked : {false, true})
  {
    TestPlugin source(4, chunked);
    source.AddPresetFromValues("Zero", std::vector<double>{0.25, 1, 0, 0});
    source.AddPresetFromValues("One", std::vector<double>{0.5, 2, 1, 1});
    source.SelectPreset(1);
    const std::string path = TempPath(chunked ? "chunk.fxb" : "values.fxb");
    ASSERT_TRUE(source.SaveBankFile(path.c_str()));
    const Bytes f = ReadFile(path);
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 12), chunked ? "FBCh" : "FxBk");
    EXPECT_EQ(Be32(f, 24), 4u);
    // The current program's index follows the program count, at offset 28.
    EXPECT_EQ(Be32(f, 28), 1u);
    if (!chunked)
    {
      // A 156-byte bank header, then four program records of 56 + 16 = 72 bytes, 444 in all.
      ASSERT_EQ(f.size(), 156u + 4 * (56 + 16));
      // Record 1 starts at 156 + 72 = 228, its name 28 bytes later and its values 56 bytes later.
      EXPECT_STREQ(reinterpret_cast<const char*>(&f[156 + 72 + 28]), "One");
      EXPECT_EQ(BeFloat(f, 156 + 72 + 56), 0.5f);
      EXPECT_EQ(BeFloat(f, 156 + 3 * 72 + 56), 0.0f);  // an empty slot's values are 0
    }

    TestPlugin target(4, chunked);
    // Set to the file's current program beforehand, so the values can be compared in the same way
    // for both forms.
    target.mActivePreset = 1;
    ASSERT_TRUE(target.LoadBankFile(path.c_str())) << chunked;
    EXPECT_EQ(target.mActivePreset, 1);
    EXPECT_EQ(target.Values(), (std::vector<double>{0.5, 2, 1, 1}));
    // Only the two filled slots are compared: in the value form an empty slot is written as a
    // program too and comes back as a stored one.
    EXPECT_EQ(target.Slots()[0], source.Slots()[0]) << chunked;
    EXPECT_EQ(target.Slots()[1], source.Slots()[1]) << chunked;
  }
}

TEST(BankFile, ChunkFormReadsBackByItsByteTable)
{
  TestPlugin source(4, /*chunked*/ true);
  MakeVariedSlots(source);  // slots 0 to 2 stored, slot 3 not; slot 1 current
  const std::string path = TempPath("layout-chunk.fxb");
  ASSERT_TRUE(source.SaveBankFile(path.c_str()));
  const Bytes f = ReadFile(path);

  const CcnKHeader h = HeaderAt(f, 0);
  EXPECT_EQ(h.magic, "CcnK");
  // The chunk form writes the whole file's length here, while the value form checked below leaves
  // it 0.
  EXPECT_EQ(h.size, f.size());
  EXPECT_EQ(h.form, "FBCh");
  EXPECT_EQ(h.formatVersion, 2u);
  EXPECT_EQ(h.uniqueCode, static_cast<uint32_t>(testplugin::kCode));
  EXPECT_EQ(h.pluginVersion, 21003u);
  EXPECT_EQ(h.count, 4u);
  EXPECT_EQ(Be32(f, 28), 1u);
  // Zero filler from offset 36 - 4 = 32 up to 156, where the chunk size stands.
  EXPECT_EQ(Chars(f, 32, 124), std::string(124, '\0'));
  const uint32_t n = Be32(f, 156);
  // Nothing follows the chunk: 160 bytes plus its declared size is the end of the file.
  ASSERT_EQ(160 + n, f.size());
  // Decoded without the plug-in's reader, so an error made alike in writing and reading cannot
  // cancel out.
  EXPECT_EQ(BankChunkSlots(OpaquePayload(f, 160, n), 4, 32), source.Slots());
}

TEST(BankFile, ValueFormReadsBackByItsByteTable)
{
  TestPlugin source;
  // A range around zero tells a missing value (0 in the parameter's units: halfway) from 0.
  source.GetParam(testplugin::kCutoff)->SetupDouble("Pan", 0.0, -1.0, 1.0, 0.001);
  MakeVariedSlots(source);
  const std::string path = TempPath("layout-values.fxb");
  ASSERT_TRUE(source.SaveBankFile(path.c_str()));
  const Bytes f = ReadFile(path);

  const CcnKHeader h = HeaderAt(f, 0);
  EXPECT_EQ(h.magic, "CcnK");
  EXPECT_EQ(h.size, 0u);
  EXPECT_EQ(h.form, "FxBk");
  EXPECT_EQ(h.formatVersion, 2u);
  EXPECT_EQ(h.count, 4u);
  EXPECT_EQ(Be32(f, 28), 1u);
  EXPECT_EQ(Chars(f, 32, 124), std::string(124, '\0'));
  const size_t record = 56 + 4 * 4;
  ASSERT_EQ(f.size(), 156 + 4 * record);

  // The slots' stored values normalised; the slot not stored has none, so each of its values is
  // 0 normalised.
  const float expected[4][4] = {
      {0.55f, 0.1f, 0, 0}, {0.6f, 0.2f, 1, 0.5f}, {0.65f, 0.3f, 0, 1}, {0.5f, 0, 0, 0}};
  const char* names[] = {"Zero", "", "Two", "empty"};
  for (int p = 0; p < 4; ++p)
  {
    // Records follow each other without gaps, at 156, 228, 300 and 372.
    const size_t at = 156 + p * record;
    const CcnKHeader r = HeaderAt(f, at);
    EXPECT_EQ(r.magic, "CcnK") << p;
    EXPECT_EQ(r.size, 0u) << p;
    EXPECT_EQ(r.form, "FxCk") << p;
    EXPECT_EQ(r.formatVersion, 1u) << p;
    EXPECT_EQ(r.uniqueCode, static_cast<uint32_t>(testplugin::kCode)) << p;
    EXPECT_EQ(r.pluginVersion, 21003u) << p;
    EXPECT_EQ(r.count, 4u) << p;
    EXPECT_EQ(Chars(f, at + 28, 28), NameField(names[p])) << p;
    for (int i = 0; i < 4; ++i)
      EXPECT_FLOAT_EQ(BeFloat(f, at + 56 + 4 * i), expected[p][i]) << p << " " << i;
  }
}

TEST(BankFile, ValueBankNamesAnUnnamedProgramLikeSelectingItWould)
{
  TestPlugin source;
  MakeVariedSlots(source);  // slot 1 has an empty name
  const std::string path = TempPath("unnamed.fxb");
  ASSERT_TRUE(source.SaveBankFile(path.c_str()));

  TestPlugin fresh, named;
  // Both slots are filled because slot 1 is the one that meets the unnamed program; slot 0 only
  // has to be taken first.
  named.AddPresetFromValues("Mine", std::vector<double>{0.9, 9, 1, 1});
  named.AddPresetFromValues("Kept", std::vector<double>{0.9, 9, 1, 1});
  ASSERT_TRUE(fresh.LoadBankFile(path.c_str()));
  ASSERT_TRUE(named.LoadBankFile(path.c_str()));
  EXPECT_STREQ(fresh.PresetNameAt(1), "user preset 1");  // was not stored
  EXPECT_STREQ(named.PresetNameAt(1), "Kept");           // was stored: keeps its name
  EXPECT_STREQ(fresh.PresetNameAt(3), "empty");          // named "empty" in the file
  // The file has no way of marking a program as not stored, so the empty one arrives as a stored
  // preset.
  EXPECT_TRUE(std::get<1>(fresh.Slots()[3]));
}

TEST(BankFile, ValueBankWithMoreProgramsThanSlotsStopsAtTheSlotCount)
{
  TestPlugin big(6);
  for (int i = 0; i < 6; ++i)
    big.AddPresetFromValues(('P' + std::to_string(i)).c_str(),
                            std::vector<double>{0.125 * i, double(i), 0, 0});
  big.SelectPreset(1);
  const std::string path = TempPath("six.fxb");
  ASSERT_TRUE(big.SaveBankFile(path.c_str()));

  TestPlugin small(4);
  // Different from the file's current program, 1, so the check below can tell which of the two
  // won.
  small.mActivePreset = 3;
  ASSERT_TRUE(small.LoadBankFile(path.c_str()));
  EXPECT_EQ(small.NPresets(), 4);
  // The fourth program is the last to fit; P4 and P5 are dropped without failing the load.
  EXPECT_STREQ(small.PresetNameAt(3), "P3");
  EXPECT_EQ(small.mActivePreset, 1);  // the file's current program, not the slot current before
  EXPECT_EQ(small.Values(), (std::vector<double>{0.125, 1, 0, 0}));
}

TEST(BankFile, DamagedFilesChangeNothing)
{
  // Offsets in the source's files below: one stored slot named "Zero".
  const Damage anyForm[] = {
      {"magic", [](Bytes& f) { f[3] = 'k'; }},
      {"unique code", [](Bytes& f) { PutBe32(f, 16, 0); }},
      {"unknown form", [](Bytes& f) { f[9] = 'X'; }},
  };
  // The infinite value sits at 156 + 216 + 60 = 432, in the fourth record. The three before it are
  // good, so a loader that fills slots as it goes would already have changed them. Four programs
  // allow a current index of 0 to 3, which makes 4 the first one out of range.
  const Damage valueForm[] = {
      {"infinite value in the last program",
       [](Bytes& f) { PutFloat(f, 156 + 3 * 72 + 60, std::numeric_limits<float>::infinity()); }},
      {"a record's parameter count", [](Bytes& f) { PutBe32(f, 156 + 72 + 24, 5); }},
      {"a record's magic", [](Bytes& f) { f[156 + 2 * 72] = 'c'; }},
      {"a record's format version", [](Bytes& f) { PutBe32(f, 156 + 72 + 12, 2); }},
      {"no programs", [](Bytes& f) { PutBe32(f, 24, 0); }},
      {"current program beyond the programs", [](Bytes& f) { PutBe32(f, 28, 4); }},
  };
  // The slot's state starts at 177: 160, then 8 leading bytes, a 4-byte length, "Zero" and the
  // stored flag. The name length is in host order, but both bad lengths consist of four equal
  // bytes, so writing them big-endian makes no difference.
  const Damage chunkForm[] = {
      {"NaN in a slot's state", [](Bytes& f) { PutDouble(f, 160 + 8 + 4 + 4 + 1, std::nan("")); }},
      {"negative name length", [](Bytes& f) { PutBe32(f, 160 + 8, 0xFFFFFFFFu); }},
      {"name length beyond the data", [](Bytes& f) { PutBe32(f, 160 + 8, 0x7F7F7F7Fu); }},
      {"chunk size beyond the data", [](Bytes& f) { PutBe32(f, 156, Be32(f, 156) + 1); }},
  };
  for (bool chunked : {false, true})
  {
    TestPlugin source(4, chunked);
    // The name's four letters are part of the offsets above; another length would move the NaN to
    // the wrong place.
    source.AddPresetFromValues("Zero", std::vector<double>{0.25, 1, 0, 0});
    const std::string path = TempPath("good.fxb");
    ASSERT_TRUE(source.SaveBankFile(path.c_str()));
    RefusingPlugin target(chunked);
    target.ExpectAllRefused(true, ReadFile(path), anyForm,
                            chunked ? std::span<const Damage>(chunkForm)
                                    : std::span<const Damage>(valueForm));
  }
}

// ---- dumps and failed writes ------------------------------------------------------------------

TEST(PresetDumps, WriteOneStatementEach)
{
  TestPlugin plugin;
  plugin.SetValues(0.25, 5, 1, 2);
  plugin.SelectPreset(0);
  const std::string path = TempPath("dump.txt");
  // Dumps are appended, as the three statements expected below show, so a leftover file would add
  // text of its own.
  std::remove(path.c_str());
  ASSERT_TRUE(plugin.DumpPresetValues(path.c_str()));
  const char* ids[] = {"kCutoff", "kVoices", "kMono", "kShape"};
  ASSERT_TRUE(plugin.DumpPresetNamedValues(path.c_str(), ids));
  // Three names for four parameters are refused, and nothing of the attempt may appear in the
  // file.
  EXPECT_FALSE(plugin.DumpPresetNamedValues(path.c_str(), std::span(ids).first(3)));
  ASSERT_TRUE(plugin.DumpPresetBase64(path.c_str()));
  const std::string base64 = EncodeBase64(StateOf({0.25, 5, 1, 2}));
  // Each statement prints values by parameter type: a double with six decimals, a whole number,
  // true or false for the switch. The named form adds the count of 4, and the base64 form the size
  // of 32 bytes before encoding.
  EXPECT_EQ(ReadText(path),
            "MakePreset(\"user preset 1\", 0.250000, 5, true, 2);\n"
            "  MakePresetFromNamedParams(\"user preset 1\", 4,\n"
            "    kCutoff, 0.250000,\n    kVoices, 5,\n    kMono, true,\n    kShape, 2);\n"
            "MakePresetFromBlob(\"user preset 1\", \"" +
                base64 + "\", 32);\n");
}

TEST(PresetDumps, NamesStayOneSourceString)
{
  TestPlugin plugin;
  plugin.AddPresetFromValues("Say \"hi\" \\o/",
                             plugin.Values());  // the dump prints the current values
  const std::string path = TempPath("quoted.txt");
  ASSERT_TRUE(plugin.DumpPresetValues(path.c_str()));
  // Quotes and backslashes in the name are each preceded by a backslash, so the printed line is
  // still a single string literal. The values are those of a freshly made plug-in.
  EXPECT_EQ(ReadText(path), "MakePreset(\"Say \\\"hi\\\" \\\\o/\", 0.500000, 4, false, 0);\n");
  EXPECT_FALSE(plugin.DumpPresetValues("/nonexistent-folder/dump.txt"));  // cannot be opened
}

TEST(PresetFiles, FailedWritesAreReported)
{
  TestPlugin plugin;
  // This Linux device opens normally but fails writes for lack of space, which exercises errors
  // that appear only on writing or closing. Systems without it skip the case.
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(plugin.SaveProgramFile("/dev/full"));
  EXPECT_FALSE(plugin.SaveBankFile("/dev/full"));
  EXPECT_FALSE(plugin.DumpPresetValues("/dev/full"));
  // Empty and null paths fail earlier, before there is any file to write to.
  EXPECT_FALSE(plugin.SaveProgramFile(""));
  EXPECT_FALSE(plugin.SaveBankFile(nullptr));
}

}  // namespace
