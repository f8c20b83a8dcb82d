/*
 * Bounds parsing cost by searching the raw bytes for '<' and '=', without building a tree.
 * ScanMarkup first has AsciiMarkup judge the leading bytes and the name DeclaredEncoding finds,
 * then walks from one '<' to the next. Comments and CDATA sections are not recognised, so tag-like
 * text inside them counts too and the totals can err high. The counts are filled in even when
 * asciiMarkup is false, so that flag has to be looked at first.
 */
#include "SkiaSVGMarkupScan.h"

#include <cctype>
#include <cstring>
#include <string>

namespace iplug::igraphics
{

namespace
{
bool NameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }

// The encoding the XML declaration names, lower case; empty without one.
std::string DeclaredEncoding(std::string_view bytes)
{
  if (bytes.substr(0, 5) != "<?xml")
    return {};
  const std::string_view decl = bytes.substr(0, bytes.find("?>"));
  const size_t at = decl.find("encoding");
  if (at == std::string_view::npos)
    return {};
  size_t i = decl.find_first_of("\"'", at);
  if (i == std::string_view::npos)
    return {};
  const size_t end = decl.find(decl[i], i + 1);
  std::string name(decl.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1));
  for (char& c : name)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

bool AsciiMarkup(std::string_view bytes)
{
  if (std::memchr(bytes.data(), '\0', bytes.size()))
    return false;  // UTF-16 and UTF-32 write ASCII with NUL bytes; no XML document holds one
  // The mark has to go before DeclaredEncoding runs, which expects "<?xml" at the very first byte.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    bytes.remove_prefix(3);
  else if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) >= 0x80)
    return false;  // a byte order mark of another encoding, or EBCDIC
  const std::string name = DeclaredEncoding(bytes);
  if (name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii")
    return true;
  for (const char* family : {"iso-8859-", "iso8859-", "windows-125", "cp125", "latin"})
    if (name.compare(0, std::strlen(family), family) == 0)
      return true;
  return false;
}
}  // namespace

IMarkupCounts ScanMarkup(std::string_view bytes)
{
  IMarkupCounts counts;
  counts.asciiMarkup = AsciiMarkup(bytes);
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while ((p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)))))
  {
    ++p;
    // End tags, comments and processing instructions drop out here, as '/', '!' and '?' start no
    // name.
    if (p == end || !NameStart(static_cast<unsigned char>(*p)))
      continue;
    ++counts.tags;
    const char* next = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
    if (!next)
      next = end;
    double attributes = 0.0;
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '=', size_t(next - q))));
         ++q)
      attributes += 1.0;
    // The span includes text after the tag: two attributes followed by text with one '=' add 9,
    // not 4.
    counts.attributePairs += attributes * attributes;
    p = next;
  }
  return counts;
}

}  // namespace iplug::igraphics
