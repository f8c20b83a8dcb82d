#pragma once
// The drawing log of the graphics tests (DrawingLogGraphics) as the control tests read it: colours
// of a registered palette are written by role name ("fill", "shadow/dim" for the disabled shade),
// so a test reads which role a state uses. Text is measured with fixed metrics: each character
// half the style's size wide, the height the style's size.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "IVectorBase.h"
#include "graphics/DrawingLogGraphics.h"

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

class ControlTestGraphics : public DrawingLogGraphics
{
public:
  using DrawingLogGraphics::DrawingLogGraphics;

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

  std::string Color(const IColor& c) const override
  {
    auto it = mNames.find(Key(c));
    return it != mNames.end() ? it->second : DrawingLogGraphics::Color(c);
  }

  float PlatformMeasureText(const IText& style, const char* text, IRECT& bounds) override
  {
    return PlaceText(style, 0.5f * style.mSize * static_cast<float>(std::string(text).size()),
                     bounds);
  }
  bool OpenLink(const char* url) override
  {
    Log(std::string("link ") + url);
    return true;
  }

private:
  static std::tuple<int, int, int, int> Key(const IColor& c) { return {c.A, c.R, c.G, c.B}; }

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
