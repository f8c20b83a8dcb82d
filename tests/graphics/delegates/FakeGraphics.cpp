// The link functions, defined on the stand-in graphics object.

#include "FakeGraphics.h"

#include "IPlugMidi.h"

namespace iplug::igraphics::link
{

// Runs the destructor that lowers IGraphics::sLiving, the count the tests check to find an object
// that was not deleted.
void DeleteGraphics(IGraphics* graphics) { delete graphics; }

// Hands back the object's own address as the view, so an opened editor gives a non-null result
// without a real window.
void* CreateEditorView(IGraphics& graphics, void*)
{
  graphics.mViewOpen = true;
  return &graphics;
}

void DestroyEditorView(IGraphics& graphics) { graphics.mViewOpen = false; }

void SetSizeAndScale(IGraphics& graphics, int width, int height, float scale, bool)
{
  // Logging the call as well as applying it lets a test tell a resize from fields that were set
  // directly.
  graphics.mResizes.emplace_back(width, height, scale);
  graphics.mWidth = width;
  graphics.mHeight = height;
  graphics.mScale = scale;
}

int Width(const IGraphics& graphics) { return graphics.mWidth; }

int Height(const IGraphics& graphics) { return graphics.mHeight; }

float DrawScale(const IGraphics& graphics) { return graphics.mScale; }

void ApplyScreenScale(IGraphics& graphics, float scale) { graphics.mScreenScale = scale; }

// Reports a fixed point that the two key functions compare against. They return true only for
// exactly 10, 20, so a true result shows that the position reached them unchanged.
void QueryPointerPosition(IGraphics&, float& x, float& y)
{
  x = 10.f;
  y = 20.f;
}

bool DispatchKeyDown(IGraphics& graphics, float x, float y, const IKeyPress&)
{
  graphics.mKeys.push_back(false);
  return x == 10.f && y == 20.f;
}

bool DispatchKeyUp(IGraphics& graphics, float x, float y, const IKeyPress&)
{
  graphics.mKeys.push_back(true);
  return x == 10.f && y == 20.f;
}

IControl* ControlWithTag(IGraphics& graphics, int ctrlTag)
{
  // With duplicate tags the control added first wins.
  for (auto& control : graphics.mControls)
  {
    if (control->mTag == ctrlTag)
      return control.get();
  }
  return nullptr;
}

int ListedControlCount(const IGraphics& graphics)
{
  return static_cast<int>(graphics.mControls.size());
}

IControl* ListedControlAt(IGraphics& graphics, int index)
{
  // A negative index becomes a huge size_t, so at() throws for it just as for one past the end.
  return graphics.mControls.at(static_cast<size_t>(index)).get();
}

int ValueCount(const IControl& control) { return static_cast<int>(control.mParamIdxs.size()); }

int ParamIdxOf(const IControl& control, int valIdx)
{
  return control.mParamIdxs.at(static_cast<size_t>(valIdx));
}

void ApplyDelegateValue(IControl& control, double normalised, int valIdx)
{
  // mValues is created with one slot per entry of mParamIdxs, so a control without parameters
  // throws here even for index 0.
  control.mValues.at(static_cast<size_t>(valIdx)) = normalised;
}

void OnDelegateMessage(IControl& control, int msgTag, int, const void*)
{
  control.mMessageTags.push_back(msgTag);
}

bool ReceivesMidi(const IControl& control) { return control.mReceivesMidi; }

void OnDelegateMidi(IControl& control, const IMidiMsg& msg)
{
  control.mMidiStatus.push_back(msg.mStatusByte);
}

}  // namespace iplug::igraphics::link
