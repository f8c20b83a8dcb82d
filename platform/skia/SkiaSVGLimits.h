#pragma once
// Bounds on the work an SVG document asks of librsvg, checked before librsvg reads it. librsvg
// draws whatever a document asks for for as long as that takes: a turbulence filter of a million
// octaves in 200 bytes, <use> elements that each draw ten copies of the level below, markers at
// each of a path's vertices, style rules that give every element a costly filter, documents and
// images inside data: URLs, or tens of thousands of elements that an entity repeats. A document
// is a resource the plug-in ships in its bundle, not input from the user; it is still read as
// librsvg reads it (libxml2, internal entities, DTD default attributes, CSS escapes, units in any
// case, geometry given by style, data: URLs; no file and no network) and refused, with the
// reason, when it asks for more than these limits, so that a mistake in a resource shows as a
// refused document, not a frozen editor.
//
// The check does not bound these kinds of work, most of which depend on geometry and transforms
// it does not compute:
//   - glyphs far larger than the drawing (a large font-size, or text under a large scale);
//   - strokes, pattern tiles, markers and images scaled far up by transforms, patternTransform or
//     nested viewports;
//   - feMorphology radii under a transform, a nested <svg> viewport or objectBoundingBox units
//     (only the root's scale is counted);
//   - paths whose edges cross each other thousands of times (a scribble of 5000 random points
//     draws for about 5 s, far more per point than a path that does not cross itself);
//   - dashes of strokes hundreds of pixels wide, each stroked with its own caps (5000 dashes of a
//     stroke 400 px wide with round caps draw for about 8 s);
//   - dash patterns, shape sizes or stroke widths given in percentages or font units (em, ex);
//   - megabytes of style declarations (a style attribute of 7 MB takes seconds to read).
// A document with none of these, within the limits below, draws into a layer of the editor's size
// (928 x 683) within about 2 s and 500 MB. The kinds above are a matter of the plug-in's own
// resources: keep them out of its drawings.

namespace iplug::igraphics
{

enum ESVGLimit : int
{
  kSVGWithinLimits = 0,
  kSVGNotWellFormed,        // libxml2 reads no document from the bytes (nor does librsvg)
  kSVGTooLarge,             // more than kMaxSVGDocumentBytes, plain or unpacked, nested included
  kSVGTooManyOctaves,       // a turbulence filter asks for more than kMaxSVGOctaves
  kSVGTooManyElements,      // more than kMaxSVGDrawnElements to draw
  kSVGEncoding,             // an encoding that does not write markup in ASCII (UTF-16, EBCDIC...)
  kSVGTooManyAttributes,    // libxml2 would compare more than kMaxSVGAttributePairs attributes
  kSVGTooMuchFiltering,     // filters and layers make more than kMaxSVGSurfacePasses passes
  kSVGTooManySurfaces,      // more than kMaxSVGSurfacesAlive surfaces of the drawing's size at once
  kSVGTooMuchText,          // more than kMaxSVGTextCharacters characters of text to draw
  kSVGRasterTooLarge,       // embedded raster images decode to more than kMaxSVGRasterPixels
  kSVGRasterUnreadable,     // an embedded image whose size cannot be read from its header
  kSVGTooManyStyleMatches,  // style rules tested or applied more than kMaxSVGStyleMatches times
  kSVGImports,              // @import, or a style sheet, XInclude or image loaded from elsewhere
  kSVGNestedTooDeep,        // data: documents inside data: documents more than kMaxSVGNesting deep
  kSVGKernelTooLarge,       // a convolution kernel of more than kMaxSVGKernelCells cells
  kSVGCircularReference,    // a <use> that leads back to an element it is drawn from
  kSVGTooManyDashes,        // stroke dash patterns would make more than kMaxSVGDashes dashes
};

// Octaves beyond this add less than 2^-24 of the noise's range, far below one level of a pixel,
// and each one costs a noise evaluation per pixel.
constexpr long kMaxSVGOctaves = 24;
// Elements to draw, each counted once for every time a reference (href, url(#id)), a marker
// vertex, a style rule or an entity draws it again. A path or polyline counts one element more
// for every kSVGPathPointsPerElement points (coordinate pairs and command letters) of its data.
constexpr long kMaxSVGDrawnElements = 20000;
// A segment of a path across the drawing costs Cairo about what a rectangle across it does.
constexpr double kSVGPathPointsPerElement = 1.0;
// A stroked shape counts its elements (itself, and its points) once more for every this many
// device pixels of its stroke's width at the editor's size (SkiaSVGStrokes.h): 20000 points of a
// stroke 1 px wide count 20600, of one 200 px wide with round joins (15 s to draw) 145000. The
// slowest stroke found within the limit, 8400 points 32 px wide, draws in about 1 s.
constexpr double kSVGStrokePixelsPerElement = 32.0;
// Bytes of document, plain or gzip-unpacked, a document and the data: documents inside it
// together, and the bytes entities give attribute values (each time librsvg receives them).
constexpr long kMaxSVGDocumentBytes = 8l << 20;
// Dashes and gaps of stroke dash patterns: the outline of every shape whose geometry is plain
// lengths, divided by the finest pattern anywhere in the document (stroke-dasharray is inherited,
// so any shape may be stroked with it), once for every time the shape is drawn.
constexpr double kMaxSVGDashes = 200000.0;
// Attribute comparisons libxml2 makes (each attribute of an element with each other one, again
// for every entity reference that repeats the element).
constexpr double kMaxSVGAttributePairs = 2e7;
// Passes over a surface of the drawing's size, each the cost of compositing one layer (group
// opacity, mask, filter, clip): every layer once more for every layer around it, and every filter
// primitive weighted by its cost (SkiaSVGFilterCost.cpp), for every element that uses it. One
// turbulence of 24 octaves over the whole drawing fits; two do not.
constexpr double kMaxSVGSurfacePasses = 3000.0;
// Surfaces of the drawing's size alive at once: nested layers (two for a mask), and a filter's
// results.
constexpr double kMaxSVGSurfacesAlive = 24.0;
// Characters of text to draw (every glyph may be as large as the drawing).
constexpr double kMaxSVGTextCharacters = 3000.0;
// Pixels of the embedded raster images, decoded once each.
constexpr double kMaxSVGRasterPixels = 4096.0 * 4096.0;
// Style rules tested on elements (librsvg tests each selector on each element) and applied.
constexpr double kMaxSVGStyleMatches = 4e6;
// data: documents inside data: documents.
constexpr int kMaxSVGNesting = 4;
// librsvg reads at most this many numbers of a kernel matrix, and a larger order aborts the
// process (a panic in librsvg 2.54) when the filter runs.
constexpr double kMaxSVGKernelCells = 400.0;

// [any-thread] Whether the document in data may go to librsvg.
ESVGLimit CheckSVGLimits(const void* data, int size);

// [any-thread] The reason for a status, for messages and tests.
const char* SVGLimitText(ESVGLimit status);

}  // namespace iplug::igraphics
