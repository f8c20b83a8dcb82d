/*
 * Builds program and bank files with the library, then checks them in two ways: field by field
 * through the independent big-endian readers, and through the library's own parsers. Four small
 * builders supply the sample files for most of the layout and parsing tests, which pin offsets,
 * cut the bytes short or overwrite single fields and expect a refusal. Later tests cover the slot
 * records inside a bank chunk, base64 text and whole-file reads and writes. The tests share only
 * constants and builders that return fresh bytes, so each can damage its own copy and the order of
 * the tests does not matter.
 */
#include "PresetFileFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "PresetFileBytes.h"
#include "compat/TempFolder.h"

namespace
{

using namespace iplug;
using namespace presetbytes;

// The first letter sits in the top byte, so writing the number big-endian puts the letters "Qlot"
// into the file in reading order. 'Q' is below 0x80, which keeps the signed value positive.
constexpr int32_t kCode = 'Q' << 24 | 'l' << 16 | 'o' << 8 | 't';
// The last number is the parameter count. It must stay equal to the number of values in the sample
// programs below, because the bank parser is told to expect 3.
const PresetFileIdentity kId{kCode, 21003, 3};
// The 24 bytes all differ, so a copy that is shifted, reordered or cut cannot compare equal.
const Bytes kState = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                      13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

// The name has 31 characters and its field 28 bytes, so the builder has to cut it to 27 and keep
// room for the terminator.
Bytes ProgramChunkFile()
{
  return BuildProgramFile(kId, "A name longer than twenty-seven", MakeOpaqueChunk(kState));
}
Bytes ProgramValueFile() { return BuildProgramFile(kId, ProgramValues{"Pad", {0.0f, 0.5f, 1.0f}}); }
Bytes BankChunkFile() { return BuildBankFile(kId, 32, 5, MakeOpaqueChunk(kState)); }
// The current program is 1, the last valid index for two programs. That makes the range checks
// further down sharp: raising it by one is already out of range.
Bytes BankValueFile()
{
  const ProgramValues programs[] = {{"One", {0.1f, 0.2f, 0.3f}}, {"Two", {0.4f, 0.5f, 0.6f}}};
  return BuildBankFile(kId, 1, programs);
}

TEST(ProgramFileLayout, ChunkFormFieldsSitAtTheirOffsets)
{
  const Bytes f = ProgramChunkFile();
  // The opaque chunk puts 8 bytes ahead of the state: the tag "tffp" and the four bytes checked
  // below. With 24 bytes of state n is 32 and the whole file 92 bytes, which is also what the size
  // field at offset 4 must hold.
  const size_t n = 8 + kState.size();
  ASSERT_EQ(f.size(), n + 60);
  EXPECT_EQ(Chars(f, 0, 4), "CcnK");
  EXPECT_EQ(Be32(f, 4), n + 60);
  EXPECT_EQ(Chars(f, 8, 4), "FPCh");
  EXPECT_EQ(Be32(f, 12), 1u);
  EXPECT_EQ(Chars(f, 16, 4), "Qlot");
  EXPECT_EQ(Be32(f, 20), 21003u);
  EXPECT_EQ(Be32(f, 24), 3u);
  // The whole 28-byte field is compared, terminator included, so a name that filled the last byte
  // would fail here.
  EXPECT_EQ(Chars(f, 28, 28), std::string("A name longer than twenty-s") + '\0');
  EXPECT_EQ(Be32(f, 56), n);
  EXPECT_EQ(Chars(f, 60, 4), "tffp");
  EXPECT_EQ(Bytes(f.begin() + 64, f.begin() + 68), (Bytes{0x00, 0x00, 0x01, 0x00}));
  EXPECT_EQ(Bytes(f.begin() + 68, f.end()), kState);
}

// The value form puts its floats straight after the 56-byte header, with no length field between
// them, and leaves the size field at offset 4 zero. Three parameters give 56 + 12 = 68 bytes.
TEST(ProgramFileLayout, ValueFormCarriesBigEndianFloats)
{
  const Bytes f = ProgramValueFile();
  ASSERT_EQ(f.size(), 56u + 12u);
  EXPECT_EQ(Be32(f, 4), 0u);
  EXPECT_EQ(Chars(f, 8, 4), "FxCk");
  EXPECT_EQ(Chars(f, 28, 28), std::string("Pad").append(25, '\0'));
  EXPECT_EQ(BeFloat(f, 56), 0.0f);
  EXPECT_EQ(BeFloat(f, 60), 0.5f);
  EXPECT_EQ(BeFloat(f, 64), 1.0f);
}

// A bank header is 156 bytes long, of which the 124 from offset 32 on must be zero. The chunk
// length follows at 156 and the chunk itself at 160, so this file has 160 + 32 = 192 bytes.
TEST(BankFileLayout, ChunkFormHeader)
{
  const Bytes f = BankChunkFile();
  const size_t n = 8 + kState.size();
  ASSERT_EQ(f.size(), n + 160);
  EXPECT_EQ(Chars(f, 0, 4), "CcnK");
  EXPECT_EQ(Be32(f, 4), n + 160);
  EXPECT_EQ(Chars(f, 8, 4), "FBCh");
  EXPECT_EQ(Be32(f, 12), 2u);
  EXPECT_EQ(Chars(f, 16, 4), "Qlot");
  EXPECT_EQ(Be32(f, 20), 21003u);
  EXPECT_EQ(Be32(f, 24), 32u);
  EXPECT_EQ(Be32(f, 28), 5u);
  EXPECT_EQ(Bytes(f.begin() + 32, f.begin() + 156), Bytes(124, 0));
  EXPECT_EQ(Be32(f, 156), n);
  EXPECT_EQ(Chars(f, 160, 4), "tffp");
}

TEST(BankFileLayout, ValueFormHasOneProgramRecordPerSlot)
{
  const Bytes f = BankValueFile();
  // Each record is a complete program file of its own, header included: 56 + 12 = 68 bytes. Two of
  // them after the bank header give 156 + 136 = 292, and the second one starts at 224.
  const size_t record = 56 + 4 * 3;
  ASSERT_EQ(f.size(), 156 + 2 * record);
  EXPECT_EQ(Be32(f, 4), 0u);
  EXPECT_EQ(Chars(f, 8, 4), "FxBk");
  EXPECT_EQ(Be32(f, 24), 2u);
  EXPECT_EQ(Be32(f, 28), 1u);
  const size_t second = 156 + record;
  EXPECT_EQ(Chars(f, second, 4), "CcnK");
  EXPECT_EQ(Be32(f, second + 4), 0u);
  EXPECT_EQ(Chars(f, second + 8, 4), "FxCk");
  EXPECT_EQ(Be32(f, second + 12), 1u);
  EXPECT_EQ(Chars(f, second + 16, 4), "Qlot");
  EXPECT_EQ(Be32(f, second + 24), 3u);
  EXPECT_EQ(Chars(f, second + 28, 4), std::string("Two") + '\0');
  EXPECT_EQ(BeFloat(f, second + 60), 0.5f);
}

TEST(PresetFileParsing, ReadsBackWhatWasBuilt)
{
  // Both files are named so that their bytes stay alive while mState and mBankChunk are read
  // below; a temporary would be gone once the parse call had ended.
  const Bytes programFile = ProgramChunkFile(), bankFile = BankChunkFile();
  ParsedProgramFile program;
  ASSERT_TRUE(ParseProgramFile(programFile, kCode, program));
  EXPECT_EQ(program.mForm, EPresetFileForm::kChunk);
  EXPECT_EQ(program.mName, "A name longer than twenty-s");
  EXPECT_EQ(Bytes(program.mState.begin(), program.mState.end()), kState);

  // The same result object is used again on purpose: the values must replace what the chunk form
  // left behind, and the form must change with them.
  ASSERT_TRUE(ParseProgramFile(ProgramValueFile(), kCode, program));
  EXPECT_EQ(program.mForm, EPresetFileForm::kValues);
  EXPECT_EQ(program.mValues, (std::vector<float>{0.0f, 0.5f, 1.0f}));

  ParsedBankFile bank;
  // The 3 is the expected parameter count and the 32 the number of slots to fill. A value bank
  // with fewer programs than slots is accepted too, as the two-program bank below shows.
  ASSERT_TRUE(ParseBankFile(bankFile, kCode, 3, 32, bank));
  EXPECT_EQ(bank.mProgramCount, 32);
  EXPECT_EQ(bank.mCurrentProgram, 5);
  EXPECT_EQ(Bytes(bank.mBankChunk.begin(), bank.mBankChunk.end()), kState);

  ASSERT_TRUE(ParseBankFile(BankValueFile(), kCode, 3, 32, bank));
  ASSERT_EQ(bank.mPrograms.size(), 2u);
  EXPECT_EQ(bank.mPrograms[1].mName, "Two");
  EXPECT_EQ(bank.mPrograms[1].mValues, (std::vector<float>{0.4f, 0.5f, 0.6f}));
}

TEST(PresetFileParsing, ProgramNameOf28CharactersWithoutTerminatorIsCut)
{
  Bytes f = ProgramValueFile();
  // Fills the whole name field, so no zero byte is left to end it. The parser must stop after 27
  // characters and not run on into the values at offset 56.
  std::memset(&f[28], 'x', 28);
  ParsedProgramFile program;
  ASSERT_TRUE(ParseProgramFile(f, kCode, program));
  EXPECT_EQ(program.mName, std::string(27, 'x'));
}

// Tries each length from zero up to one byte less than the full file. A single missing byte must
// be enough for a refusal, in the header, in a name or in the last value.
TEST(PresetFileParsing, EveryTruncationIsRefused)
{
  struct Case
  {
    const char* what;
    Bytes file;
    bool bank;
  };
  const Case cases[] = {{"program chunk", ProgramChunkFile(), false},
                        {"program values", ProgramValueFile(), false},
                        {"bank chunk", BankChunkFile(), true},
                        {"bank values", BankValueFile(), true}};
  for (const Case& c : cases)
    for (size_t len = 0; len < c.file.size(); ++len)
    {
      // The cut bytes are still in memory behind the span. A parser that ignored the length would
      // therefore not crash but succeed, and the expectation below would catch it.
      const ByteSpan cut(c.file.data(), len);
      ParsedProgramFile program;
      ParsedBankFile bank;
      const bool parsed =
          c.bank ? ParseBankFile(cut, kCode, 3, 32, bank) : ParseProgramFile(cut, kCode, program);
      EXPECT_FALSE(parsed) << c.what << " cut at " << len;
    }
}

TEST(PresetFileParsing, DamagedProgramsAreRefused)
{
  struct Case
  {
    const char* what;
    void (*damage)(Bytes&);
  };
  // Each entry spoils one field of a valid value file and leaves the rest alone, so a refusal can
  // only come from that field. A count of 4 needs 56 + 16 = 72 bytes where 68 exist, and
  // 0x80000000 is negative once read as a signed number. The lambdas capture nothing, which lets
  // them convert to plain function pointers.
  const Case cases[] = {
      {"magic", [](Bytes& f) { f[0] = 'X'; }},
      {"form", [](Bytes& f) { f[8] = 'X'; }},
      {"format version", [](Bytes& f) { PutBe32(f, 12, 2); }},
      {"unique code", [](Bytes& f) { PutBe32(f, 16, kCode + 1); }},
      {"parameter count beyond the data", [](Bytes& f) { PutBe32(f, 24, 4); }},
      {"negative parameter count", [](Bytes& f) { PutBe32(f, 24, 0x80000000u); }},
      {"NaN value", [](Bytes& f) { PutFloat(f, 60, std::numeric_limits<float>::quiet_NaN()); }},
      {"infinite value",
       [](Bytes& f) { PutFloat(f, 64, -std::numeric_limits<float>::infinity()); }},
  };
  for (const Case& c : cases)
  {
    Bytes f = ProgramValueFile();
    c.damage(f);
    ParsedProgramFile program;
    // A failed parse must not write to its result. The bad floats lie behind the name, so the
    // parser has to check the values before it hands over the name.
    program.mName = "untouched";
    EXPECT_FALSE(ParseProgramFile(f, kCode, program)) << c.what;
    EXPECT_EQ(program.mName, "untouched") << c.what;
  }
  Bytes chunk = ProgramChunkFile();
  PutBe32(chunk, 56, 0xFFFFFFFFu);  // negative chunk size
  ParsedProgramFile program;
  EXPECT_FALSE(ParseProgramFile(chunk, kCode, program));
  // The chunk starts at 60 and holds 32 bytes, so a declared size of 92 fits the file as a whole
  // but not what is left of it.
  PutBe32(chunk, 56, static_cast<uint32_t>(chunk.size()));  // runs past the end
  EXPECT_FALSE(ParseProgramFile(chunk, kCode, program));
}

TEST(PresetFileParsing, ValueFormWithFewerDeclaredParametersStillParses)
{
  // A file from a version with fewer parameters is read value by value.
  const PresetFileIdentity older{kCode, 10000, 2};
  ParsedProgramFile program;
  // The program parser is not given an expected count, so it returns the two values as they are.
  // Its callers must be ready for a list shorter than their own parameters.
  ASSERT_TRUE(ParseProgramFile(BuildProgramFile(older, ProgramValues{"Old", {0.25f, 0.75f}}), kCode,
                               program));
  EXPECT_EQ(program.mValues.size(), 2u);
}

TEST(PresetFileParsing, DamagedBanksAreRefused)
{
  // Start of the second record, 224. It must stay a constant: the lambdas below use it without a
  // capture, and with a capture they could no longer convert to function pointers.
  const size_t second = 156 + 56 + 12;
  struct Case
  {
    const char* what;
    void (*damage)(Bytes&);
  };
  // The record entries damage the second program, so checking only the first would not pass. Three
  // programs would need 156 + 3 * 68 = 360 bytes where 292 exist. A record count of 2 would fit
  // the data but differs from the 3 the parser is told to expect; a bank is stricter here than a
  // single program file.
  const Case cases[] = {
      {"magic", [](Bytes& f) { f[3] = 'k'; }},
      {"form", [](Bytes& f) { f[8] = 'x'; }},
      {"unique code", [](Bytes& f) { PutBe32(f, 16, 0); }},
      {"no programs", [](Bytes& f) { PutBe32(f, 24, 0); }},
      {"negative program count", [](Bytes& f) { PutBe32(f, 24, 0xFFFFFFFFu); }},
      {"more programs than the data holds", [](Bytes& f) { PutBe32(f, 24, 3); }},
      {"current program out of range", [](Bytes& f) { PutBe32(f, 28, 2); }},
      {"negative current program", [](Bytes& f) { PutBe32(f, 28, 0xFFFFFFFFu); }},
      {"record magic", [](Bytes& f) { f[second] = 'c'; }},
      {"record form",
       [](Bytes& f)
       {
         f[second + 8] = 'F';
         f[second + 9] = 'P';
       }},
      {"record version", [](Bytes& f) { PutBe32(f, second + 12, 2); }},
      {"record parameter count", [](Bytes& f) { PutBe32(f, second + 24, 2); }},
      {"NaN value", [](Bytes& f) { PutFloat(f, second + 56, std::nanf("")); }},
  };
  for (const Case& c : cases)
  {
    Bytes f = BankValueFile();
    c.damage(f);
    ParsedBankFile bank;
    EXPECT_FALSE(ParseBankFile(f, kCode, 3, 32, bank)) << c.what;
  }
}

TEST(PresetFileParsing, ValueBankStopsAtTheSlotCount)
{
  // The header will declare 40 programs while the parser is asked for two slots. Only the records
  // it needs have to be present, and mProgramCount still reports the 40 from the header.
  std::vector<ProgramValues> programs(40, ProgramValues{"p", {0.1f, 0.2f, 0.3f}});
  programs[1].mName = "second";
  Bytes f = BuildBankFile(kId, 1, programs);
  f.resize(156 + 2 * (56 + 12));  // only what two slots need is present
  ParsedBankFile bank;
  ASSERT_TRUE(ParseBankFile(f, kCode, 3, 2, bank));
  EXPECT_EQ(bank.mProgramCount, 40);
  ASSERT_EQ(bank.mPrograms.size(), 2u);
  EXPECT_EQ(bank.mPrograms[1].mName, "second");
  // the current program must be one of those read
  PutBe32(f, 28, 2);
  // Index 2 is valid among the 40 declared programs but not among the two that were read, so the
  // smaller number sets the limit.
  EXPECT_FALSE(ParseBankFile(f, kCode, 3, 2, bank));
}

// --- bank chunk ----------------------------------------------------------------------------

TEST(BankChunk, SizeIsStatePlusFiveBytesAndTheNamePerSlot)
{
  const Bytes state(712, 0x42);
  Bytes chunk;
  // The state is counted once because only slot 0 is marked as stored; the other slots are given
  // the same state but must not write it. The total is 712 + 9 for "INIT" + 31 * 10 for "empty" =
  // 1031 bytes.
  size_t expected = 712;
  for (int i = 0; i < 32; ++i)
  {
    const std::string name = i == 0 ? "INIT" : "empty";
    AppendBankChunkSlot(chunk, name, i == 0, state);
    expected += 5 + name.size();
  }
  EXPECT_EQ(chunk.size(), expected);

  std::vector<BankChunkSlot> slots;
  // Success returns the position just behind the last slot, which here is the end of the chunk.
  // Failure returns -1, so a caller must test for that before using the result as a position.
  ASSERT_EQ(ParseBankChunk(chunk, 0, 32, 712, slots), static_cast<int>(chunk.size()));
  ASSERT_EQ(slots.size(), 32u);
  EXPECT_EQ(slots[0].mName, "INIT");
  EXPECT_TRUE(slots[0].mStored);
  EXPECT_EQ(slots[0].mState.size(), 712u);
  EXPECT_FALSE(slots[31].mStored);

  for (size_t len = 0; len < chunk.size(); ++len)
    EXPECT_EQ(ParseBankChunk(ByteSpan(chunk.data(), len), 0, 32, 712, slots), -1) << len;
  EXPECT_EQ(ParseBankChunk(chunk, -1, 32, 712, slots), -1);
}

TEST(BankChunk, LongNamesAreCutAndNegativeLengthsRefused)
{
  Bytes chunk;
  AppendBankChunkSlot(chunk, std::string(300, 'n'), false, {});
  std::vector<BankChunkSlot> slots;
  // The name is stored at full length and cut to 255 only on reading. The returned position must
  // still step over all 300 characters, or the next slot would be read from the middle of this
  // name.
  ASSERT_EQ(ParseBankChunk(chunk, 0, 1, 8, slots), 4 + 300 + 1);
  EXPECT_EQ(slots[0].mName, std::string(255, 'n'));

  // A length of -1, the same in either byte order, followed by the stored flag.
  Bytes negative = {0xFF, 0xFF, 0xFF, 0xFF, 0};
  EXPECT_EQ(ParseBankChunk(negative, 0, 1, 8, slots), -1);
  EXPECT_EQ(slots[0].mName, std::string(255, 'n'));  // untouched on failure
}

// --- base64 --------------------------------------------------------------------------------

TEST(Base64, EncodesTheStandardVectors)
{
  // The lengths run from 0 to 6 and so meet each remainder of a division by three: none left gives
  // no padding, one byte left gives "==" and two give "=".
  const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors)
  {
    const ByteSpan bytes(reinterpret_cast<const uint8_t*>(plain), std::strlen(plain));
    EXPECT_EQ(EncodeBase64(bytes), encoded);
    const Bytes decoded = DecodeBase64(encoded, static_cast<int>(bytes.size()));
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), plain);
  }
  // Covers each byte value, zero included. 256 is 85 * 3 + 1, so the padded ending is used as
  // well.
  const Bytes all = []
  {
    Bytes b;
    for (int i = 0; i < 256; ++i)
      b.push_back(uint8_t(i));
    return b;
  }();
  EXPECT_EQ(DecodeBase64(EncodeBase64(all).c_str(), 256), all);
}

// The size passed in decides the length of the result, not the text. Bad or missing text is not
// reported: what could not be decoded stays zero, so a caller cannot tell it from real zeros.
TEST(Base64, DecodeFillsExactlyTheDeclaredBlock)
{
  EXPECT_EQ(DecodeBase64("Zm9v", 6), (Bytes{'f', 'o', 'o', 0, 0, 0}));       // short input: zeros
  EXPECT_EQ(DecodeBase64("Zm9vYmFy", 2), (Bytes{'f', 'o'}));                 // long input: cut
  EXPECT_EQ(DecodeBase64("Zm9v!YmFy", 6), (Bytes{'f', 'o', 'o', 0, 0, 0}));  // stops at '!'
  EXPECT_EQ(DecodeBase64(nullptr, 3), Bytes(3, 0));
  EXPECT_TRUE(DecodeBase64("Zm9v", -5).empty());
}

// --- files ---------------------------------------------------------------------------------

TEST(PresetFiles, WriteAndReadWholeFiles)
{
  const TempFolder folder;
  const std::string path = (folder.Path() / "whole.bin").string();
  ASSERT_TRUE(WriteWholeFile(path.c_str(), kState));
  Bytes back;
  ASSERT_TRUE(ReadWholeFile(path.c_str(), back));
  EXPECT_EQ(back, kState);
  // The limit is one byte below the file's 24, and a refusal must leave the buffer as it was.
  EXPECT_FALSE(ReadWholeFile(path.c_str(), back, kState.size() - 1));  // too large
  EXPECT_EQ(back, kState);
  ASSERT_TRUE(AppendTextToFile(path.c_str(), "ab"));
  ASSERT_TRUE(ReadWholeFile(path.c_str(), back));
  EXPECT_EQ(back.size(), kState.size() + 2);
}

TEST(PresetFiles, FailedWritesAreReported)
{
  // 64 KiB is more than a usual stdio buffer holds, so the data reaches the device during the
  // write itself and not only at the flush.
  const Bytes big(1 << 16, 7);
  EXPECT_FALSE(WriteWholeFile(nullptr, big));
  EXPECT_FALSE(WriteWholeFile("", big));
  EXPECT_FALSE(WriteWholeFile("/nonexistent-folder/x.fxp", big));
  // On Linux this device refuses all writes as if the disk were full. Systems without it skip
  // these checks.
  if (std::filesystem::exists("/dev/full"))
  {
    EXPECT_FALSE(WriteWholeFile("/dev/full", big));     // fails in fwrite
    EXPECT_FALSE(WriteWholeFile("/dev/full", kState));  // buffered: fails at flush
    EXPECT_FALSE(AppendTextToFile("/dev/full", "x"));
  }
  Bytes out;
  EXPECT_FALSE(ReadWholeFile("/nonexistent-folder/x.fxp", out));
}

}  // namespace
