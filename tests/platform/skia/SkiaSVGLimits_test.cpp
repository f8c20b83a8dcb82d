// The bounds checked before librsvg reads a document: the octaves of a turbulence filter, the
// elements that references and entities draw again, compressed documents checked unpacked, and
// documents beyond the limits refused by the backend while those within them still draw.
#include <string>
#include <vector>

#include "SkiaSVGLimits.h"
#include "SkiaTestGraphics.h"

namespace skiatest
{
namespace
{

const std::string kOpen = R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                          R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="8">)";

std::string Turbulence(const std::string& octaves)
{
  return kOpen + R"(<filter id="f"><feTurbulence baseFrequency="0.05" numOctaves=")" + octaves +
         R"x("/></filter><rect width="8" height="8" filter="url(#f)"/></svg>)x";
}

// Each level draws the level below `fan` times through `reference` (where @ names it), and the
// document draws the top level once the same way. The levels are <g> elements, or <pattern>
// elements with `patterns` set; the lowest holds one rectangle.
std::string Chain(int levels, int fan, const std::string& reference, bool patterns = false)
{
  const auto refer = [&](int level)
  {
    std::string r = reference;
    for (size_t at = r.find('@'); at != std::string::npos; at = r.find('@'))
      r.replace(at, 1, 'a' + std::to_string(level));
    return r;
  };
  const std::string open = patterns ? R"(<pattern width="1" height="1" id=")" : R"(<g id=")";
  const std::string close = patterns ? "</pattern>" : "</g>";
  std::string doc = kOpen + "<defs>" + open + R"(a0"><rect width="8" height="8"/>)" + close;
  for (int i = 1; i <= levels; ++i)
  {
    doc += open + "a" + std::to_string(i) + "\">";
    for (int k = 0; k < fan; ++k)
      doc += refer(i - 1);
    doc += close;
  }
  return doc + "</defs>" + refer(levels) + "</svg>";
}

std::string Repeated(const std::string& element, int count)
{
  std::string elements;
  for (int i = 0; i < count; ++i)
    elements += element;
  return elements;
}

// The document with elements added at its end.
std::string WithLast(std::string doc, const std::string& element)
{
  return doc.insert(doc.rfind("</svg>"), element);
}

// An entity of `fan` rectangles, drawn `count` times.
std::string Entities(int fan, int count)
{
  std::string doc =
      R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY r "<rect width='1' height='1'/>">)";
  doc += "<!ENTITY e \"";
  for (int k = 0; k < fan; ++k)
    doc += "&r;";
  doc += "\">]>" + kOpen;
  for (int k = 0; k < count; ++k)
    doc += "&e;";
  return doc + "</svg>";
}

// gzip-compressed: an 8 x 8 square, and a turbulence filter of a million octaves.
const std::vector<unsigned char> kPackedSquare = {
    0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xb3, 0x29, 0x2e, 0x4b, 0x57, 0xa8,
    0xc8, 0xcd, 0xc9, 0x2b, 0xb6, 0x55, 0xca, 0x28, 0x29, 0x29, 0xb0, 0xd2, 0xd7, 0x2f, 0x2f, 0x2f,
    0xd7, 0x2b, 0x37, 0xd6, 0xcb, 0x2f, 0x4a, 0xd7, 0x37, 0x32, 0x30, 0x30, 0xd0, 0x07, 0xaa, 0x50,
    0x52, 0x28, 0xcf, 0x4c, 0x29, 0xc9, 0xb0, 0x55, 0xb2, 0x50, 0x52, 0xc8, 0x48, 0xcd, 0x4c, 0xcf,
    0x28, 0x01, 0x31, 0xed, 0x6c, 0x8a, 0x52, 0x93, 0x4b, 0xb0, 0x4a, 0xe9, 0xdb, 0xd9, 0x80, 0xf4,
    0xd9, 0x01, 0x00, 0x40, 0x2f, 0xca, 0x35, 0x5f, 0x00, 0x00, 0x00,
};
const std::vector<unsigned char> kPackedOctaves = {
    0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x6d, 0x8e, 0x3b, 0x0e, 0xc2,
    0x30, 0x10, 0x44, 0xaf, 0x62, 0x2d, 0x0d, 0x34, 0x59, 0x03, 0x0d, 0x42, 0xb6, 0xaf, 0x40,
    0xc3, 0x05, 0x20, 0x59, 0x7f, 0x24, 0xc7, 0x44, 0xce, 0x3a, 0xe6, 0xf8, 0x38, 0x49, 0xcb,
    0x54, 0x33, 0xd2, 0x9b, 0xd1, 0xa8, 0x79, 0x71, 0xe2, 0x3b, 0xc6, 0x34, 0x6b, 0xf0, 0xcc,
    0xd3, 0x1d, 0xb1, 0xd6, 0xda, 0xd5, 0x6b, 0xf7, 0xc9, 0x0e, 0x2f, 0x52, 0x4a, 0x6c, 0x04,
    0x88, 0x1a, 0x06, 0xf6, 0x1a, 0x6e, 0x20, 0x3c, 0x05, 0xe7, 0x79, 0xb5, 0x46, 0xd9, 0x10,
    0x99, 0xb2, 0x08, 0x83, 0x06, 0xbb, 0x46, 0x7a, 0x96, 0xfc, 0x2e, 0x91, 0x52, 0x4f, 0x22,
    0x95, 0xf1, 0xd1, 0xf3, 0x6b, 0xa1, 0xb6, 0x7c, 0x96, 0x9b, 0x00, 0x8d, 0xc2, 0xbd, 0x63,
    0x54, 0xa6, 0x9e, 0xff, 0xce, 0x8a, 0x9d, 0xd0, 0x50, 0x72, 0x3c, 0x1e, 0xec, 0x69, 0x6b,
    0xb5, 0x13, 0xe6, 0x07, 0xca, 0x68, 0xef, 0x2e, 0xac, 0x00, 0x00, 0x00,
};

ESVGLimit Check(const std::string& doc) { return CheckSVGLimits(doc.data(), int(doc.size())); }
ESVGLimit Check(const std::vector<unsigned char>& doc)
{
  return CheckSVGLimits(doc.data(), int(doc.size()));
}
}  // namespace

TEST(SVGLimits, RefuseWhatWouldDrawForUnboundedTime)
{
  const struct
  {
    const char* name;
    std::string doc;
    ESVGLimit expected;
  } cases[] = {
      {"plain shapes", kOpen + Repeated(R"(<rect width="8" height="8"/>)", 10) + "</svg>",
       kSVGWithinLimits},
      {"24 octaves", Turbulence("24"), kSVGWithinLimits},
      {"25 octaves", Turbulence("25"), kSVGTooManyOctaves},
      {"a million octaves", Turbulence(" 1000000 "), kSVGTooManyOctaves},
      {"octaves beyond a long", Turbulence("99999999999999999999999"), kSVGTooManyOctaves},
      {"octaves librsvg ignores", Turbulence("1e6"), kSVGWithinLimits},
      {"octaves through an entity", R"(<!DOCTYPE svg [<!ENTITY n "1000000">]>)" + Turbulence("&n;"),
       kSVGTooManyOctaves},
      {"<use> three levels of ten", Chain(3, 10, R"(<use xlink:href="#@"/>)"), kSVGWithinLimits},
      {"<use> eight levels of ten", Chain(8, 10, R"(<use xlink:href="#@"/>)"), kSVGTooManyElements},
      // librsvg takes the first element of an id: ten copies of 10^4 rectangles.
      {"an empty <g> of the used id later",
       WithLast(Chain(4, 10, R"(<use xlink:href="#@"/>)"),
                Repeated(R"(<use xlink:href="#a4"/>)", 9) + R"(<g id="a4"/>)"),
       kSVGTooManyElements},
      {"<use> nineteen levels of two", Chain(19, 2, R"(<use href="#@"/>)"), kSVGTooManyElements},
      {"patterns filled with patterns",
       Chain(6, 10, R"x(<rect width="8" height="8" fill="url(#@)"/>)x", true), kSVGTooManyElements},
      {"patterns filled with patterns, two levels",
       Chain(2, 10, R"x(<rect width="8" height="8" fill="url(#@)"/>)x", true), kSVGWithinLimits},
      {"a <use> cycle",
       kOpen + R"(<g id="a"><use xlink:href="#b"/></g><g id="b"><use xlink:href="#a"/></g></svg>)",
       kSVGWithinLimits},
      {"60000 elements", kOpen + Repeated("<g/>", 60000) + "</svg>", kSVGTooManyElements},
      {"entities of 1000 elements", Entities(10, 100), kSVGWithinLimits},
      {"entities of 60000 elements", Entities(100, 600), kSVGTooManyElements},
      {"not XML", "<svg", kSVGNotWellFormed},
      {"no document", "   ", kSVGNotWellFormed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Check(c.doc), c.expected) << c.name << ": " << SVGLimitText(Check(c.doc));
  EXPECT_EQ(Check(kPackedSquare), kSVGWithinLimits);
  EXPECT_EQ(Check(kPackedOctaves), kSVGTooManyOctaves);
  std::vector<unsigned char> damaged(kPackedSquare.begin(), kPackedSquare.end() - 30);
  EXPECT_EQ(Check(damaged), kSVGNotWellFormed);
  EXPECT_EQ(CheckSVGLimits(nullptr, 10), kSVGNotWellFormed);
}

// The backend reads no document beyond the limits, and still reads those within them,
// compressed ones included.
TEST_F(SkiaTest, SvgDocumentsBeyondTheLimitsAreRefused)
{
  for (const std::string& doc :
       {Turbulence("1000000"), Chain(8, 10, R"(<use xlink:href="#@"/>)"), Entities(100, 600)})
    EXPECT_EQ(g.ParseSVGDocument(doc.data(), int(doc.size())), nullptr);
  EXPECT_EQ(g.ParseSVGDocument(kPackedOctaves.data(), int(kPackedOctaves.size())), nullptr);
  for (const std::string& doc : {Turbulence("4"), Chain(3, 10, R"(<use xlink:href="#@"/>)")})
    EXPECT_NE(g.ParseSVGDocument(doc.data(), int(doc.size())), nullptr);
  const auto square = g.ParseSVGDocument(kPackedSquare.data(), int(kPackedSquare.size()));
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->mContainerWidth, 8.f);
}

}  // namespace skiatest
