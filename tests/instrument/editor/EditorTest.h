#pragma once
// The instrument's editor laid out on the controls tests' recording backend, with the real
// plug-in class as its delegate (recording the parameter gestures the editor sends), and the
// pointer steps the tests take.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "IRingCenterControl.h"
#include "ITextControls.h"
#include "Quillotron.h"
#include "controls/ControlTestGraphics.h"

namespace editortest
{
using namespace iplug::igraphics;
using iplug::igraphics::test::ControlTestGraphics;
using iplug::igraphics::test::ScriptedClock;

class EditorPlug : public Quillotron
{
public:
  EditorPlug() : Quillotron(iplug::InstanceInfo{}) {}
  void BeginParamGestureFromEditor(int paramIdx) override
  {
    mGestures.push_back("begin " + std::to_string(paramIdx));
    Quillotron::BeginParamGestureFromEditor(paramIdx);
  }
  void EndParamGestureFromEditor(int paramIdx) override
  {
    mGestures.push_back("end " + std::to_string(paramIdx));
    Quillotron::EndParamGestureFromEditor(paramIdx);
  }
  double Normalized(int paramIdx) const { return GetParam(paramIdx)->GetNormalized(); }

  std::vector<std::string> mGestures;
};

// Every begun gesture ended, once.
inline ::testing::AssertionResult Balanced(const std::vector<std::string>& gestures)
{
  std::vector<std::string> begun, ended;
  for (const std::string& g : gestures)
    (g.rfind("begin ", 0) == 0 ? begun : ended).push_back(g.substr(g.find(' ') + 1));
  std::sort(begun.begin(), begun.end());
  std::sort(ended.begin(), ended.end());
  if (!begun.empty() && begun == ended)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << gestures.size() << " gestures, unbalanced or none";
}

class EditorTest : public ::testing::Test
{
protected:
  EditorTest() { plug.LayoutEditor(&g); }

  template <class C>
  std::vector<C*> All()
  {
    std::vector<C*> found;
    for (int i = 0; i < g.NControls(); ++i)
      if (auto* c = dynamic_cast<C*>(g.GetControl(i)))
        found.push_back(c);
    return found;
  }
  // The control of this class whose value 0 is bound to paramIdx.
  template <class C>
  C* Of(int paramIdx)
  {
    for (C* c : All<C>())
      if (c->LinkedParamIdx(0) == paramIdx)
        return c;
    ADD_FAILURE() << "no control of parameter " << paramIdx;
    return nullptr;
  }
  ITextControl* TextOf(const char* text)
  {
    for (ITextControl* c : All<ITextControl>())
      if (std::string(c->mText.Get()) == text)
        return c;
    return nullptr;
  }

  // The parameter's value, and its controls told as the delegate would tell an open editor.
  void SetParam(int paramIdx, double normalised)
  {
    plug.GetParam(paramIdx)->SetNormalized(normalised);
    g.ForControlsOfParam(paramIdx, [&](IControl* c)
                         { c->ApplyDelegateValue(normalised, c->ValueIndexForParam(paramIdx)); });
  }

  static IMouseMod Left()
  {
    IMouseMod mod;
    mod.L = true;
    return mod;
  }
  void Hover(float x, float y) { g.DispatchMouseOver(x, y, IMouseMod()); }
  void Press(float x, float y) { g.DispatchMouseDown({IMouseInfo{x, y, 0.f, 0.f, Left()}}); }
  void DragBy(float x, float y, float dX, float dY)
  {
    g.DispatchMouseDrag({IMouseInfo{x, y, dX, dY, Left()}});
  }
  void Release(float x, float y) { g.DispatchMouseUp({IMouseInfo{x, y, 0.f, 0.f, Left()}}); }
  void Click(float x, float y)
  {
    Press(x, y);
    Release(x, y);
  }
  void DoubleClick(float x, float y) { g.DispatchDoubleClick(x, y, Left()); }
  // The view's frame after ms more milliseconds; true when something was drawn.
  bool Frame(double ms = 0.0)
  {
    clock.AdvanceMs(ms);
    IRECTList rects;
    if (!g.IsDirty(rects))
      return false;
    g.MarkAllControlsClean();
    g.DrawDirtyRects(rects);
    return true;
  }

  ScriptedClock clock;
  EditorPlug plug;
  ControlTestGraphics g{plug, 928, 683};
};

}  // namespace editortest
