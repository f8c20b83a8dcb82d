/*
 * Turns plug-in state into program and bank file bytes and back, and also holds the bank-chunk
 * slot records, a base64 codec and plain file reading and writing. The builders append fields to a
 * byte vector in file order. The parsers take the same fields back through a Reader, whose failure
 * flag stays set once a read runs past the end, so several reads can be made before one check.
 * Parsers fill a local result and move it to the caller only when the parse succeeds. File headers
 * are big-endian, while the opaque chunk's version and the slot name lengths use host byte order,
 * so the two kinds of helper must not be mixed.
 */
#include "PresetFileFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace iplug
{
namespace
{

constexpr uint8_t kOpaqueMarker[4] = {'t', 'f', 'f', 'p'};
constexpr int32_t kProgramFormatVersion = 1;
constexpr int32_t kBankFormatVersion = 2;
constexpr size_t kBankReservedBytes = 124;

// Shifting rather than copying memory gives the same bytes on every host: 0x01020304 is appended
// as 01 02 03 04.
void AppendBigEndian(Bytes& out, uint32_t v)
{
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  out.insert(out.end(), b, b + 4);
}

// The array holds four characters and a terminator; the terminator is left out of the file.
void AppendTag(Bytes& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

void AppendFloat(Bytes& out, float f)
{
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  AppendBigEndian(out, bits);
}

// The counterpart of Reader::HostInt: it copies the integer's memory as it stands, with no byte
// swapping.
void AppendHostInt32(Bytes& out, int32_t v)
{
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  out.insert(out.end(), b, b + 4);
}

// Zero-padded 28-byte field with at most 27 characters.
void AppendProgramName(Bytes& out, const char* name)
{
  char field[kProgramNameField] = {};
  // strncpy adds no terminator when the name reaches the limit; the zeroed end of the field
  // supplies it.
  if (name)
    std::strncpy(field, name, kMaxProgramNameLength);
  out.insert(out.end(), field, field + kProgramNameField);
}

// Everything up to and including the name field, 56 bytes in all. What follows depends on the
// form: a sized chunk, or one float per parameter.
void AppendProgramHeader(Bytes& out, uint32_t size, const char (&form)[5],
                         const PresetFileIdentity& id, const char* name)
{
  AppendTag(out, "CcnK");
  AppendBigEndian(out, size);
  AppendTag(out, form);
  AppendBigEndian(out, kProgramFormatVersion);
  AppendBigEndian(out, static_cast<uint32_t>(id.mUniqueCode));
  AppendBigEndian(out, static_cast<uint32_t>(id.mVersionNumber));
  AppendBigEndian(out, static_cast<uint32_t>(id.mParamCount));
  AppendProgramName(out, name);
}

// The number of floats follows id.mParamCount, the count written in the header, not the length of
// mValues: missing values become 0 and surplus ones are dropped. With 3 parameters a record takes
// 56 + 3 * 4 = 68 bytes.
void AppendProgramRecord(Bytes& out, const PresetFileIdentity& id, const ProgramValues& program)
{
  AppendProgramHeader(out, 0, "FxCk", id, program.mName.c_str());
  for (int i = 0; i < id.mParamCount; ++i)
    AppendFloat(out, i < static_cast<int>(program.mValues.size()) ? program.mValues[i] : 0.0f);
}

// Bounds-checked reading from a byte span: every read past the end fails and sets mFailed.
struct Reader
{
  ByteSpan mData;
  // Must not exceed mData.size(), because Has subtracts it from the size in unsigned arithmetic.
  // Reads move it only after Has agrees, and whoever starts at another position must check it
  // first.
  size_t mPos = 0;
  // Not cleared by later reads. A failed integer read returns 0 and a failed Take an empty span,
  // so a result means something only while this is false.
  bool mFailed = false;

  // Comparing with the bytes left, rather than adding n to mPos, avoids a sum that could wrap for
  // a huge n.
  bool Has(size_t n) const { return !mFailed && n <= mData.size() - mPos; }

  uint32_t BigEndian()
  {
    if (!Has(4))
      return mFailed = true, 0;
    const uint8_t* p = mData.data() + mPos;
    mPos += 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
  int32_t BigEndianInt() { return static_cast<int32_t>(BigEndian()); }
  int32_t HostInt()
  {
    int32_t v = 0;
    if (!Has(4))
      return mFailed = true, 0;
    std::memcpy(&v, mData.data() + mPos, 4);
    mPos += 4;
    return v;
  }
  // A different tag returns false without setting mFailed, and its four bytes are consumed either
  // way. mFailed is tested before memcmp because the span is empty after a failed Take.
  bool Tag(const char (&tag)[5])
  {
    const ByteSpan got = Take(4);
    return !mFailed && std::memcmp(got.data(), tag, 4) == 0;
  }
  // Reads a four-character tag and tells which of two it is: 0 the first, 1 the second, -1 neither.
  int EitherTag(const char (&first)[5], const char (&second)[5])
  {
    const ByteSpan got = Take(4);
    if (mFailed)
      return -1;
    if (std::memcmp(got.data(), first, 4) == 0)
      return 0;
    return std::memcmp(got.data(), second, 4) == 0 ? 1 : -1;
  }
  // Returns a view into mData, not a copy, so the underlying bytes must outlive the span.
  ByteSpan Take(size_t n)
  {
    if (!Has(n))
      return mFailed = true, ByteSpan{};
    ByteSpan s = mData.subspan(mPos, n);
    mPos += n;
    return s;
  }
  // Infinity and NaN are refused without setting mFailed, so callers must look at the return
  // value, not just the flag.
  bool FiniteFloat(float& f)
  {
    const uint32_t bits = BigEndian();
    std::memcpy(&f, &bits, 4);
    return !mFailed && std::isfinite(f);
  }
  // count finite values into values. The data is checked to hold them all before anything is
  // allocated, so a count a file declares cannot make it reserve more than it carries.
  bool FiniteFloats(int32_t count, std::vector<float>& values)
  {
    if (count < 0 || !Has(static_cast<size_t>(count) * 4))
      return mFailed = true, false;
    values.resize(static_cast<size_t>(count));
    for (float& v : values)
      if (!FiniteFloat(v))
        return false;
    return true;
  }
};

// Text without a zero byte ends at maxLength or at the end of the span, whichever comes first. An
// empty span gives an empty string, so callers may check for a failed Take afterwards.
std::string TextUpToZero(ByteSpan bytes, size_t maxLength)
{
  const size_t n = std::min(bytes.size(), maxLength);
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  return std::string(begin, std::find(begin, begin + n, '\0'));
}

// The state inside an opaque chunk: after the marker and version when the marker is there.
ByteSpan StateOfOpaqueChunk(ByteSpan chunk)
{
  // The length test comes first, so memcmp and subspan stay inside the chunk; exactly eight bytes
  // with the marker give an empty state. The version is skipped unchecked, and a chunk without the
  // marker is taken whole as state.
  if (chunk.size() >= 8 && std::memcmp(chunk.data(), kOpaqueMarker, 4) == 0)
    return chunk.subspan(8);
  return chunk;
}

// The chunk-form payload after the header: a size field and that many bytes, all present.
bool ReadSizedChunk(Reader& r, ByteSpan& chunk)
{
  const int32_t size = r.BigEndianInt();
  if (r.mFailed || size < 0)
    return false;
  chunk = r.Take(static_cast<size_t>(size));
  return !r.mFailed;
}

// Reads one record of a value-form bank and leaves the reader at the start of the next. The
// parameter count must match exactly, since it fixes where this record ends.
bool ReadValueProgram(Reader& r, int32_t paramCount, ProgramValues& program)
{
  if (!r.Tag("CcnK"))
    return false;
  r.BigEndian();  // size: 0 in value form, not needed
  if (!r.Tag("FxCk") || r.BigEndianInt() != kProgramFormatVersion)
    return false;
  r.BigEndian();  // unique code: the bank header already matched it
  r.BigEndian();  // plug-in version
  if (r.BigEndianInt() != paramCount)
    return false;
  program.mName = TextUpToZero(r.Take(kProgramNameField), kMaxProgramNameLength);
  return r.FiniteFloats(paramCount, program.mValues);
}

// The -1 also covers the padding sign and the string terminator, which is how DecodeBase64 finds
// the end of its text.
int Base64Digit(char c)
{
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

// Opens the file in the given mode and writes the bytes; every step, the flush and the close
// included, must succeed.
bool WriteToFile(const char* path, const char* mode, const void* data, size_t size)
{
  if (!path || !*path)
    return false;
  std::FILE* f = std::fopen(path, mode);
  if (!f)
    return false;
  const bool written = std::fwrite(data, 1, size, f) == size && std::fflush(f) == 0;
  // fclose stands on the left so that the file is closed even when writing failed.
  return std::fclose(f) == 0 && written;
}

}  // namespace

Bytes MakeOpaqueChunk(ByteSpan state)
{
  // Sized at once: the marker, the version in host order, the state.
  constexpr size_t kHeaderBytes = sizeof(kOpaqueMarker) + sizeof(kOpaqueChunkVersion);
  Bytes out(kHeaderBytes + state.size());
  std::memcpy(out.data(), kOpaqueMarker, sizeof(kOpaqueMarker));
  std::memcpy(out.data() + sizeof(kOpaqueMarker), &kOpaqueChunkVersion,
              sizeof(kOpaqueChunkVersion));
  // The state begins right after marker and version; StateOfOpaqueChunk has to strip the same
  // header when reading.
  std::copy(state.begin(), state.end(), out.begin() + kHeaderBytes);
  return out;
}

Bytes BuildProgramFile(const PresetFileIdentity& id, const char* name, ByteSpan opaqueChunk)
{
  Bytes out;
  const auto size = static_cast<uint32_t>(opaqueChunk.size());
  // 60 is the 56-byte header plus the 4-byte chunk size, so the field holds the length of the
  // whole file: 160 for a 100-byte chunk.
  AppendProgramHeader(out, size + 60, "FPCh", id, name);
  AppendBigEndian(out, size);
  out.insert(out.end(), opaqueChunk.begin(), opaqueChunk.end());
  return out;
}

// The value form: a single record whose size field is 0, the same record that value-form banks
// repeat.
Bytes BuildProgramFile(const PresetFileIdentity& id, const ProgramValues& program)
{
  Bytes out;
  AppendProgramRecord(out, id, program);
  return out;
}

namespace
{
void AppendBankHeader(Bytes& out, uint32_t size, const char (&form)[5],
                      const PresetFileIdentity& id, int32_t programCount, int32_t currentProgram)
{
  AppendTag(out, "CcnK");
  AppendBigEndian(out, size);
  AppendTag(out, form);
  AppendBigEndian(out, kBankFormatVersion);
  AppendBigEndian(out, static_cast<uint32_t>(id.mUniqueCode));
  AppendBigEndian(out, static_cast<uint32_t>(id.mVersionNumber));
  AppendBigEndian(out, static_cast<uint32_t>(programCount));
  AppendBigEndian(out, static_cast<uint32_t>(currentProgram));
  out.insert(out.end(), kBankReservedBytes, 0);
}
}  // namespace

Bytes BuildBankFile(const PresetFileIdentity& id, int32_t programCount, int32_t currentProgram,
                    ByteSpan opaqueChunk)
{
  Bytes out;
  const auto size = static_cast<uint32_t>(opaqueChunk.size());
  // 160 is eight 4-byte header fields, the 124 reserved bytes and the 4-byte chunk size: 32 + 124
  // + 4.
  AppendBankHeader(out, size + 160, "FBCh", id, programCount, currentProgram);
  AppendBigEndian(out, size);
  out.insert(out.end(), opaqueChunk.begin(), opaqueChunk.end());
  return out;
}

Bytes BuildBankFile(const PresetFileIdentity& id, int32_t currentProgram,
                    std::span<const ProgramValues> programs)
{
  Bytes out;
  AppendBankHeader(out, 0, "FxBk", id, static_cast<int32_t>(programs.size()), currentProgram);
  for (const ProgramValues& program : programs)
    AppendProgramRecord(out, id, program);
  return out;
}

bool ParseProgramFile(ByteSpan file, int32_t uniqueCode, ParsedProgramFile& out)
{
  Reader r{file};
  if (!r.Tag("CcnK"))
    return false;
  r.BigEndian();  // size
  const int form = r.EitherTag("FPCh", "FxCk");
  if (form < 0)
    return false;
  const bool chunkForm = form == 0;
  // The two reads happen in file order because || evaluates left to right; swapping them would
  // compare the wrong fields.
  if (r.BigEndianInt() != kProgramFormatVersion || r.BigEndianInt() != uniqueCode)
    return false;
  r.BigEndian();  // plug-in version
  // Not compared with the plug-in's own count, so a file with more or fewer values still parses;
  // LoadProgramFile applies as many as both sides have.
  const int32_t paramCount = r.BigEndianInt();
  const std::string name = TextUpToZero(r.Take(kProgramNameField), kMaxProgramNameLength);
  if (r.mFailed)
    return false;

  ParsedProgramFile parsed;
  parsed.mName = name;
  if (chunkForm)
  {
    parsed.mForm = EPresetFileForm::kChunk;
    ByteSpan chunk;
    if (!ReadSizedChunk(r, chunk))
      return false;
    parsed.mState = StateOfOpaqueChunk(chunk);
  }
  else
  {
    // The declared count tells a short file from a complete one.
    if (!r.FiniteFloats(paramCount, parsed.mValues))
      return false;
  }
  out = std::move(parsed);
  return true;
}

bool ParseBankFile(ByteSpan file, int32_t uniqueCode, int32_t paramCount, int slotCount,
                   ParsedBankFile& out)
{
  Reader r{file};
  if (!r.Tag("CcnK"))
    return false;
  r.BigEndian();  // size
  const int form = r.EitherTag("FBCh", "FxBk");
  if (form < 0)
    return false;
  const bool chunkForm = form == 0;
  r.BigEndian();  // format version: not checked for banks
  if (r.BigEndianInt() != uniqueCode)
    return false;
  r.BigEndian();  // plug-in version
  ParsedBankFile parsed;
  // In chunk form these two numbers are passed on without a range check; the value form checks
  // them below.
  parsed.mProgramCount = r.BigEndianInt();
  parsed.mCurrentProgram = r.BigEndianInt();
  r.Take(kBankReservedBytes);
  if (r.mFailed)
    return false;

  if (chunkForm)
  {
    parsed.mForm = EPresetFileForm::kChunk;
    ByteSpan chunk;
    if (!ReadSizedChunk(r, chunk))
      return false;
    parsed.mBankChunk = StateOfOpaqueChunk(chunk);
  }
  else
  {
    // Programs beyond the available slots are ignored: a file with 16 programs and 8 slots gives
    // 8. The current program must be among those read, so 5 is accepted there and 10 refuses the
    // file. A count below 1 is refused before it is cast to an unsigned size.
    const int toRead = std::min(parsed.mProgramCount, static_cast<int32_t>(slotCount));
    if (toRead < 1 || parsed.mCurrentProgram < 0 || parsed.mCurrentProgram >= toRead)
      return false;
    parsed.mPrograms.resize(static_cast<size_t>(toRead));
    for (ProgramValues& program : parsed.mPrograms)
      if (!ReadValueProgram(r, paramCount, program))
        return false;
  }
  out = std::move(parsed);
  return true;
}

// A record is the name length, the name without terminator, a flag byte and, if stored, the state.
// The state's length is not recorded, so reader and writer must agree on it: "Lead" with a 24-byte
// state takes 4 + 4 + 1 + 24 = 33 bytes, and 9 when not stored.
void AppendBankChunkSlot(Bytes& chunk, const std::string& name, bool stored, ByteSpan state)
{
  AppendHostInt32(chunk, static_cast<int32_t>(name.size()));
  chunk.insert(chunk.end(), name.begin(), name.end());
  chunk.push_back(stored ? 1 : 0);
  if (stored)
    chunk.insert(chunk.end(), state.begin(), state.end());
}

// Reads slotCount records from pos and returns the position after the last one, or -1 with out
// unchanged. The chunk does not state its number of slots, so the caller's count decides where
// parsing ends.
int ParseBankChunk(ByteSpan chunk, int pos, int slotCount, int stateBytes,
                   std::vector<BankChunkSlot>& out)
{
  if (pos < 0 || stateBytes < 0 || static_cast<size_t>(pos) > chunk.size())
    return -1;
  Reader r{chunk, static_cast<size_t>(pos)};
  std::vector<BankChunkSlot> slots(static_cast<size_t>(std::max(slotCount, 0)));
  for (BankChunkSlot& slot : slots)
  {
    const int32_t length = r.HostInt();
    if (r.mFailed || length < 0)
      return -1;
    // The declared length is consumed in full even when the name is cut, so the flag byte is still
    // found in the right place.
    slot.mName = TextUpToZero(r.Take(static_cast<size_t>(length)), kMaxPresetNameLength);
    const ByteSpan flag = r.Take(1);
    if (r.mFailed)
      return -1;
    slot.mStored = flag[0] != 0;
    if (slot.mStored)
      slot.mState = r.Take(static_cast<size_t>(stateBytes));
    if (r.mFailed)
      return -1;
  }
  out = std::move(slots);
  return static_cast<int>(r.mPos);
}

std::string EncodeBase64(ByteSpan bytes)
{
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters per started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3)
  {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = uint32_t(bytes[i]) << 16;
    if (n > 1)
      group |= uint32_t(bytes[i + 1]) << 8;
    if (n > 2)
      group |= bytes[i + 2];
    // n bytes need n + 1 digits, and the rest is padding. The single byte 0x4D gives digits 19 and
    // 16, so the text is "TQ==".
    for (size_t k = 0; k < 4; ++k)
      out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// The result has byteCount bytes whatever the text holds: decoding stops at the first character
// outside the alphabet, bytes not reached stay zero, and surplus text is ignored.
Bytes DecodeBase64(const char* text, int byteCount)
{
  Bytes out(static_cast<size_t>(std::max(byteCount, 0)), 0);
  if (!text)
    return out;
  size_t written = 0;
  uint32_t bits = 0;
  int bitCount = 0;
  for (const char* c = text; written < out.size(); ++c)
  {
    const int digit = Base64Digit(*c);
    if (digit < 0)
      break;
    bits = (bits << 6 | uint32_t(digit)) & 0xFFFFFF;
    bitCount += 6;
    if (bitCount >= 8)
    {
      bitCount -= 8;
      // The top eight pending bits form a byte and the rest wait for the next digit. For "TQ", 19
      // and 16 make twelve bits; shifting out the lower four leaves 0x4D.
      out[written++] = static_cast<uint8_t>(bits >> bitCount);
    }
  }
  return out;
}

bool WriteWholeFile(const char* path, ByteSpan bytes)
{
  return WriteToFile(path, "wb", bytes.data(), bytes.size());
}

bool AppendTextToFile(const char* path, const std::string& text)
{
  return WriteToFile(path, "a", text.data(), text.size());
}

bool ReadWholeFile(const char* path, Bytes& out, size_t maxBytes)
{
  if (!path || !*path)
    return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f)
    return false;
  Bytes data;
  uint8_t buffer[4096];
  bool ok = true;
  for (;;)
  {
    const size_t n = std::fread(buffer, 1, sizeof(buffer), f);
    // Checked before the bytes are added, so data does not grow past maxBytes; a file of exactly
    // that size is accepted.
    if (data.size() + n > maxBytes)
    {
      ok = false;
      break;
    }
    data.insert(data.end(), buffer, buffer + n);
    // A short read means either the end or an error, and ferror tells which. A file of exactly
    // 4096 bytes takes a second pass that reads nothing.
    if (n < sizeof(buffer))
    {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  if (ok)
    out = std::move(data);
  return ok;
}

}  // namespace iplug
