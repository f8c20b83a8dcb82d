// Prints what the font reader finds in a font file, one JSON object per face asked for:
//   font_bytes_dump FILE FACE...
// check_font_metrics.py compares it with fontTools reading the same file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IFontBytes.h"

using iplug::igraphics::IFontBytes;

namespace
{
// JSON string: the reader's names are UTF-8; quotes, backslashes and control bytes are escaped.
std::string Quoted(const char* text)
{
  std::string out = "\"";
  for (const char* c = text; *c; ++c)
  {
    if (*c == '"' || *c == '\\')
      out += '\\';
    if (static_cast<unsigned char>(*c) < 0x20)
    {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", *c);
      out += escaped;
      continue;
    }
    out += *c;
  }
  return out + "\"";
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: font_bytes_dump FILE FACE...\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  for (int a = 2; a < argc; ++a)
  {
    IFontBytes font;
    font.Read(bytes.data(), int(bytes.size()), std::atoi(argv[a]));
    std::printf("{\"usable\": %s, \"face\": %d, \"family\": %s, \"style\": %s, \"unitsPerEm\": %u, "
                "\"macStyle\": %u, \"ascender\": %d, \"descender\": %d, \"lineGap\": %d}\n",
                font.IsUsable() ? "true" : "false", font.mFaceIndex,
                Quoted(font.mFamily.Get()).c_str(), Quoted(font.mStyle.Get()).c_str(),
                font.mUnitsPerEm, font.mMacStyle, font.mAscender, font.mDescender, font.mLineGap);
  }
  return 0;
}
