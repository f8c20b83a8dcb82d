#pragma once
// Byte layouts of the preset exchange formats: program files, bank files (both in chunk and value
// form, big-endian "CcnK" containers), the opaque chunk inside them and the bank chunk that holds
// every slot. Building is total; parsing checks every length against the data and refuses
// anything that does not fit, so a caller can validate a whole file before it changes any state.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace iplug
{

using ByteSpan = std::span<const uint8_t>;
using Bytes = std::vector<uint8_t>;

constexpr int kProgramNameField = 28;      // zero-padded
constexpr int kMaxProgramNameLength = 27;  // characters kept from a program name
constexpr int kMaxPresetNameLength = 255;  // characters kept from a slot name
constexpr int kProgramHeaderBytes = 56;    // a program file up to its chunk size or first value
constexpr int kBankHeaderBytes = 156;      // a bank file up to its chunk size or first program
constexpr int32_t kOpaqueChunkVersion = 0x00010000;

enum class EPresetFileForm
{
  kChunk,
  kValues
};

// What identifies the plug-in in a file header.
struct PresetFileIdentity
{
  int32_t mUniqueCode = 0;     // four characters, written in reading order
  int32_t mVersionNumber = 0;  // MMMM × 10000 + mm × 100 + bb
  int32_t mParamCount = 0;
};

// One program as the value form carries it: a name and one normalised value per parameter.
struct ProgramValues
{
  std::string mName;
  std::vector<float> mValues;
};

// --- building -------------------------------------------------------------------------------

// [any-thread] The opaque chunk: the "tffp" marker, the chunk version (host byte order), the state.
Bytes MakeOpaqueChunk(ByteSpan state);

// [any-thread] Program files. Names are cut to 27 characters and zero-padded.
Bytes BuildProgramFile(const PresetFileIdentity& id, const char* name, ByteSpan opaqueChunk);
Bytes BuildProgramFile(const PresetFileIdentity& id, const ProgramValues& program);

// [any-thread] Bank files: chunk form around an opaque chunk, value form with one program record
// per slot (each value list must hold id.mParamCount values).
Bytes BuildBankFile(const PresetFileIdentity& id, int32_t programCount, int32_t currentProgram,
                    ByteSpan opaqueChunk);
Bytes BuildBankFile(const PresetFileIdentity& id, int32_t currentProgram,
                    std::span<const ProgramValues> programs);

// --- parsing --------------------------------------------------------------------------------

// The spans of parsed results point into the parsed bytes.
struct ParsedProgramFile
{
  EPresetFileForm mForm = EPresetFileForm::kValues;
  std::string mName;           // at most 27 characters
  ByteSpan mState;             // chunk form: the state, after the opaque marker when there is one
  std::vector<float> mValues;  // value form: every value the file declares, all finite
};

// [any-thread] False for anything but a whole, well-formed program file of this plug-in: wrong
// magic, format version or unique code, an unknown form, a chunk size that runs past the data,
// fewer values than the header declares, or a value that is not finite.
bool ParseProgramFile(ByteSpan file, int32_t uniqueCode, ParsedProgramFile& out);

struct ParsedBankFile
{
  EPresetFileForm mForm = EPresetFileForm::kValues;
  int32_t mProgramCount = 0;
  int32_t mCurrentProgram = 0;
  ByteSpan mBankChunk;                   // chunk form: the bank chunk, after the opaque marker
  std::vector<ProgramValues> mPrograms;  // value form: the programs that fit the slots
};

// [any-thread] False for anything but a well-formed bank of this plug-in. A value-form bank must
// hold at least one program, records with exactly paramCount finite values, and a current program
// among the ones read; programs beyond slotCount are neither read nor required.
bool ParseBankFile(ByteSpan file, int32_t uniqueCode, int32_t paramCount, int slotCount,
                   ParsedBankFile& out);

// One slot record of the bank chunk (name length, name, stored flag, state when stored).
struct BankChunkSlot
{
  std::string mName;  // at most 255 characters, up to the first zero byte
  bool mStored = false;
  ByteSpan mState;  // stateBytes bytes when stored
};

// [any-thread] Appends one slot record.
void AppendBankChunkSlot(Bytes& chunk, const std::string& name, bool stored, ByteSpan state);

// [any-thread] Reads slotCount records from pos; each stored slot carries stateBytes of state.
// Returns the position after the last record, or -1 (out untouched in meaning) when the data
// runs short or a name length is negative.
int ParseBankChunk(ByteSpan chunk, int pos, int slotCount, int stateBytes,
                   std::vector<BankChunkSlot>& out);

// --- base64 ---------------------------------------------------------------------------------

// [any-thread] Standard alphabet, groups completed with "=".
std::string EncodeBase64(ByteSpan bytes);

// [any-thread] Exactly byteCount bytes (none for a negative count): decoded from the start of the
// text up to its first character outside the alphabet or until the block is full; the rest stays 0.
Bytes DecodeBase64(const char* text, int byteCount);

// --- files ----------------------------------------------------------------------------------

// [main-thread] Writes the whole file; false when it cannot be opened, written or closed.
bool WriteWholeFile(const char* path, ByteSpan bytes);

// [main-thread] Appends text to a file; false when it cannot be opened, written or closed.
bool AppendTextToFile(const char* path, const std::string& text);

// [main-thread] Reads the whole file; false when it cannot be read or is larger than maxBytes.
bool ReadWholeFile(const char* path, Bytes& out, size_t maxBytes = size_t{64} << 20);

}  // namespace iplug
