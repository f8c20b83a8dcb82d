#pragma once
// A parsed SVG document of the drawing backend, shared by reference between the SVG cache and the
// handles controls hold, and the paint record of a parsed document that a fill pattern can be
// made from.

#include <cstdint>
#include <memory>

namespace iplug::igraphics
{

// The backend derives from it and keeps its library's document there.
class ISVGDocument
{
public:
  ISVGDocument() = default;
  ISVGDocument(const ISVGDocument&) = delete;
  ISVGDocument& operator=(const ISVGDocument&) = delete;
  virtual ~ISVGDocument() = default;

  // [main-thread] The size the document declares with width and height converted to units
  // ("px", "pt", "pc", "mm", "cm", "in") at dpi; else its view box; else the bounds of what it
  // draws. False when none of them gives a size.
  virtual bool IntrinsicSize(const char* units, float dpi, float& width, float& height) const = 0;

  // [main-thread & drawing] Draws the document's view box into (0, 0, container size) on the
  // backend's drawing context (IGraphics::DrawingContext) at its current transform.
  virtual void Render(void* drawingContext) const = 0;

  // The size the document is drawn at (its view box is mapped into it); a width of 0 means the
  // document gave no usable absolute width.
  float mContainerWidth = 0.f;
  float mContainerHeight = 0.f;
};

// One counted reference to a document, or none (an empty handle). Copies share the document.
struct ISVGHandle
{
  std::shared_ptr<ISVGDocument> mDocument;

  explicit operator bool() const { return mDocument != nullptr; }
  float W() const { return mDocument ? mDocument->mContainerWidth : 0.f; }
  float H() const { return mDocument ? mDocument->mContainerHeight : 0.f; }
};

// The paint of a shape of a parsed SVG document: a colour (red in the lowest byte, then green,
// then blue), no paint, or a gradient with its own transform and stops.
struct ISVGGradientStop
{
  uint32_t mColor = 0;
  float mOffset = 0.f;
};

enum ESVGPaintType : int
{
  kSVGPaintNone = 0,
  kSVGPaintColor = 1,
  kSVGPaintLinear = 2,
  kSVGPaintRadial = 3,
};

enum ESVGSpread : int
{
  kSVGSpreadPad = 0,
  kSVGSpreadReflect = 1,
  kSVGSpreadRepeat = 2,
};

struct ISVGPaint
{
  ESVGPaintType mType = kSVGPaintNone;
  uint32_t mColor = 0;
  float mXform[6] = {1.f, 0.f, 0.f, 1.f, 0.f, 0.f};  // a b c d e f
  int mSpread = kSVGSpreadPad;
  const ISVGGradientStop* mStops = nullptr;  // borrowed, mNStops of them
  int mNStops = 0;
};

}  // namespace iplug::igraphics
