#include "EditorTestPlugin.h"

#include <algorithm>

#include "CreateMacGraphics.h"
#include "IControl.h"
#include "IGraphics.h"
#include "WDLStringBuf.h"
#include "StandInMacGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{

IRECT Rect(const float (&r)[4]) { return IRECT(r[0], r[1], r[2], r[3]); }

// Dragging up raises the value by one per 100 points, with the cursor hidden and held.
class TestKnob : public IControl
{
public:
  TestKnob(const IRECT& bounds, int paramIdx) : IControl(bounds, paramIdx) {}
  void DrawSelf(IGraphics&) override {}
  void OnMouseDown(float, float, const IMouseMod&) override
  {
    GetUI()->SetCursorHidden(true, true);
  }
  void OnMouseDragged(float, float, float, float dY, const IMouseMod&) override
  {
    StoreValue(std::clamp(NormalizedValue(0) - dY / 100.0, 0.0, 1.0), 0);
    MarkDirty(true, 0);
  }
  void OnMouseReleased(float, float, const IMouseMod&) override
  {
    GetUI()->SetCursorHidden(false, false);
  }
};

// A press asks for the bound parameter's value: a menu for an enumeration, else a text field.
class TestPromptButton : public IControl
{
public:
  TestPromptButton(const IRECT& bounds, int paramIdx) : IControl(bounds, paramIdx)
  {
    mNoValuePrompt = false;
  }
  void DrawSelf(IGraphics&) override {}
  void OnMouseDown(float, float, const IMouseMod&) override { PromptForValue(0); }
};

// A press opens one of the platform's panels; the answer sets the bound parameter.
class TestPanelButton : public IControl
{
public:
  using Open = void (*)(TestPanelButton& button, IGraphics& graphics);
  TestPanelButton(const IRECT& bounds, int paramIdx, Open open)
      : IControl(bounds, paramIdx), mOpen(open)
  {
  }
  void DrawSelf(IGraphics&) override {}
  void OnMouseDown(float, float, const IMouseMod&) override
  {
    if (IGraphics* graphics = GetUI())
      mOpen(*this, *graphics);
  }
  void Answer(double normalised) { ApplyUserValue(normalised, 0); }

private:
  Open mOpen;
};

void OpenAlert(TestPanelButton& button, IGraphics& graphics)
{
  graphics.ShowAlert("Mode", "Make it hot?", 1,
                     [&button](int result)
                     {
                       if (result == 1)
                         button.Answer(1.0);
                     });
}

void OpenFilePanel(TestPanelButton& button, IGraphics& graphics)
{
  WDL_StringBuf file;
  WDL_StringBuf folder;
  graphics.ChooseFile(file, folder, 0, "wav aif");
  if (file.GetLength() > 0)
    button.Answer(0.0);
}

void OpenColorPanel(TestPanelButton& button, IGraphics& graphics)
{
  // The panel holds the function until the view closes it, which the editor's close does; the
  // layout never removes the button before.
  graphics.ChooseColor(IColor(255, 0, 0, 0), "Gain",
                       [&button](const IColor& color) { button.Answer(color.R / 255.0); });
}

}  // namespace

EditorTestPlugin::EditorTestPlugin(const InstanceInfo& info) : TestEffect(info)
{
  mHasEditor = true;
  mBundleIdent.Set("com.fernwicket.audiounit.EditorTest");
  mViewMinWidth = kWidth / 2;
  mViewMaxWidth = kWidth * 2;
  mViewMinHeight = kHeight / 2;
  mViewMaxHeight = kHeight * 2;
  mGraphicsFactory = [this]() -> IGraphics*
  {
    auto* graphics = new test::StandInMacGraphics(*this, kWidth, kHeight, 60, 1.f);
    SetUpMacGraphics(*graphics, *this);
    return graphics;
  };
  mLayoutBuilder = &BuildLayout;
}

void EditorTestPlugin::BuildLayout(IGraphics* graphics)
{
  graphics->AddControl(new TestKnob(Rect(kKnob), kGain));
  graphics->AddControl(new TestPromptButton(Rect(kModeButton), kMode));
  graphics->AddControl(new TestPromptButton(Rect(kStepsButton), kSteps));
  graphics->AddControl(new TestPanelButton(Rect(kAlertButton), kMode, &OpenAlert));
  graphics->AddControl(new TestPanelButton(Rect(kFileButton), kMode, &OpenFilePanel));
  graphics->AddControl(new TestPanelButton(Rect(kColorButton), kGain, &OpenColorPanel));
}
