// The bounds checked before librsvg reads a document: the octaves of a turbulence filter, the
// elements that references, markers, style rules and entities draw again, filters, layers and
// text by what they cost, documents and images inside data: URLs against the same budget,
// compressed and plain documents by size, and documents beyond the limits refused by the backend
// while those within them still draw.
#include <cctype>
#include <cstdio>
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

// An attribute of `kib` KiB that an entity of 1 KiB builds, on one element, or on an element
// inside an entity that the document uses `uses` times, after a comment of `commentMib` MiB.
// (libxml2 refuses one entity that grows to megabytes by itself, not many references to a small
// one.) The comment brings a document near the limit cheaply: libxml2 joins an attribute's
// entities in time that grows with the square of its length, slow under the sanitizers.
std::string EntityValues(int kib, int uses = 1, int commentMib = 0)
{
  std::string doc = R"(<?xml version="1.0"?><!--)" + std::string(size_t(commentMib) << 20, ' ') +
                    R"(--><!DOCTYPE svg [<!ENTITY k ")" + std::string(1024, 'x') + R"(">)";
  const std::string value = Repeated("&k;", kib);
  doc += uses > 1
             ? R"(<!ENTITY g "<g data-v=')" + value + R"('/>">]>)" + kOpen + Repeated("&g;", uses)
             : "]>" + kOpen + R"(<g data-v=")" + value + R"("/>)";
  return doc + "</svg>";
}

// A path of n points across the drawing, as path data or as a polyline's points, stroked
// 0.01 wide (about a pixel at the editor's size) unless `stroke` says otherwise.
std::string LongPath(int n, bool polyline = false,
                     const std::string& stroke = R"(stroke="black" stroke-width="0.01")")
{
  std::string points;
  for (int i = 0; i < n; ++i)
    points += std::to_string(i % 8) + " " + std::to_string(i % 2 * 8) + " ";
  return kOpen +
         (polyline ? R"(<polyline points=")" + points
                   : R"(<path d="M)" + points.substr(0, 4) + "L" + points.substr(4)) +
         "\" " + stroke + "/></svg>";
}

// A polyline of n points with round joins that never crosses itself, a tooth 10 wide each two
// points, down a drawing of the editor's size; between `open` and `close` (a style sheet, a
// group).
std::string Zigzag(int n, const std::string& open, const std::string& close = "")
{
  std::string points;
  for (int i = 0; i < n; ++i)
    points += std::to_string(464 + i % 2 * 10) + "," + std::to_string(683.0 * i / n) + " ";
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width="928" height="683">)" + open +
         R"(<polyline fill="none" stroke="black" stroke-linejoin="round" points=")" + points +
         "\"/>" + close + "</svg>";
}

// A stroked circle with the attributes given, after a style sheet. The rows below give it a
// radius of 10^6 and dashes of period 2, far beyond the dash limit, each spelled another way.
std::string DashedCircle(const std::string& attributes, const std::string& style = "")
{
  return kOpen + style + R"(<circle stroke="black" )" + attributes + "/></svg>";
}

// Masks inside each other: each masks a rectangle inside the one before.
std::string NestedMasks(int n)
{
  std::string doc = kOpen + "<defs>";
  for (int i = 0; i < n; ++i)
    doc += R"(<mask id="m)" + std::to_string(i) + R"("><rect width="8" height="8" fill="white")" +
           (i + 1 < n ? R"x( mask="url(#m)x" + std::to_string(i + 1) + R"x()")x" : std::string()) +
           "/></mask>";
  return doc + R"x(</defs><rect width="8" height="8" mask="url(#m0)"/></svg>)x";
}

// Group layers, `fan` inside each, `depth` deep, a rectangle in each of the last.
std::string LayerTree(int depth, int fan)
{
  if (depth == 0)
    return R"(<rect width="8" height="8"/>)";
  return R"(<g opacity="0.5">)" + Repeated(LayerTree(depth - 1, fan), fan) + "</g>";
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

// A data: URL of the text, percent-encoded.
std::string DataUrl(const std::string& type, const std::string& text)
{
  std::string url = "data:" + type + ",";
  for (unsigned char c : text)
  {
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    url += std::isalnum(c) ? std::string(1, char(c)) : std::string(escaped);
  }
  return url;
}

// The same turbulence of a million octaves, base64 and base64 of its gzip form.
const std::string kOctavesBase64 =
    "PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHdpZHRoPSI4IiBoZWlnaHQ9IjgiPjxmaWx0ZXIgaW"
    "Q9ImYiPjxmZVR1cmJ1bGVuY2UgbnVtT2N0YXZlcz0iMTAwMDAwMCIvPjwvZmlsdGVyPjxyZWN0IHdpZHRoPSI4IiBoZWln"
    "aHQ9IjgiIGZpbHRlcj0idXJsKCNmKSIvPjwvc3ZnPg==";
const std::string kPackedOctavesBase64 =
    "H4sIAAAAAAACA22OOw7CMBBEr2ItDTRZAw1Ctq9AwwUgWX8kx0TOOub4OEnLVDPSm9GoeXHiO8Y0a/DM0x2x1trVa/"
    "fJDi9S"
    "SmwEiBoG9hpuIDwF53m1RtkQmbIIgwa7RnqW/C6RUk8ilfHR82uhtnyWmwCNwr1jVKae/"
    "86KndBQcjwe7GlrtRPmB8po7y6s"
    "AAAA";

// A PNG header of w x h pixels (no pixel data: the size is all the check reads).
std::string PngHeader(unsigned w, unsigned h)
{
  std::string png = "\x89PNG\r\n\x1a\n";
  png += std::string("\0\0\0\x0dIHDR", 8);
  for (unsigned v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8)
      png += char(v >> shift);
  return png + std::string("\x08\x00\x00\x00\x00\0\0\0\0", 9);
}

std::string Image(const std::string& url)
{
  return kOpen + R"(<image width="8" height="8" xlink:href=")" + url + R"("/></svg>)";
}

std::string Filtered(const std::string& primitive, int elements)
{
  return kOpen + R"(<filter id="f">)" + primitive + "</filter>" +
         Repeated(R"x(<rect width="8" height="8" filter="url(#f)"/>)x", elements) + "</svg>";
}

// A polyline of n vertices with a marker of `drawn` circles at each.
std::string Markers(int n, int drawn)
{
  std::string points;
  for (int i = 0; i < n; ++i)
    points += std::to_string(i % 8) + "," + std::to_string(i % 5) + " ";
  return kOpen + R"(<marker id="m">)" + Repeated(R"(<circle r="1"/>)", drawn) +
         R"x(</marker><polyline marker-mid="url(#m)" points=")x" + points + R"("/></svg>)";
}

// A pattern of 100 rectangles, and n rectangles drawing it through the fill written as given.
std::string PatternFills(int n, const std::string& fill, const std::string& style = "")
{
  return kOpen + style +
         R"(<pattern id="pat" width="8" height="8" patternUnits="userSpaceOnUse">)" +
         Repeated(R"(<rect width="1" height="1"/>)", 100) + "</pattern>" +
         Repeated(R"(<rect width="8" height="8" )" + fill + "/>", n) + "</svg>";
}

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
       kSVGCircularReference},
      {"eight <use> of their own group",
       kOpen + R"(<defs><g id="g"><rect width="8" height="8"/>)" +
           Repeated(R"(<use xlink:href="#g"/>)", 8) + R"(</g></defs><use xlink:href="#g"/></svg>)",
       kSVGCircularReference},
      {"a link to its own group",
       kOpen + R"(<g id="top"><a xlink:href="#top"><rect width="8" height="8"/></a></g></svg>)",
       kSVGWithinLimits},
      {"60000 elements", kOpen + Repeated("<g/>", 60000) + "</svg>", kSVGTooManyElements},
      {"entities of 1000 elements", Entities(10, 100), kSVGWithinLimits},
      {"entities of 60000 elements", Entities(100, 600), kSVGTooManyElements},
      {"not XML", "<svg", kSVGNotWellFormed},
      {"no document", "   ", kSVGNotWellFormed},
      // data: URLs: documents checked as documents, images by their headers.
      {"<image> of a data: document of a million octaves",
       Image("data:image/svg+xml;base64," + kOctavesBase64), kSVGTooManyOctaves},
      {"<feImage> of a percent-encoded document",
       Filtered(R"(<feImage xlink:href=")" + DataUrl("image/svg+xml", Turbulence("1000000")) +
                    "\"/>",
                1),
       kSVGTooManyOctaves},
      {"a gzip document inside a data: URL",
       Image("data:image/svg+xml;base64," + kPackedOctavesBase64), kSVGTooManyOctaves},
      {"a fill from a data: document in a style attribute",
       kOpen + R"(<rect width="8" height="8" style="fill: url(')" +
           DataUrl("image/svg+xml", Turbulence("1000000")) + R"x(#f')"/></svg>)x",
       kSVGTooManyOctaves},
      {"<use> of a data: document, 300 times",
       kOpen + R"(<defs><g id="u"><use xlink:href=")" +
           DataUrl("image/svg+xml", kOpen + Repeated("<g/>", 100) + "</svg>") +
           R"(#g"/></g></defs>)" + Repeated(R"(<use xlink:href="#u"/>)", 300) + "</svg>",
       kSVGTooManyElements},
      {"a data: document within the limits", Image(DataUrl("image/svg+xml", Turbulence("4"))),
       kSVGWithinLimits},
      {"data: documents five deep",
       []
       {
         std::string doc = kOpen + "</svg>";
         for (int i = 0; i < 5; ++i)
           doc = Image(DataUrl("image/svg+xml", doc));
         return doc;
       }(),
       kSVGNestedTooDeep},
      {"a data: PNG of 20000 x 20000", Image(DataUrl("image/png", PngHeader(20000, 20000))),
       kSVGRasterTooLarge},
      {"a data: PNG of 64 x 64", Image(DataUrl("image/png", PngHeader(64, 64))), kSVGWithinLimits},
      {"a data: image of no format read", Image(DataUrl("image/png", "not an image")),
       kSVGRasterUnreadable},
      {"an external image, never loaded", Image("file:///dev/zero"), kSVGWithinLimits},
      // Markers once per vertex.
      {"a marker of 20 circles on 2000 vertices", Markers(2000, 20), kSVGTooManyElements},
      {"a marker of 2 circles on 200 vertices", Markers(200, 2), kSVGWithinLimits},
      // Style rules by the elements they match; references after CSS unescaping.
      {"a rule on a class of 300 elements",
       PatternFills(300, R"(class="c")", "<style>.c { fill: url(#pat) }</style>"),
       kSVGTooManyElements},
      {"a rule on a class no element has",
       PatternFills(300, R"(class="c")", "<style>.other { fill: url(#pat) }</style>"),
       kSVGWithinLimits},
      {"a rule on every element", PatternFills(300, "", "<style>* { fill: url(#pat) }</style>"),
       kSVGTooManyElements},
      {"an @import", kOpen + "<style>@import url(data:text/css,rect{fill:red});</style></svg>",
       kSVGImports},
      {"an @import whose url() closes early, a bracket left open at the end",
       kOpen + "<style>@import url(data:text/css)rect{fill:red});</style></svg>", kSVGImports},
      {"a style sheet by processing instruction",
       "<?xml-stylesheet type=\"text/css\" href=\"data:text/css,rect{fill:red}\"?>" + kOpen +
           "</svg>",
       kSVGImports},
      {"XInclude of a data: URL",
       kOpen + R"(<xi:include xmlns:xi="http://www.w3.org/2001/XInclude" href="data:,x"/></svg>)",
       kSVGImports},
      {"url(#\\70 at) on 300 elements", PatternFills(300, R"x(fill="url(#\70 at)")x"),
       kSVGTooManyElements},
      {"U\\52L('#pat') in style on 300 elements",
       PatternFills(300, R"x(style="fill:U\52L('#pat')")x"), kSVGTooManyElements},
      {"url(#pat) on 100 elements", PatternFills(100, R"x(fill="url(#pat)")x"), kSVGWithinLimits},
      // Filters, layers and text by what they cost, per element that uses them.
      {"24 octaves on two elements", Filtered(R"(<feTurbulence numOctaves="24"/>)", 2),
       kSVGTooMuchFiltering},
      {"a blur on 100 elements", Filtered(R"(<feGaussianBlur stdDeviation="1"/>)", 100),
       kSVGTooMuchFiltering},
      {"a blur on 10 elements", Filtered(R"(<feGaussianBlur stdDeviation="1"/>)", 10),
       kSVGWithinLimits},
      {"a filter given by a DTD default to 200 elements",
       R"x(<!DOCTYPE svg [<!ATTLIST rect filter CDATA "url(#f)">]>)x" +
           WithLast(Filtered(R"(<feTurbulence numOctaves="24"/>)", 0),
                    Repeated(R"(<rect width="8" height="8"/>)", 200)),
       kSVGTooMuchFiltering},
      {"a filter given by a style rule to 200 elements",
       WithLast(Filtered(R"(<feTurbulence numOctaves="24"/>)", 0),
                "<style>rect{filter:url(#f)}</style>" +
                    Repeated(R"(<rect width="8" height="8"/>)", 200)),
       kSVGTooMuchFiltering},
      {"a window of radius 300", Filtered(R"(<feMorphology radius="300"/>)", 1),
       kSVGTooMuchFiltering},
      {"a convolution of order 21", Filtered(R"(<feConvolveMatrix order="21"/>)", 1),
       kSVGKernelTooLarge},
      {"group opacity on 5000 elements",
       kOpen + Repeated(R"(<rect width="8" height="8" opacity="0.5"/>)", 5000) + "</svg>",
       kSVGTooMuchFiltering},
      {"30 layers inside each other",
       kOpen + Repeated(R"(<g opacity="0.5">)", 30) + Repeated("</g>", 30) + "</svg>",
       kSVGTooManySurfaces},
      {"4000 characters of text",
       kOpen +
           Repeated(R"(<text y="8">abcdefghijklmnopqrst<tspan>abcdefghijklmnopqrst</tspan></text>)",
                    100) +
           "</svg>",
       kSVGTooMuchText},
      {"100 characters of text", kOpen + "<text y=\"8\">" + Repeated("a", 100) + "</text></svg>",
       kSVGWithinLimits},
      // What libxml2 itself reads.
      {"an element of 5000 attributes",
       []
       {
         std::string a;
         for (int i = 0; i < 5000; ++i)
           a += " a" + std::to_string(i) + "=\"1\"";
         return kOpen + "<rect" + a + "/></svg>";
       }(),
       kSVGTooManyAttributes},
      {"UTF-16", std::string("\xff\xfe<\0s\0v\0g\0/\0>\0", 14), kSVGEncoding},
      {"a declared encoding libxml2 converts",
       R"(<?xml version="1.0" encoding="UTF-16"?>)" + kOpen + "</svg>", kSVGEncoding},
      {"a declared ISO-8859-1", R"(<?xml version="1.0" encoding="ISO-8859-1"?>)" + kOpen + "</svg>",
       kSVGWithinLimits},
      {"9 MiB of white space", kOpen + std::string(9 << 20, ' ') + "</svg>", kSVGTooLarge},
      // What entities add to attribute values counts as bytes of the document.
      {"a 9 MiB attribute from entities", EntityValues(9 << 10), kSVGTooLarge},
      {"a 3 MiB attribute from entities after 6 MiB of comment", EntityValues(3 << 10, 1, 6),
       kSVGTooLarge},
      {"a 1 MiB attribute from entities after 6 MiB of comment", EntityValues(1 << 10, 1, 6),
       kSVGWithinLimits},
      {"an element with a 100 KiB attribute, 100 times by an entity", EntityValues(100, 100),
       kSVGTooLarge},
      {"an element with a 100 KiB attribute, 50 times by an entity", EntityValues(100, 50),
       kSVGWithinLimits},
      // A path's points count as elements.
      {"a path of 25000 points", LongPath(25000), kSVGTooManyElements},
      {"a polyline of 25000 points", LongPath(25000, true), kSVGTooManyElements},
      {"a path of 19000 points", LongPath(19000), kSVGWithinLimits},
      // A stroked point weighs more the wider its stroke at the editor's size.
      {"a path of 19000 points stroked 1 wide (116 px)", LongPath(19000, false, R"(stroke="red")"),
       kSVGTooManyElements},
      {"a path of 19000 points 1 wide, not stroked", LongPath(19000, false, R"(stroke="none")"),
       kSVGWithinLimits},
      {"a zigzag of 19990 points stroked 200 px wide",
       Zigzag(19990, R"(<style>polyline { stroke-width: 200PX }</style>)"), kSVGTooManyElements},
      {"the same zigzag in a group 200 wide", Zigzag(19990, R"(<g stroke-width="200">)", "</g>"),
       kSVGTooManyElements},
      {"a polyline of 19000 points in a data: document, used under a stroke 1 wide",
       kOpen + R"(<g stroke="black"><use xlink:href=")" +
           DataUrl("image/svg+xml", LongPath(19000, true, R"(id="p")")) + R"(#p"/></g></svg>)",
       kSVGTooManyElements},
      {"a zigzag of 2000 points stroked 200 px wide",
       Zigzag(2000, R"(<style>polyline { stroke-width: 200px }</style>)"), kSVGWithinLimits},
      {"a zigzag of 19000 points stroked 0.1 px wide beside a wide rectangle",
       Zigzag(19000, R"(<rect width="9" height="9" stroke="red" stroke-width="200"/>)" +
                         std::string(R"(<style>polyline { stroke-width: .1 }</style>)")),
       kSVGWithinLimits},
      // Dashes along shapes whose size is plain numbers, at the finest pattern in the document.
      {"dashes of period 2 around a circle of radius 10^6",
       kOpen + R"(<circle r="1e6" stroke="black" stroke-dasharray="1"/></svg>)", kSVGTooManyDashes},
      {"dashes of a style rule on another element, along a line of 10^6 mm",
       kOpen + R"(<style>g { stroke-dasharray: 0.5 !important }</style><g/>)" +
           R"(<line x2="1000000mm" stroke="black"/></svg>)",
       kSVGTooManyDashes},
      {"dashes along a path 10^6 long",
       kOpen + R"(<g stroke-dasharray="1 1"><path d="M0 0h1e6" stroke="black"/></g></svg>)",
       kSVGTooManyDashes},
      {"dashes along an arc of radius 10^5, its flags run together",
       kOpen + R"(<path d="M0 0a1e5 1e5 0 10 1 0" stroke="black" stroke-dasharray="1"/></svg>)",
       kSVGTooManyDashes},
      {"dashes along a curve reaching 10^6 out",
       kOpen + R"(<path d="M0 0c1e6 0 1e6 1 0 1" stroke="black" stroke-dasharray="1"/></svg>)",
       kSVGTooManyDashes},
      // Lengths spelled as librsvg reads them: units in any case and escaped, comments between
      // lengths, escaped property names, geometry given as CSS properties.
      {"dashes of 1PX", DashedCircle(R"(r="1e6" stroke-dasharray="1PX")"), kSVGTooManyDashes},
      {"a radius of 1e6PX", DashedCircle(R"(r="1e6PX" stroke-dasharray="1")"), kSVGTooManyDashes},
      {"a radius in an escaped unit", DashedCircle(R"(r="1e6p\78" stroke-dasharray="1")"),
       kSVGTooManyDashes},
      {"dashes with a comment between them", DashedCircle(R"(r="1e6" stroke-dasharray="1/**/1")"),
       kSVGTooManyDashes},
      {"a line to x2=1e6PX",
       kOpen + R"(<line x2="1e6PX" stroke="black" stroke-dasharray="1"/></svg>)",
       kSVGTooManyDashes},
      {"stroke-dash\\61rray in a style attribute",
       DashedCircle(R"(r="1e6" style="stroke-dash\61rray:1")"), kSVGTooManyDashes},
      {"stroke-dash\\61rray in a style rule",
       DashedCircle(R"(r="1e6")", R"(<style>circle { stroke-dash\61rray: 1 }</style>)"),
       kSVGTooManyDashes},
      {"r in a style attribute", DashedCircle(R"(style="r:1e6px" stroke-dasharray="1")"),
       kSVGTooManyDashes},
      {"r in a style rule",
       DashedCircle(R"(stroke-dasharray="1")", "<style>circle { r: 1e6px }</style>"),
       kSVGTooManyDashes},
      {"a rectangle's width and height in a style attribute",
       kOpen + R"(<rect style="width:1e6px;height:1e6px" stroke="black" stroke-dasharray="1"/>)" +
           "</svg>",
       kSVGTooManyDashes},
      // What librsvg does not read as a length draws nothing that long.
      {"x2 in a style attribute, which librsvg reads no length from",
       kOpen + R"(<line style="x2:1e6px" stroke="black" stroke-dasharray="1"/></svg>)",
       kSVGWithinLimits},
      {"a radius with a blank before its unit", DashedCircle(R"(r="1e6 px" stroke-dasharray="1")"),
       kSVGWithinLimits},
      {"dashes of period 0.02 around the drawing",
       kOpen + R"(<rect width="8" height="8" stroke="black" stroke-dasharray="0.01"/>)" +
           R"(<circle r="4" stroke="black" stroke-dasharray="0.01 0.01"/></svg>)",
       kSVGWithinLimits},
      // Layers: a mask's surface beside the masked layer, a layer's passes for each layer around.
      {"13 masks inside each other", NestedMasks(13), kSVGTooManySurfaces},
      {"12 masks inside each other", NestedMasks(12), kSVGWithinLimits},
      {"255 group layers, two inside each, 8 deep", kOpen + LayerTree(8, 2) + "</svg>",
       kSVGTooMuchFiltering},
      {"255 group layers side by side", kOpen + Repeated(LayerTree(1, 1), 255) + "</svg>",
       kSVGWithinLimits},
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
