#include "IFontBytes.h"

#include <cstring>
#include <string>

namespace iplug::igraphics
{
namespace
{

constexpr uint32_t Tag(const char (&text)[5])
{
  return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
         (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// Smallest table sizes the reader relies on: 'head' up to macStyle, 'hhea' up to lineGap, the
// 'name' header.
constexpr uint32_t kHeadNeeds = 46;
constexpr uint32_t kHheaNeeds = 10;
constexpr uint32_t kNameNeeds = 6;

constexpr uint16_t kPlatformMac = 1, kPlatformWindows = 3;
constexpr uint16_t kEncodingMacRoman = 0, kEncodingUnicodeBmp = 1;
constexpr uint16_t kLanguageEnglishUS = 0x0409;
constexpr uint16_t kNameFamily = 1, kNameStyle = 2;

// The font file as a checked run of big-endian numbers. Positions are 64-bit so that an offset
// plus a length read from the file cannot wrap.
struct Bytes
{
  const uint8_t* data;
  uint64_t size;

  bool Has(uint64_t at, uint64_t count) const { return at <= size && count <= size - at; }
  uint16_t U16(uint64_t at) const { return uint16_t((data[at] << 8) | data[at + 1]); }
  uint32_t U32(uint64_t at) const { return (uint32_t(U16(at)) << 16) | U16(at + 2); }
};

struct TableRecord
{
  uint32_t offset = 0;
  uint32_t length = 0;
};

// Start of the face's offset table, or -1 when the file has no face of that index.
int64_t FaceStart(const Bytes& bytes, int faceIndex)
{
  if (faceIndex < 0 || !bytes.Has(0, 4))
    return -1;
  const uint32_t tag = bytes.U32(0);
  if (tag == 0x00010000 || tag == Tag("1\0\0\0") || tag == Tag("OTTO") || tag == Tag("typ1"))
    return faceIndex == 0 ? 0 : -1;
  if (tag != Tag("ttcf") || !bytes.Has(0, 12))
    return -1;
  const uint32_t version = bytes.U32(4);
  if (version != 0x00010000 && version != 0x00020000)
    return -1;
  const uint64_t entry = 12 + 4 * uint64_t(faceIndex);
  if (uint32_t(faceIndex) >= bytes.U32(8) || !bytes.Has(entry, 4))
    return -1;
  return bytes.U32(entry);
}

// A table that lies inside the file and is at least `needs` bytes long (by its own record).
bool Fits(const Bytes& bytes, const TableRecord& table, uint32_t needs)
{
  return table.offset != 0 && table.length >= needs && bytes.Has(table.offset, table.length);
}

void AppendUtf8(std::string& out, uint32_t c)
{
  if (c < 0x80)
    out += char(c);
  else if (c < 0x800)
  {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  }
  else if (c < 0x10000)
  {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  else
  {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// UTF-16 big-endian to UTF-8; an odd last byte is dropped and a lone surrogate becomes U+FFFD.
std::string Utf16BeToUtf8(const uint8_t* text, uint32_t byteLength)
{
  std::string out;
  const uint32_t units = byteLength / 2;
  for (uint32_t i = 0; i < units; ++i)
  {
    uint32_t c = (uint32_t(text[2 * i]) << 8) | text[2 * i + 1];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units)
    {
      const uint32_t low = (uint32_t(text[2 * i + 2]) << 8) | text[2 * i + 3];
      if (low >= 0xDC00 && low <= 0xDFFF)
      {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF)
      c = 0xFFFD;
    AppendUtf8(out, c);
  }
  return out;
}

struct NameText
{
  const uint8_t* text = nullptr;  // null when no record was found
  uint16_t length = 0;
};

// The first record of the 'name' table with these platform, encoding, language and name ID whose
// text lies inside the table; records and texts outside it are skipped.
NameText FindName(const Bytes& bytes, const TableRecord& name, uint16_t platform, uint16_t encoding,
                  uint16_t language, uint16_t id)
{
  const uint64_t end = uint64_t(name.offset) + name.length;
  const uint16_t count = bytes.U16(name.offset + 2);
  const uint64_t storage = uint64_t(name.offset) + bytes.U16(name.offset + 4);
  for (uint32_t r = 0; r < count; ++r)
  {
    const uint64_t record = uint64_t(name.offset) + 6 + 12 * uint64_t(r);
    if (record + 12 > end)
      break;
    if (bytes.U16(record) != platform || bytes.U16(record + 2) != encoding ||
        bytes.U16(record + 4) != language || bytes.U16(record + 6) != id)
      continue;
    const uint16_t length = bytes.U16(record + 8);
    const uint64_t start = storage + bytes.U16(record + 10);
    if (start + length <= end)
      return {bytes.data + start, length};
  }
  return {};
}

// Name ID `id`: the English Windows Unicode record's text, else (none, or empty) the Macintosh
// Roman record's bytes as they are, up to a NUL.
void ReadName(const Bytes& bytes, const TableRecord& name, uint16_t id, WDL_StringBuf& out)
{
  std::string text;
  const NameText windows =
      FindName(bytes, name, kPlatformWindows, kEncodingUnicodeBmp, kLanguageEnglishUS, id);
  if (windows.text)
    text = Utf16BeToUtf8(windows.text, windows.length);
  if (text.empty() || text[0] == '\0')
  {
    const NameText mac = FindName(bytes, name, kPlatformMac, kEncodingMacRoman, 0, id);
    if (mac.text)
    {
      const auto* chars = reinterpret_cast<const char*>(mac.text);
      text.assign(chars, strnlen(chars, mac.length));
    }
  }
  out.Set(text.c_str());
}

}  // namespace

void IFontBytes::Read(const void* data, int size, int faceIndex)
{
  mData.ChangeSize(0);
  if (data && size > 0 && mData.ChangeSize(size) && mData.GetSize() == size)
    std::memcpy(mData.Get(), data, size_t(size));
  ReadFace(static_cast<const uint8_t*>(mData.Get()), mData.GetSize(), faceIndex);
}

void IFontBytes::ReadFace(const uint8_t* data, int size, int faceIndex)
{
  mFace = nullptr;
  mHeadOffset = mNameOffset = mHheaOffset = mFdscOffset = 0;
  mFamily.Set("");
  mStyle.Set("");
  mMacStyle = mUnitsPerEm = 0;
  mAscender = mDescender = mLineGap = 0;
  mFaceIndex = -1;
  if (!data || size <= 0)
    return;

  const Bytes bytes{data, uint64_t(size)};
  const int64_t face = FaceStart(bytes, faceIndex);
  if (face < 0 || !bytes.Has(face, 12))
    return;
  const uint16_t tableCount = bytes.U16(face + 4);
  if (!bytes.Has(face + 12, 16 * uint64_t(tableCount)))
    return;

  TableRecord head, name, hhea, fdsc;
  for (uint32_t t = 0; t < tableCount; ++t)
  {
    const uint64_t record = face + 12 + 16 * uint64_t(t);
    const TableRecord table{bytes.U32(record + 8), bytes.U32(record + 12)};
    const uint32_t tag = bytes.U32(record);
    TableRecord* wanted = tag == Tag("head")   ? &head
                          : tag == Tag("name") ? &name
                          : tag == Tag("hhea") ? &hhea
                          : tag == Tag("fdsc") ? &fdsc
                                               : nullptr;
    if (wanted && wanted->offset == 0)
      *wanted = table;
  }
  if (!Fits(bytes, head, kHeadNeeds) || !Fits(bytes, name, kNameNeeds) ||
      !Fits(bytes, hhea, kHheaNeeds))
    return;

  const uint16_t unitsPerEm = bytes.U16(head.offset + 18);
  const auto ascender = int16_t(bytes.U16(hhea.offset + 4));
  const auto descender = int16_t(bytes.U16(hhea.offset + 6));
  if (unitsPerEm == 0 || ascender <= descender)
    return;

  mFace = data + face;
  mHeadOffset = head.offset;
  mNameOffset = name.offset;
  mHheaOffset = hhea.offset;
  mFdscOffset = Fits(bytes, fdsc, 0) ? fdsc.offset : 0;
  mUnitsPerEm = unitsPerEm;
  mMacStyle = bytes.U16(head.offset + 44);
  mAscender = ascender;
  mDescender = descender;
  mLineGap = int16_t(bytes.U16(hhea.offset + 8));
  ReadName(bytes, name, kNameFamily, mFamily);
  ReadName(bytes, name, kNameStyle, mStyle);
  mFaceIndex = faceIndex;
}

bool IFontBytes::IsUsable() const
{
  return mFaceIndex >= 0 && mFace && mHeadOffset && mNameOffset && mHheaOffset && mUnitsPerEm > 0 &&
         mAscender > mDescender;
}

double IFontBytes::EmFactor() const
{
  return IsUsable() ? double(mUnitsPerEm) / (int(mAscender) - int(mDescender)) : 0.0;
}

int FaceIndexForStyle(const void* data, int size, const char* style)
{
  IFontBytes face;
  for (int i = 0;; ++i)
  {
    face.ReadFace(static_cast<const uint8_t*>(data), size, i);
    if (!face.IsUsable())
      return -1;
    if (style && face.mStyle.GetLength() > 0 && std::strcmp(face.mStyle.Get(), style) == 0)
      return i;
  }
}

}  // namespace iplug::igraphics
