// SVG documents through the limits check, librsvg and the drawing into a layer of the editor's
// size (928 x 683), one document per child process: the check's time, then the time of parsing
// and drawing, and the child's peak resident memory. Hostile documents of each kind the check
// bounds, large inputs, and documents the check accepts near its limits. A child that runs past
// --seconds (default 20) is stopped, one that maps more than --megabytes (default 4096) fails its
// allocations; either shows as a cut-off figure.
//
//   bench_svg_documents [--seconds S] [--megabytes M] [--only NAME] [FILE.svg...]
//
// Files named on the line are measured too (the images fuzz corpus, for example).

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "SkiaHeadless.h"
#include "SkiaSVGLimits.h"

namespace
{
using namespace skiatest;

// The start tag only: each builder appends its content and the closing tag. The drawing is 8 units
// square, so a rectangle of 8 x 8 covers all of it once it is scaled up to the layer.
const std::string kOpen = R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                          R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="8">)";

// The count must not be negative: cast to size_t it would ask reserve for an enormous size.
// Reserving once keeps the documents of many megabytes from being copied as they grow.
std::string Repeated(const std::string& s, long count)
{
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(count));
  for (long i = 0; i < count; ++i)
    out += s;
  return out;
}

std::string Base64(const std::string& bytes)
{
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3)
  {
    // Three bytes make 24 bits, cut into four digits of 6 bits from the top: "Man" is 0x4D616E,
    // giving 19, 22, 5, 46 and so "TWFu". The unsigned casts keep bytes from 0x80 up from
    // spreading their sign bit over the others.
    const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                       (unsigned char)bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6)
      out += kDigits[(v >> s) & 63];
  }
  // One byte left over gives two digits and "==", two give three digits and "=": "M" becomes
  // "TQ==".
  if (i < bytes.size())
  {
    unsigned v = (unsigned char)bytes[i] << 16;
    if (i + 1 < bytes.size())
      v |= (unsigned char)bytes[i + 1] << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Gzip(const std::string& bytes)
{
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // deflateBound is the worst case for this stream, so a single deflate call with Z_FINISH is
  // enough and needs no output loop. The string is cut to the bytes really written afterwards.
  std::string out(deflateBound(&z, bytes.size()), '\0');
  z.next_in = (Bytef*)bytes.data();
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = (Bytef*)out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A grey PNG of w x h pixels, all zero, compressed as far as zlib goes.
std::string Png(unsigned w, unsigned h)
{
  // PNG stores its integers with the high byte first.
  auto be32 = [](unsigned v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data)
  {
    const std::string body = type + data;
    // The length counts the data alone, while the checksum covers the type and the data.
    return be32(unsigned(data.size())) + body +
           be32(unsigned(crc32(0, (const Bytef*)body.data(), unsigned(body.size()))));
  };
  z_stream z{};
  deflateInit(&z, 9);
  std::string idat;
  // Each row starts with a filter byte, here 0 for none, followed by w grey bytes. The same row is
  // fed h times, so an image of 20000 x 20000 never has its 400 MB of pixels in memory here.
  const std::string row(w + 1, '\0');
  std::vector<unsigned char> out(1 << 16);
  for (unsigned y = 0; y < h; ++y)
  {
    z.next_in = (Bytef*)row.data();
    z.avail_in = unsigned(row.size());
    // Only the last row may finish the stream; ending it earlier would leave the image short of
    // rows.
    const int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer means zlib may hold more, so deflate runs again until it leaves room.
    // Input that produces no output yet appends nothing.
    do
    {
      z.next_out = out.data();
      z.avail_out = unsigned(out.size());
      deflate(&z, flush);
      idat.append((const char*)out.data(), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  // After the size come bit depth 8, colour type 0 (grey), and zeros for compression, filter and
  // interlace.
  const std::string ihdr = be32(w) + be32(h) + std::string{8, 0, 0, 0, 0};
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}

std::string Turbulence(const std::string& octaves)
{
  // The raw string needs the delimiter x because url(#f)" contains the two characters that would
  // end a plain one. The same holds for the other strings that put a reference last in an
  // attribute.
  return kOpen + R"(<filter id="f"><feTurbulence baseFrequency="0.05" numOctaves=")" + octaves +
         R"x("/></filter><rect width="8" height="8" filter="url(#f)"/></svg>)x";
}

std::string SvgDataUrl(const std::string& doc)
{
  // Base64 has no quotes or angle brackets, so a whole document fits in an attribute without
  // escaping.
  return "data:image/svg+xml;base64," + Base64(doc);
}

// A polyline of n vertices with a marker of `circles` circles at each.
std::string Markers(int n, int circles)
{
  std::string points;
  for (int i = 0; i < n; ++i)
    points += std::to_string(i % 8) + "," + std::to_string(i * 3 % 8) + " ";
  // marker-mid leaves out the first and last vertices: 1700 vertices with 9 circles each draw 1698
  // x 9 = 15,282 circles.
  return kOpen + R"(<marker id="m" markerWidth="8" markerHeight="8">)" +
         Repeated(R"(<circle r="3"/>)", circles) + "</marker>" +
         R"x(<polyline marker-mid="url(#m)" points=")x" + points + R"("/></svg>)";
}

// An image of a data: PNG of w x h pixels.
std::string PngImage(unsigned w, unsigned h)
{
  return kOpen + R"(<image width="8" height="8" xlink:href="data:image/png;base64,)" +
         Base64(Png(w, h)) + R"("/></svg>)";
}

// A pattern of n rectangles, and the elements that fill with it.
std::string Pattern(int n)
{
  // The elements that fill with this must name the id "pat", and the caller places it inside the
  // document.
  return R"(<pattern id="pat" width="8" height="8" patternUnits="userSpaceOnUse">)" +
         Repeated(R"(<rect width="1" height="1"/>)", n) + "</pattern>";
}

// A polyline of n points up and down the whole drawing, stroked thin.
std::string Zigzag(int n, const std::string& extra)
{
  // x runs evenly from 0 to just under 8 while y alternates between 0 and 8, so each segment
  // crosses the full height.
  std::string points;
  for (int i = 0; i < n; ++i)
    points += std::to_string(8.0 * i / n) + "," + (i % 2 ? "8 " : "0 ");
  // The extra attributes follow the closing quote directly, so a non-empty one has to start with a
  // space.
  return kOpen + R"(<polyline fill="none" stroke="black" stroke-width="0.01" points=")" + points +
         "\"" + extra + "/></svg>";
}

// A polyline of n points with round joins in a drawing of the editor's size, teeth 10 px wide down
// `height` px, stroked `width` px wide: it never crosses itself, its stroke's outlines do.
std::string WideZigzag(int n, double width, double height)
{
  std::string points;
  for (int i = 0; i < n; ++i)
    points += std::to_string(464 + i % 2 * 10) + "," + std::to_string(300.0 + height * i / n) + " ";
  // This does not start from kOpen: a drawing of the layer's own size keeps the stroke width in
  // pixels. With 19990 points over 380 px, neighbours lie about 0.02 px apart in y, far less than
  // the 200 px stroke.
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width="928" height="683">)"
         R"(<polyline fill="none" stroke="black" stroke-linejoin="round" stroke-width=")" +
         std::to_string(width) + R"(" points=")" + points + "\"/></svg>";
}

// A polyline of n points at random across the drawing: its segments cross each other.
std::string RandomPolyline(int n, const std::string& extra)
{
  std::string points;
  // A fixed seed gives the same points on every run, so the times can be compared.
  unsigned seed = 12345;
  // Unsigned arithmetic wraps by definition. The upper bits are used, 15 of them, and the
  // remainder by 800 divided by 100 gives coordinates from 0.00 to 7.99.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0x7fff; };
  for (int i = 0; i < n; ++i)
    points +=
        std::to_string(next() % 800 / 100.0) + "," + std::to_string(next() % 800 / 100.0) + " ";
  return kOpen + R"(<polyline fill="none" stroke="black" stroke-width="0.02" points=")" + points +
         "\"" + extra + "/></svg>";
}

// Masks inside each other: each masks a rectangle inside the one before.
std::string NestedMasks(int n)
{
  std::string doc = kOpen + "<defs>";
  // Mask i holds a rectangle masked by mask i + 1, and the last has no mask, which ends the chain.
  // n must be at least 1, since the visible rectangle refers to m0.
  for (int i = 0; i < n; ++i)
    doc += "<mask id=\"m" + std::to_string(i) + R"("><rect width="8" height="8" fill="white")" +
           (i + 1 < n ? " mask=\"url(#m" + std::to_string(i + 1) + ")\"" : std::string()) +
           "/></mask>";
  return doc + R"x(</defs><rect width="8" height="8" mask="url(#m0)"/></svg>)x";
}

// Group layers, `fan` inside each, `depth` deep, a rectangle in each of the last.
std::string LayerTree(int depth, int fan)
{
  if (depth == 0)
    return R"(<rect width="8" height="8" fill="#123"/>)";
  // The groups add up to 1 + fan + fan^2 and so on over depth terms: depth 10 and fan 2 give 1023
  // groups and 1024 rectangles, depth 4 and fan 6 give 259 and 1296. The text grows at the same
  // rate.
  return R"(<g opacity="0.9">)" + Repeated(LayerTree(depth - 1, fan), fan) + "</g>";
}

// A document is made by a function rather than stored, so one is built only when it is about to
// run, and the large ones are not all in memory together.
struct IKind
{
  const char* name;
  std::function<std::string()> make;
};

const std::vector<IKind>& Kinds()
{
  static const std::vector<IKind> kinds = {
      // Hostile documents, as the last check let them through.
      {"image: data: SVG of a million octaves",
       []
       {
         // The octave count lies inside the Base64 text, so it shows only once the inner document
         // is decoded.
         return kOpen + R"(<image width="8" height="8" xlink:href=")" +
                SvgDataUrl(Turbulence("1000000")) + R"("/></svg>)";
       }},
      {"feImage: data: SVG of a million octaves",
       []
       {
         return kOpen + R"(<filter id="i"><feImage xlink:href=")" +
                SvgDataUrl(Turbulence("1000000")) +
                R"x("/></filter><rect width="8" height="8" filter="url(#i)"/></svg>)x";
       }},
      {"image: data: PNG of 20000 x 20000", [] { return PngImage(20000, 20000); }},
      {"markers on 20000 vertices", [] { return Markers(20000, 1); }},
      {"style rule on a class",
       []
       {
         // The reference stands in the style sheet and not on the elements. A thousand elements
         // filled by a pattern of a thousand rectangles stand for a million.
         return kOpen + "<style>.c{fill:url(#pat)}</style>" + Pattern(1000) +
                Repeated(R"(<rect class="c" width="8" height="8"/>)", 1000) + "</svg>";
       }},
      {"reference in CSS escapes",
       []
       {
         // In CSS \70 is the letter p and the space ends the escape, so this names "pat" although
         // a search for the plain text does not find it.
         return kOpen + Pattern(1000) +
                Repeated(R"x(<rect width="8" height="8" fill="url(#\70 at)"/>)x", 1000) + "</svg>";
       }},
      {"200 elements of 24 octaves",
       []
       {
         // Each element runs the filter anew: 200 x 24 makes 4800 octaves from one short
         // definition.
         return kOpen +
                R"(<filter id="f"><feTurbulence baseFrequency="0.05" numOctaves="24"/></filter>)" +
                Repeated(R"x(<rect width="8" height="8" filter="url(#f)"/>)x", 200) + "</svg>";
       }},
      {"56 KB of text elements",
       []
       {
         return kOpen +
                Repeated(R"(<text y="8" font-size="8">abcdefghijklmnopqrstuvwxyz</text>)", 1000) +
                "</svg>";
       }},
      {"gzip: 16 MiB of elements in 16 KB",
       [] { return Gzip(kOpen + Repeated("<g/>", (16l << 20) / 4 - 40) + "</svg>"); }},
      {"plain: 64 MiB of elements",
       [] {
         // The element is 28 bytes long, so 64 MiB holds 2,396,745 of them.
         return kOpen + Repeated(R"(<rect width="8" height="8"/>)", (64l << 20) / 28) + "</svg>";
       }},
      // Kinds found while bounding those.
      {"DTD default attribute: a filter on every element",
       []
       {
         // The DTD gives each rect the filter as a default, so the 200 elements carry it without a
         // word of it in their own text.
         return R"x(<!DOCTYPE svg [<!ATTLIST rect filter CDATA "url(#f)">]>)x" + kOpen +
                R"(<filter id="f"><feTurbulence baseFrequency="0.05" numOctaves="24"/></filter>)" +
                Repeated(R"(<rect width="8" height="8"/>)", 200) + "</svg>";
       }},
      {"group opacity on 20000 elements",
       [] {
         return kOpen + Repeated(R"(<rect width="8" height="8" opacity="0.5"/>)", 20000) + "</svg>";
       }},
      {"40000 attributes on one element",
       []
       {
         std::string attributes;
         // The names are numbered because XML refuses a document that repeats an attribute on one
         // element.
         for (int i = 0; i < 40000; ++i)
           attributes += " a" + std::to_string(i) + "=\"1\"";
         return kOpen + "<rect" + attributes + R"( width="8" height="8"/></svg>)";
       }},
      {"<use> of a data: document, used 1000 times",
       []
       {
         // The inner document's group holds 1000 rectangles and the outer one uses it 1000 times,
         // again a million, through two levels of reference.
         const std::string inner = kOpen + R"(<g id="g">)" +
                                   Repeated(R"(<rect width="8" height="8"/>)", 1000) + "</g></svg>";
         return kOpen + R"(<defs><g id="u"><use xlink:href=")" + SvgDataUrl(inner) +
                R"(#g"/></g></defs>)" + Repeated(R"(<use xlink:href="#u"/>)", 1000) + "</svg>";
       }},
      {"feMorphology of radius 300",
       []
       {
         return kOpen + R"(<filter id="f"><feMorphology radius="300"/></filter>)" +
                Repeated(R"x(<rect width="8" height="8" filter="url(#f)"/>)x", 10) + "</svg>";
       }},
      {"feConvolveMatrix of order 100",
       []
       {
         // A matrix of order 100 needs exactly 100 x 100 = 10,000 numbers.
         std::string kernel = Repeated("1 ", 100 * 100);
         return kOpen + R"(<filter id="f"><feConvolveMatrix order="100" kernelMatrix=")" + kernel +
                R"x("/></filter><rect width="8" height="8" filter="url(#f)"/></svg>)x";
       }},
      {"a zigzag of 600000 points", [] { return Zigzag(600000, ""); }},
      {"dashes of period 2 around a circle of radius 10^5",
       []
       {
         // A single dash length is also the gap, hence the period of 2. The circumference is about
         // 628,319, which makes some 314,000 dashes, though the circle itself runs far outside the
         // drawing.
         return kOpen + R"(<circle cx="4" cy="4" r="100000" fill="none" stroke="black" )" +
                R"(stroke-dasharray="1"/></svg>)";
       }},
      {"16 MB of style from an entity of 1 KB",
       []
       {
         // The piece is 113 x 9 + 4 = 1021 bytes. Its 16,000 references take 48,000 bytes in the
         // file and expand to about 16.3 MB.
         const std::string piece = Repeated("fill:red;", 113) + "x:y;";
         return R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY k ")" + piece + R"(">]>)" + kOpen +
                R"(<rect width="8" height="8" style=")" + Repeated("&k;", 16000) + R"("/></svg>)";
       }},
      {"24 masks inside each other", [] { return NestedMasks(24); }},
      {"a zigzag of 19990 points 200 px wide", [] { return WideZigzag(19990, 200, 380); }},
      {"1023 group layers, two inside each, 10 deep",
       [] { return kOpen + LayerTree(10, 2) + "</svg>"; }},
      // Kinds the check does not bound (see SkiaSVGLimits.h).
      {"unbounded: a scribble of 5000 random points", [] { return RandomPolyline(5000, ""); }},
      {"unbounded: feMorphology of radius 0.05 in bounding-box units",
       []
       {
         // In these units the radius is a fraction of the element's box: 0.05 of 8 is 0.4 units,
         // so the number alone does not tell its size.
         return kOpen +
                R"(<filter id="f" primitiveUnits="objectBoundingBox"><feMorphology radius="0.05"/>)" +
                R"x(</filter><rect width="8" height="8" filter="url(#f)"/></svg>)x";
       }},
      {"unbounded: 5000 dashes of a stroke 400 px wide with round caps",
       []
       {
         // The circumference is about 628.3 and a dash with its gap 0.1256, which gives the 5000
         // dashes.
         return R"(<svg xmlns="http://www.w3.org/2000/svg" width="928" height="683">)"
                R"(<circle cx="464" cy="340" r="100" fill="none" stroke="black" )"
                R"(stroke-width="400" stroke-linecap="round" stroke-dasharray="0.0628"/></svg>)";
       }},
      {"text of 4000 characters at full size", []
       { return kOpen + R"(<text y="8" font-size="8">)" + Repeated("W", 4000) + "</text></svg>"; }},
      // Accepted documents near the limits.
      {"accepted: 24 octaves",
       []
       {
         return kOpen +
                R"(<filter id="f"><feTurbulence baseFrequency="0.05" numOctaves="24"/></filter>)" +
                Repeated(R"x(<rect width="8" height="8" filter="url(#f)"/>)x", 1) + "</svg>";
       }},
      {"accepted: 19000 rectangles over the whole drawing",
       [] {
         return kOpen + Repeated(R"(<rect width="8" height="8" fill="#123"/>)", 19000) + "</svg>";
       }},
      {"accepted: 700 layers of group opacity",
       [] {
         return kOpen + Repeated(R"(<rect width="8" height="8" opacity="0.5"/>)", 700) + "</svg>";
       }},
      {"accepted: 23 nested layers",
       []
       {
         return kOpen + Repeated(R"(<g opacity="0.9">)", 23) + R"(<rect width="8" height="8"/>)" +
                Repeated("</g>", 23) + "</svg>";
       }},
      {"accepted: 2900 characters of text over the whole drawing", []
       { return kOpen + R"(<text y="8" font-size="8">)" + Repeated("W", 2900) + "</text></svg>"; }},
      {"accepted: 18 blurs over the whole drawing",
       []
       {
         return kOpen + R"(<filter id="f"><feGaussianBlur stdDeviation="0.5"/></filter>)" +
                Repeated(R"x(<rect width="8" height="8" filter="url(#f)"/>)x", 18) + "</svg>";
       }},
      {"accepted: image: data: PNG of 4096 x 4096", [] { return PngImage(4096, 4096); }},
      {"accepted: markers on 1700 vertices, 10 elements each", [] { return Markers(1700, 9); }},
      {"accepted: a zigzag of 19000 points across the drawing", [] { return Zigzag(19000, ""); }},
      {"accepted: a zigzag of 2000 points 200 px wide", [] { return WideZigzag(2000, 200, 10); }},
      {"accepted: a zigzag of 8400 points 32 px wide", [] { return WideZigzag(8400, 32, 10); }},
      {"accepted: dashes along 440 random segments",
       [] { return RandomPolyline(440, R"( stroke-dasharray="0.01")"); }},
      {"accepted: 12 masks inside each other", [] { return NestedMasks(12); }},
      {"accepted: 259 group layers, six inside each, 4 deep",
       [] { return kOpen + LayerTree(4, 6) + "</svg>"; }},
  };
  return kinds;
}

// It crosses the pipe as raw bytes, so it must stay a plain struct without pointers or owning
// members. A verdict of 0 means accepted, other values are the check's limits, and -1 means
// nothing was measured.
struct IFigures
{
  int verdict = -1;
  double checkMs = 0.0;
  double drawMs = 0.0;
  int drawn = 0;
};

// In the child: the check on its own, then the backend's parse (which checks again) and a draw.
IFigures Measure(const std::string& doc)
{
  using Clock = std::chrono::steady_clock;
  IFigures f;
  auto t0 = Clock::now();
  f.verdict = CheckSVGLimits(doc.data(), int(doc.size()));
  auto t1 = Clock::now();
  f.checkMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
  // The delegate and the graphics are set up between the two timings, so neither figure includes
  // them.
  SkiaTestDelegate delegate;
  SkiaHeadlessGraphics g(delegate, 928, 683);
  t0 = Clock::now();
  // The drawing is attempted whatever the first verdict was. Because the backend checks again,
  // this time contains a second check, and for a refused document it is no measure of drawing.
  f.drawn = DrawSVGDocumentInLayer(g, doc.data(), int(doc.size()), IRECT(0, 0, 928, 683)) ? 1 : 0;
  f.drawMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  return f;
}

// Forks a child that measures the document and sends its figures through a pipe, while the parent
// polls, stops it at the deadline and prints one row. A crash or a failed allocation in the child
// costs only that row. The document is built before the fork, so the time for making it counts in
// neither figure.
void Run(const std::string& name, const std::string& doc, double seconds, long megabytes)
{
  int pipeFds[2];
  if (pipe(pipeFds) != 0)
    return;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0)
  {
    close(pipeFds[0]);
    const rlimit memory{rlim_t(megabytes) << 20, rlim_t(megabytes) << 20};
    // Set after the fork, so the limit binds the child alone. It covers the whole address space,
    // including what was inherited from the parent, such as the document; the shift turns 4096
    // into 4 GiB.
    setrlimit(RLIMIT_AS, &memory);
    const IFigures f = Measure(doc);
    [[maybe_unused]] ssize_t n = write(pipeFds[1], &f, sizeof f);
    // _exit skips the flushing of stdio: text still waiting in the buffer copied from the parent
    // would otherwise be printed twice.
    _exit(0);
  }
  // The parent must give up its write end, or the read below would wait forever for a child that
  // died without reporting.
  close(pipeFds[1]);
  int status = 0;
  rusage usage{};
  bool stopped = false;
  for (;;)
  {
    // With WNOHANG the call returns 0 while the child runs. When it returns the child, the
    // resource usage is filled in too.
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child)
      break;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
    {
      kill(child, SIGKILL);
      // The killed child still has to be waited for: that collects its peak memory and leaves no
      // zombie behind.
      wait4(child, &status, 0, &usage);
      stopped = true;
      break;
    }
    usleep(2000);
  }
  IFigures f;
  // Reading after the child has ended works because the few bytes fit in the pipe's buffer. A
  // child that died early left nothing, so the read meets the end of the pipe and the row shows -1
  // for both times.
  const bool reported = read(pipeFds[0], &f, sizeof f) == ssize_t(sizeof f);
  close(pipeFds[0]);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Linux gives ru_maxrss in KiB.
  const double peakMb = usage.ru_maxrss / 1024.0;
  char verdict[160];
  if (reported)
    std::snprintf(verdict, sizeof verdict, "%s",
                  f.verdict == 0
                      ? "accepted, drawn"
                      : SVGLimitText(static_cast<iplug::igraphics::ESVGLimit>(f.verdict)));
  else
    std::snprintf(verdict, sizeof verdict, "%s after %.1f s", stopped ? "stopped" : "failed", wall);
  std::printf("%-52s %9zu B  check %9.1f ms  parse+draw %9.1f ms  peak %7.1f MB  %s\n",
              name.c_str(), doc.size(), reported ? f.checkMs : -1.0, reported ? f.drawMs : -1.0,
              peakMb, verdict);
  // Flushed for each row, so a long run shows its progress and the next fork copies no pending
  // text.
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv)
{
  double seconds = 20.0;
  long megabytes = 4096;
  std::string only;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i)
  {
    const std::string a = argv[i];
    // An option counts only with a value after it; as the last word it is taken for a file name,
    // like anything unknown.
    if (a == "--seconds" && i + 1 < argc)
      seconds = std::atof(argv[++i]);
    else if (a == "--megabytes" && i + 1 < argc)
      megabytes = std::atol(argv[++i]);
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else
      files.push_back(a);
  }
  std::printf("SVG documents drawn into 928 x 683 (child stopped after %.0f s, %ld MB mapped)\n",
              seconds, megabytes);
  // --only matches any part of a name, so "accepted" runs that whole group. Files on the line are
  // measured regardless of it.
  for (const IKind& kind : Kinds())
    if (only.empty() || std::string(kind.name).find(only) != std::string::npos)
      Run(kind.name, kind.make(), seconds, megabytes);
  for (const std::string& file : files)
  {
    // A file that cannot be opened is measured as a document of 0 bytes.
    std::ifstream in(file, std::ios::binary);
    const std::string doc{std::istreambuf_iterator<char>(in), {}};
    // Without a slash rfind gives npos, and adding 1 wraps to 0, which keeps the whole name.
    Run(file.substr(file.rfind('/') + 1), doc, seconds, megabytes);
  }
  return 0;
}
