/*
 * Owns the graphics object behind an open editor and carries values, MIDI, messages and keys to
 * its controls. Opening builds the object on demand; closing records its size and draw scale, then
 * destroys it, so the next open or a state write can use the recorded figures. The link functions
 * are called only while mEditorGraphics is set, and parameter and MIDI deliveries reach the base
 * hooks whether or not an editor is open.
 */
#include "IGEditorDelegate.h"

#include <cmath>

#include "IGraphicsLink.h"

namespace iplug::igraphics
{

IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

// Deletes the graphics object while the base class and its parameters still exist. OnEditorClosed
// is not run on this path and no size is recorded.
IGEditorDelegate::~IGEditorDelegate() { ReplaceGraphics(nullptr); }

void IGEditorDelegate::ReplaceGraphics(IGraphics* graphics)
{
  // The member is switched before the old object is deleted, so GetUI called during the deletion
  // does not return the dying object. Passing the current pointer again deletes nothing.
  IGraphics* previous = mEditorGraphics;
  mEditorGraphics = graphics;
  if (previous && previous != graphics)
    link::DeleteGraphics(previous);
}

// ---- Editor view ------------------------------------------------------------------------------

void* IGEditorDelegate::OpenEditorView(void* parent)
{
  if (!mEditorGraphics)
  {
    ReplaceGraphics(BuildGraphics());
    // A zero in any of the three means no remembered state, and the object keeps the size its
    // factory gave it.
    if (mEditorGraphics && mSavedWidth != 0 && mSavedHeight != 0 && mSavedScale != 0.f)
      link::SetSizeAndScale(*mEditorGraphics, mSavedWidth, mSavedHeight, mSavedScale, true);
  }
  if (!mEditorGraphics)
    return nullptr;
  // The platform layer makes the view, runs BuildEditorLayout and then OnEditorOpened.
  return link::CreateEditorView(*mEditorGraphics, parent);
}

void IGEditorDelegate::CloseEditorView()
{
  // OnEditorClosed or the view's destruction may call back into this method; the flag turns that
  // nested call into a no-op, so the teardown runs once.
  if (mCloseInProgress)
    return;
  mCloseInProgress = true;
  // Runs while the graphics object still exists, so an override can still reach it through GetUI.
  // It also runs when no editor was open.
  OnEditorClosed();
  if (mEditorGraphics)
  {
    // Must be read before the object is deleted below.
    mSavedWidth = link::Width(*mEditorGraphics);
    mSavedHeight = link::Height(*mEditorGraphics);
    mSavedScale = link::DrawScale(*mEditorGraphics);
    link::DestroyEditorView(*mEditorGraphics);
    ReplaceGraphics(nullptr);
  }
  mCloseInProgress = false;
}

IGraphics* IGEditorDelegate::BuildGraphics()
{
  return mGraphicsFactory ? mGraphicsFactory() : nullptr;
}

void IGEditorDelegate::BuildEditorLayout(IGraphics* graphics)
{
  if (mLayoutBuilder)
    mLayoutBuilder(graphics);
}

// ---- Disposal ---------------------------------------------------------------------------------

void IGEditorDelegate::DisposeAfterEditorCalls(const std::function<void()>& destroy)
{
  // Set first, because destroy ends this object's life and no member may be touched after it. The
  // link call either takes destroy over and returns true, or does nothing and returns false, so
  // destroy is run from one place only.
  mDisposed = true;
  if (mEditorGraphics && link::DisposeAfterCurrentCall(*mEditorGraphics, destroy))
    return;
  destroy();
}

// ---- Plug-in side to the editor ---------------------------------------------------------------

bool IGEditorDelegate::ForwardKeyDown(const IKeyPress& key)
{
  if (!mEditorGraphics)
    return false;
  float x = 0.f, y = 0.f;
  link::QueryPointerPosition(*mEditorGraphics, x, y);
  return link::DispatchKeyDown(*mEditorGraphics, x, y, key);
}

bool IGEditorDelegate::ForwardKeyUp(const IKeyPress& key)
{
  if (!mEditorGraphics)
    return false;
  float x = 0.f, y = 0.f;
  link::QueryPointerPosition(*mEditorGraphics, x, y);
  return link::DispatchKeyUp(*mEditorGraphics, x, y, key);
}

void IGEditorDelegate::SetControlValueByTag(int ctrlTag, double normalised)
{
  if (!mEditorGraphics)
    return;
  // Only value slot 0 is set, even on a control with several values; an unknown tag is ignored.
  if (IControl* control = link::ControlWithTag(*mEditorGraphics, ctrlTag))
    link::ApplyDelegateValue(*control, normalised, 0);
}

void IGEditorDelegate::SendMessageToControl(int ctrlTag, int msgTag, int dataSize, const void* data)
{
  // With the editor closed the message is dropped: it never falls back to OnCustomMessage.
  if (!mEditorGraphics)
    return;
  if (IControl* control = link::ControlWithTag(*mEditorGraphics, ctrlTag))
    link::OnDelegateMessage(*control, msgTag, dataSize, data);
}

void IGEditorDelegate::DeliverMidiToEditor(const IMidiMsg& msg)
{
  if (mEditorGraphics)
  {
    const int count = link::ListedControlCount(*mEditorGraphics);
    for (int i = 0; i < count; ++i)
    {
      IControl* control = link::ListedControlAt(*mEditorGraphics, i);
      if (control && link::ReceivesMidi(*control))
        link::OnDelegateMidi(*control, msg);
    }
  }
  OnEditorMidiMsg(msg);
}

void IGEditorDelegate::DeliverParamValueToEditor(int paramIdx, double value, bool normalised)
{
  if (mEditorGraphics && GetParam(paramIdx))
  {
    const double position = normalised ? value : ValueToPosition(paramIdx, value);
    // A NaN or infinite position is kept from the controls, but the hook at the end still runs.
    if (std::isfinite(position))
    {
      const int count = link::ListedControlCount(*mEditorGraphics);
      for (int i = 0; i < count; ++i)
      {
        IControl* control = link::ListedControlAt(*mEditorGraphics, i);
        if (!control)
          continue;
        const int nValues = link::ValueCount(*control);
        // A control may bind the parameter in more than one slot, and each match is updated: with
        // bindings 3, 7, 3 and paramIdx 3, slots 0 and 2 get the position.
        for (int j = 0; j < nValues; ++j)
        {
          if (link::ParamIdxOf(*control, j) == paramIdx)
            link::ApplyDelegateValue(*control, position, j);
        }
      }
    }
  }
  OnEditorParamChange(paramIdx, kOriginDelegate);
}

// ---- Editor state piece -----------------------------------------------------------------------

bool IGEditorDelegate::WriteEditorState(IDataChunk& chunk)
{
  int32_t width = mSavedWidth;
  int32_t height = mSavedHeight;
  float scale = mSavedScale;
  // An open editor's live figures take precedence over those of the last close.
  if (mEditorGraphics)
  {
    width = link::Width(*mEditorGraphics);
    height = link::Height(*mEditorGraphics);
    scale = link::DrawScale(*mEditorGraphics);
  }
  const int before = chunk.ByteCount();
  chunk.Append(width);
  chunk.Append(height);
  chunk.Append(scale);
  // Two int32 and one float make 12 bytes, so a chunk that held 100 must now hold 112; any append
  // that failed shows up as a smaller count.
  return chunk.ByteCount() == before + 12;
}

int IGEditorDelegate::ReadEditorState(const IDataChunk& chunk, int startPos)
{
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0.f;
  // Each read starts where the last one ended, and a negative position skips the rest. The fields
  // go into locals so that a rejected piece leaves the members untouched.
  int pos = chunk.ReadAt(startPos, width);
  if (pos >= 0)
    pos = chunk.ReadAt(pos, height);
  if (pos >= 0)
    pos = chunk.ReadAt(pos, scale);
  // A short piece changes nothing: a size without its scale is not a state worth keeping. Nor is
  // a negative size or a scale that is negative, NaN or infinite: the next open would hand it to
  // the graphics object. Zeros are valid: they are what an editor that never opened writes.
  if (pos < 0 || width < 0 || height < 0 || !std::isfinite(scale) || scale < 0.f)
    return -1;

  // With no editor open even zeros are stored, clearing an earlier size; an open editor ignores
  // them and keeps its present size.
  if (!mEditorGraphics)
  {
    mSavedWidth = width;
    mSavedHeight = height;
    mSavedScale = scale;
  }
  else if (width != 0 && height != 0 && scale != 0.f)
  {
    link::SetSizeAndScale(*mEditorGraphics, width, height, scale, true);
  }
  return pos;
}

void IGEditorDelegate::ApplyScreenScale(float scale)
{
  // The scale is not remembered: with no editor open the call has no effect on a later one.
  if (mEditorGraphics)
    link::ApplyScreenScale(*mEditorGraphics, scale);
}

}  // namespace iplug::igraphics
