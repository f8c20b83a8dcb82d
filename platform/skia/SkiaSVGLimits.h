#pragma once
// Bounds on the work an SVG document asks of librsvg, checked before librsvg reads it. librsvg
// draws whatever a document asks for for as long as that takes: a turbulence filter of a million
// octaves in 200 bytes, <use> elements that each draw ten copies of the level below, patterns
// filled with patterns, or tens of thousands of elements that an entity repeats. A document is
// outside data (a bundle resource), so it is read as librsvg reads it (libxml2, internal entities,
// no network) and refused, with the reason, when it asks for more than these limits.

namespace iplug::igraphics
{

enum ESVGLimit : int
{
  kSVGWithinLimits = 0,
  kSVGNotWellFormed,    // libxml2 reads no document from the bytes (nor does librsvg)
  kSVGTooLarge,         // gzip-compressed, it unpacks to more than kMaxSVGUnpackedBytes
  kSVGTooManyOctaves,   // a turbulence filter asks for more than kMaxSVGOctaves
  kSVGTooManyElements,  // more than kMaxSVGDrawnElements to draw
};

// Octaves beyond this add less than 2^-24 of the noise's range, far below one level of a pixel,
// and each one costs a noise evaluation per pixel.
constexpr long kMaxSVGOctaves = 24;
// Elements to draw, each counted once for every time a reference (href, url(#id)) or an entity
// draws it again.
constexpr long kMaxSVGDrawnElements = 50000;
// librsvg unpacks gzip-compressed documents; they are checked unpacked, up to this size.
constexpr long kMaxSVGUnpackedBytes = 16l << 20;

// [any-thread] Whether the document in data may go to librsvg.
ESVGLimit CheckSVGLimits(const void* data, int size);

// [any-thread] The reason for a status, for messages and tests.
const char* SVGLimitText(ESVGLimit status);

}  // namespace iplug::igraphics
