#pragma once
// The graphics tests' recording backend, extended to record the drawing primitives, paths and
// text that controls ask for. Colours of a registered palette are written by role name ("fill",
// "shadow/dim" for the disabled shade), so a test reads which role a state uses. Text is measured
// with fixed metrics: each character half the style's size wide, the height the style's size.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "IVectorBase.h"
#include "graphics/TestGraphics.h"

namespace iplug::igraphics::test
{

// A palette whose nine roles have distinct colours, also when shaded for a disabled control.
inline IVColorSet DistinctPalette()
{
  IVColorSet set;
  for (int i = 0; i < kNumVColors; ++i)
  {
    const int v = 100 + 10 * i;
    set.SetColor(static_cast<EVColorRole>(i), IColor(255, v, v, v));
  }
  return set;
}

inline IVStyle DistinctStyle()
{
  IVStyle style;
  style.palette = DistinctPalette();
  return style;
}

class ControlTestGraphics : public TestGraphics
{
public:
  using TestGraphics::TestGraphics;

  // Colours of the palette are logged by role.
  void NameRoles(const IVColorSet& palette)
  {
    static const char* kNames[kNumVColors] = {"background", "fill",      "pressed",
                                              "frame",      "highlight", "shadow",
                                              "extra1",     "extra2",    "extra3"};
    for (int i = 0; i < kNumVColors; ++i)
    {
      const IColor& c = palette.GetColor(static_cast<EVColorRole>(i));
      mNames[Key(c)] = kNames[i];
      const IColor dim(c.A, std::max(0, c.R - 63), std::max(0, c.G - 63), std::max(0, c.B - 63));
      mNames.emplace(Key(dim), std::string(kNames[i]) + "/dim");
    }
  }

  std::string Color(const IColor& c) const
  {
    auto it = mNames.find(Key(c));
    if (it != mNames.end())
      return it->second;
    return std::to_string(c.A) + "," + std::to_string(c.R) + "," + std::to_string(c.G) + "," +
           std::to_string(c.B);
  }
  static std::string Blend(const IBlendSpec* blend)
  {
    return blend ? " b" + Num(blend->mWeight) : "";
  }
  static std::string Radii(float tl, float tr, float bl, float br)
  {
    if (tl == 0.f && tr == 0.f && bl == 0.f && br == 0.f)
      return "";
    return " r" + Num(tl) + "," + Num(tr) + "," + Num(bl) + "," + Num(br);
  }

  // ---- Primitives ----
  void PaintRect(const IColor& c, const IRECT& r, const IBlendSpec* b) override
  {
    Log("rect " + Color(c) + " " + Rect(r) + Blend(b));
  }
  void PaintRoundRect(const IColor& c, const IRECT& r, float radius, const IBlendSpec* b) override
  {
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
  void PaintCircle(const IColor& c, float cx, float cy, float r, const IBlendSpec* b) override
  {
    Log("circle " + Color(c) + " " + Num(cx) + " " + Num(cy) + " " + Num(r) + Blend(b));
  }
  void PaintTriangle(const IColor& c, float x1, float y1, float x2, float y2, float x3, float y3,
                     const IBlendSpec* b) override
  {
    Log("triangle " + Color(c) + " " + Points(x1, y1, x2, y2, x3, y3) + Blend(b));
  }
  void StrokeRect(const IColor& c, const IRECT& r, const IBlendSpec* b, float t) override
  {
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
    Log("line " + Color(c) + " " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2) + " t" +
        Num(t) + Blend(b));
  }
  void DrawQuickShadow(const IRECT& inner, const IRECT&, float, float, float,
                       const IBlendSpec* b) override
  {
    Log("quick shadow " + Rect(inner) + Blend(b));
  }
  void DrawSVGFitted(const ISVGHandle& svg, const IRECT& r, const IBlendSpec* b) override
  {
    Log("svg " + Num(svg.W()) + "x" + Num(svg.H()) + " " + Rect(r) + Blend(b));
  }

  // ---- Paths ----
  void PathStartAt(float x, float y) override { Log("path start " + Num(x) + " " + Num(y)); }
  void PathAddLine(float x, float y) override { Log("path line " + Num(x) + " " + Num(y)); }
  void PathAddArc(float cx, float cy, float r, float a1, float a2, bool) override
  {
    Log("path arc " + Num(cx) + " " + Num(cy) + " " + Num(r) + " " + Num(a1) + " " + Num(a2));
  }
  void PathCloseFigure() override { Log("path close"); }
  void FillCurrentPath(const IFillPattern& p, const IFillStyle& s, const IBlendSpec* b) override
  {
    Log("path fill " + Color(p.mStops[0].mColor) + (s.mPreserve ? " kept" : "") + Blend(b));
  }
  void StrokeCurrentPath(const IFillPattern& p, float t, const IStrokeStyle&,
                         const IBlendSpec* b) override
  {
    Log("path stroke " + Color(p.mStops[0].mColor) + " t" + Num(t) + Blend(b));
  }

  // ---- Text ----
  float PlatformMeasureText(const IText& style, const char* text, IRECT& bounds) override
  {
    const float w = 0.5f * style.mSize * static_cast<float>(std::string(text).size());
    const float h = style.mSize;
    const float l = style.mAlign == kAlignNear     ? bounds.L
                    : style.mAlign == kAlignCenter ? bounds.MW() - w / 2.f
                                                   : bounds.R - w;
    const float t = style.mVAlign == kVAlignTop      ? bounds.T
                    : style.mVAlign == kVAlignMiddle ? bounds.MH() - h / 2.f
                                                     : bounds.B - h;
    bounds = IRECT(l, t, l + w, t + h);
    return w;
  }
  void PlatformDrawText(const IText& style, const char* text, const IRECT& bounds,
                        const IBlendSpec* b) override
  {
    Log("text '" + std::string(text) + "' " + Color(style.mFGColor) + " " + Rect(bounds) +
        Blend(b));
  }
  bool OpenLink(const char* url) override
  {
    Log(std::string("link ") + url);
    return true;
  }

private:
  static std::tuple<int, int, int, int> Key(const IColor& c) { return {c.A, c.R, c.G, c.B}; }
  static std::string Points(float x1, float y1, float x2, float y2, float x3, float y3)
  {
    return Num(x1) + "," + Num(y1) + " " + Num(x2) + "," + Num(y2) + " " + Num(x3) + "," + Num(y3);
  }

  std::map<std::tuple<int, int, int, int>, std::string> mNames;
};

// A delegate, the recording graphics (a ControlTestGraphics, or a test's own extension of it) and
// the steps most control tests take. Colours of DistinctPalette() are logged by role.
template <class Graphics = ControlTestGraphics>
class ControlTestWith : public ::testing::Test
{
protected:
  ControlTestWith() { mGraphics.NameRoles(DistinctPalette()); }

  // Attaches the control, naming the roles of DistinctPalette() again.
  template <class C>
  C* Add(C* control)
  {
    mGraphics.AddControl(control);
    mGraphics.NameRoles(DistinctPalette());
    return control;
  }
  // What drawing the control alone asks for; the log holds it too.
  std::vector<std::string> Draw(IControl* control)
  {
    mGraphics.mLog.clear();
    control->DrawSelf(mGraphics);
    return mGraphics.mLog;
  }
  // A press and release with the left button.
  void Click(float x, float y)
  {
    IMouseInfo left = At(x, y);
    left.ms.L = true;
    mGraphics.DispatchMouseDown({left});
    mGraphics.DispatchMouseUp({left});
  }
  // Runs the animation steps after ms more milliseconds, as the next frame would.
  void After(double ms)
  {
    mClock.AdvanceMs(ms);
    IRECTList rects;
    mGraphics.IsDirty(rects);
  }

  ScriptedClock mClock;
  TestDelegate mDelegate{6};
  Graphics mGraphics{mDelegate};
};

using ControlTest = ControlTestWith<>;

}  // namespace iplug::igraphics::test
