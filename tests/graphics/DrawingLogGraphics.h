/*
 * Turns drawing calls into text that a test can compare: each override formats its arguments into
 * one string and passes it to Log, without calling the base version or painting anything. Where a
 * line has them, the colour comes before the geometry, then the stroke thickness, with the blend
 * last. Order and spacing are part of the result, so changing either changes the logged strings.
 * PlaceText logs nothing; it only computes a box for derived backends that model text width.
 */
#pragma once
// The recording backend extended to log the drawing primitives, path steps and texts it is asked
// for, one line each in one format: the kind, the colour (TestGraphics::Color), the geometry, then
// " b<weight>" when a blend is given. The text model (how wide a text is) is left to the tests'
// own backends that build on this one.

#include <string>

#include "TestGraphics.h"

namespace iplug::igraphics::test
{

class DrawingLogGraphics : public TestGraphics
{
public:
  using TestGraphics::TestGraphics;

  // Brings its own leading space, so callers append it directly. Only four zeros give an empty
  // string; corners of 4, 4, 0 and 0 still list all four, in the order top left, top right, bottom
  // left, bottom right.
  static std::string Radii(float tl, float tr, float bl, float br)
  {
    if (tl == 0.f && tr == 0.f && bl == 0.f && br == 0.f)
      return "";
    return " r" + Num(tl) + "," + Num(tr) + "," + Num(bl) + "," + Num(br);
  }
  // Commas join a point's coordinates and spaces part the points; unlike Radii, the caller
  // supplies the leading space.
  static std::string Points(float x1, float y1, float x2, float y2, float x3, float y3)
  {
    return Num(x1) + "," + Num(y1) + " " + Num(x2) + "," + Num(y2) + " " + Num(x3) + "," + Num(y3);
  }

  // ---- Primitives ----
  void PaintRect(const IColor& c, const IRECT& r, const IBlendSpec* b) override
  {
    Log("rect " + Color(c) + " " + Rect(r) + Blend(b));
  }
  void PaintRoundRect(const IColor& c, const IRECT& r, float radius, const IBlendSpec* b) override
  {
    // The single radius is written four times, so this line equals the one PaintRoundRectCorners
    // logs for four equal corners.
    Log("rrect " + Color(c) + " " + Rect(r) + Radii(radius, radius, radius, radius) + Blend(b));
  }
  void PaintRoundRectCorners(const IColor& c, const IRECT& r, float tl, float tr, float bl,
                             float br, const IBlendSpec* b) override
  {
    Log("rrect " + Color(c) + " " + Rect(r) + Radii(tl, tr, bl, br) + Blend(b));
  }
  void PaintEllipse(const IColor& c, const IRECT& r, const IBlendSpec* b) override
  {
    Log("ellipse " + Color(c) + " " + Rect(r) + Blend(b));
  }
  void PaintTriangle(const IColor& c, float x1, float y1, float x2, float y2, float x3, float y3,
                     const IBlendSpec* b) override
  {
    Log("triangle " + Color(c) + " " + Points(x1, y1, x2, y2, x3, y3) + Blend(b));
  }
  void StrokeRect(const IColor& c, const IRECT& r, const IBlendSpec* b, float t) override
  {
    // The blend parameter comes before the thickness here, but the line writes the thickness
    // first.
    Log("stroke rect " + Color(c) + " " + Rect(r) + " t" + Num(t) + Blend(b));
  }
  void StrokeRoundRect(const IColor& c, const IRECT& r, float radius, const IBlendSpec* b,
                       float t) override
  {
    Log("stroke rrect " + Color(c) + " " + Rect(r) + Radii(radius, radius, radius, radius) + " t" +
        Num(t) + Blend(b));
  }
  void StrokeRoundRectCorners(const IColor& c, const IRECT& r, float tl, float tr, float bl,
                              float br, const IBlendSpec* b, float t) override
  {
    Log("stroke rrect " + Color(c) + " " + Rect(r) + Radii(tl, tr, bl, br) + " t" + Num(t) +
        Blend(b));
  }
  void StrokeEllipse(const IColor& c, const IRECT& r, const IBlendSpec* b, float t) override
  {
    Log("stroke ellipse " + Color(c) + " " + Rect(r) + " t" + Num(t) + Blend(b));
  }
  void StrokeTriangle(const IColor& c, float x1, float y1, float x2, float y2, float x3, float y3,
                      const IBlendSpec* b, float t) override
  {
    Log("stroke triangle " + Color(c) + " " + Points(x1, y1, x2, y2, x3, y3) + " t" + Num(t) +
        Blend(b));
  }
  void StrokeLine(const IColor& c, float x1, float y1, float x2, float y2, const IBlendSpec* b,
                  float t) override
  {
    // All four coordinates are parted by spaces, without the commas that triangles use.
    Log("line " + Color(c) + " " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2) + " t" +
        Num(t) + Blend(b));
  }
  // The inner and outer rectangles, the drop, the corner roundness and the blur.
  void DrawQuickShadow(const IRECT& inner, const IRECT& outer, float xyDrop, float roundness,
                       float blur, const IBlendSpec* b) override
  {
    // No colour is logged, and the last three numbers carry no letter, so only their position
    // tells them apart.
    Log("quick shadow " + Rect(inner) + " " + Rect(outer) + " " + Num(xyDrop) + " " +
        Num(roundness) + " " + Num(blur) + Blend(b));
  }
  void DrawSVGFitted(const ISVGHandle& svg, const IRECT& r, const IBlendSpec* b) override
  {
    // The document is identified only by its size, so two of equal size drawn into the same
    // rectangle log the same line.
    Log("svg " + Num(svg.W()) + "x" + Num(svg.H()) + " " + Rect(r) + Blend(b));
  }

  // ---- Paths ----
  void PathStartAt(float x, float y) override { Log("path start " + Num(x) + " " + Num(y)); }
  void PathAddLine(float x, float y) override { Log("path line " + Num(x) + " " + Num(y)); }
  // The final bool is left out of the line, so arcs that differ only in it log alike.
  void PathAddArc(float cx, float cy, float r, float a1, float a2, bool) override
  {
    Log("path arc " + Num(cx) + " " + Num(cy) + " " + Num(r) + " " + Num(a1) + " " + Num(a2));
  }
  void PathCloseFigure() override { Log("path close"); }
  void FillCurrentPath(const IFillPattern& p, const IFillStyle& s, const IBlendSpec* b) override
  {
    // Only the first stop's colour is logged, so a gradient reads like a solid fill of that
    // colour. The pattern must have at least one stop, as the index is not checked.
    Log("path fill " + Color(p.mStops[0].mColor) + (s.mPreserve ? " kept" : "") + Blend(b));
  }
  void StrokeCurrentPath(const IFillPattern& p, float t, const IStrokeStyle&,
                         const IBlendSpec* b) override
  {
    // The stroke style is ignored; unlike a fill, the line does not show whether the path is
    // preserved.
    Log("path stroke " + Color(p.mStops[0].mColor) + " t" + Num(t) + Blend(b));
  }

  // ---- Text ----
  // For the text models: a box w wide and as high as the style's size, placed in bounds as the
  // style aligns it; returns w.
  static float PlaceText(const IText& style, float w, IRECT& bounds)
  {
    const float h = style.mSize;
    // Any alignment other than near or centre counts as far. A width of 40 centred in 0 to 100
    // gives 50 - 20 = 30; a width of 140 gives -20, as nothing is clipped to the bounds.
    const float x = style.mAlign == kAlignNear     ? bounds.L
                    : style.mAlign == kAlignCenter ? bounds.MW() - w / 2.f
                                                   : bounds.R - w;
    const float y = style.mVAlign == kVAlignTop      ? bounds.T
                    : style.mVAlign == kVAlignMiddle ? bounds.MH() - h / 2.f
                                                     : bounds.B - h;
    // Overwrites the caller's rectangle with the text box, so x and y must be computed first, and
    // a caller that still needs the original must keep a copy.
    bounds = IRECT(x, y, x + w, y + h);
    return w;
  }
  void PlatformDrawText(const IText& style, const char* text, const IRECT& bounds,
                        const IBlendSpec* b) override
  {
    // Logs the bounds as passed in, not a box from PlaceText. The text must not be null, and
    // quotes inside it are not escaped.
    Log("text '" + std::string(text) + "' " + Color(style.mFGColor) + " " + Rect(bounds) +
        Blend(b));
  }
};

}  // namespace iplug::igraphics::test
