#pragma once
// Builds small font files byte by byte: one face with the tables the font reader looks at, and
// collections of such faces. Tests change single fields to make the damaged files they need.

#include <cstdint>
#include <string>
#include <vector>

namespace fonttest
{

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint32_t v)
{
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}

inline void Put32(Bytes& b, size_t at, uint32_t v)
{
  Put16(b, at, v >> 16);
  Put16(b, at + 2, v);
}

inline void Append16(Bytes& b, uint32_t v)
{
  b.resize(b.size() + 2);
  Put16(b, b.size() - 2, v);
}

struct NameRecord
{
  uint16_t platform, encoding, language, nameID;
  Bytes text;  // stored as given (UTF-16BE for Windows records)
};

inline Bytes Utf16Be(const std::u16string& text)
{
  Bytes out;
  for (char16_t c : text)
    Append16(out, c);
  return out;
}

inline NameRecord WindowsName(uint16_t id, const std::u16string& text)
{
  return {3, 1, 0x0409, id, Utf16Be(text)};
}

inline NameRecord MacName(uint16_t id, const std::string& text)
{
  return {1, 0, 0, id, Bytes(text.begin(), text.end())};
}

struct FaceRecipe
{
  uint32_t tag = 0x00010000;
  uint16_t unitsPerEm = 2048;
  uint16_t macStyle = 1;
  int16_t ascender = 1900;
  int16_t descender = -500;
  int16_t lineGap = 67;
  std::vector<NameRecord> names{WindowsName(1, u"Test Sans"), WindowsName(2, u"Bold")};
};

// Where the pieces of a built face lie in the file.
struct FaceLayout
{
  size_t face = 0;       // offset table
  size_t head = 0;       // 'head', 54 bytes
  size_t hhea = 0;       // 'hhea', 36 bytes
  size_t name = 0;       // 'name'
  size_t nameSize = 0;   // header, records and strings
  size_t directory = 0;  // first table record
};

// Appends one face to file at its end (tables follow the directory: head, hhea, name).
inline FaceLayout AppendFace(Bytes& file, const FaceRecipe& recipe)
{
  FaceLayout at;
  at.face = file.size();
  const uint16_t tables = 3;
  at.directory = at.face + 12;
  at.head = at.directory + 16 * tables;
  at.hhea = at.head + 54;
  at.name = at.hhea + 36;

  Bytes name(6 + 12 * recipe.names.size());
  Put16(name, 2, uint32_t(recipe.names.size()));
  Put16(name, 4, uint32_t(name.size()));
  Bytes storage;
  for (size_t i = 0; i < recipe.names.size(); ++i)
  {
    const NameRecord& r = recipe.names[i];
    const size_t rec = 6 + 12 * i;
    Put16(name, rec, r.platform);
    Put16(name, rec + 2, r.encoding);
    Put16(name, rec + 4, r.language);
    Put16(name, rec + 6, r.nameID);
    Put16(name, rec + 8, uint32_t(r.text.size()));
    Put16(name, rec + 10, uint32_t(storage.size()));
    storage.insert(storage.end(), r.text.begin(), r.text.end());
  }
  name.insert(name.end(), storage.begin(), storage.end());
  at.nameSize = name.size();

  file.resize(at.name + name.size());
  Put32(file, at.face, recipe.tag);
  Put16(file, at.face + 4, tables);
  const char* tags[] = {"head", "hhea", "name"};
  const size_t offsets[] = {at.head, at.hhea, at.name};
  const size_t lengths[] = {54, 36, name.size()};
  for (int t = 0; t < tables; ++t)
  {
    const size_t rec = at.directory + 16 * t;
    for (int c = 0; c < 4; ++c)
      file[rec + c] = uint8_t(tags[t][c]);
    Put32(file, rec + 8, uint32_t(offsets[t]));
    Put32(file, rec + 12, uint32_t(lengths[t]));
  }
  Put16(file, at.head + 18, recipe.unitsPerEm);
  Put16(file, at.head + 44, recipe.macStyle);
  Put16(file, at.hhea + 4, uint16_t(recipe.ascender));
  Put16(file, at.hhea + 6, uint16_t(recipe.descender));
  Put16(file, at.hhea + 8, uint16_t(recipe.lineGap));
  std::copy(name.begin(), name.end(), file.begin() + long(at.name));
  return at;
}

inline Bytes SingleFace(const FaceRecipe& recipe = {}, FaceLayout* layout = nullptr)
{
  Bytes file;
  const FaceLayout at = AppendFace(file, recipe);
  if (layout)
    *layout = at;
  return file;
}

// The header of a 'ttcf' collection, version 1.0, of count faces; their offsets still zero.
inline Bytes CollectionHeader(size_t count)
{
  Bytes file(12 + 4 * count);
  Put32(file, 0, 0x74746366);  // "ttcf"
  Put32(file, 4, 0x00010000);
  Put32(file, 8, uint32_t(count));
  return file;
}

// A collection of the faces.
inline Bytes Collection(const std::vector<FaceRecipe>& faces)
{
  Bytes file = CollectionHeader(faces.size());
  for (size_t i = 0; i < faces.size(); ++i)
  {
    Put32(file, 12 + 4 * i, uint32_t(file.size()));
    AppendFace(file, faces[i]);
  }
  return file;
}

inline uint32_t Get32(const Bytes& b, size_t at)
{
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// A 'ttcf' collection of whole font files: each file is copied after the header, with its table
// offsets moved by where it now starts.
inline Bytes CollectionOfFiles(const std::vector<Bytes>& files)
{
  Bytes out = CollectionHeader(files.size());
  for (size_t i = 0; i < files.size(); ++i)
  {
    out.resize((out.size() + 3) & ~size_t(3));
    const size_t base = out.size();
    Put32(out, 12 + 4 * i, uint32_t(base));
    out.insert(out.end(), files[i].begin(), files[i].end());
    const uint16_t tables = uint16_t(out[base + 4] << 8 | out[base + 5]);
    for (uint16_t t = 0; t < tables; ++t)
    {
      const size_t offsetField = base + 12 + 16 * size_t(t) + 8;
      Put32(out, offsetField, Get32(out, offsetField) + uint32_t(base));
    }
  }
  return out;
}

}  // namespace fonttest
