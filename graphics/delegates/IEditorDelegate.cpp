/*
 * Fills the parameter list and gives the base behaviour for traffic between the plug-in side and
 * the editor: many hooks do nothing or return a neutral value, and others pass the call on to
 * another hook. Values go out through DeliverParamValueToEditor and come in through
 * SetParamFromEditor; both end in OnEditorParamChange and differ in the origin they pass. Opening
 * the editor and restoring state both push the whole list along the outward path.
 */
#include "IEditorDelegate.h"

#include <cmath>

namespace iplug
{

IEditorDelegate::IEditorDelegate(int nParams)
{
  for (int i = 0; i < nParams; ++i)
  {
    IParam* param = new IParam();
    mParamList.Add(param);
    // Reading the slot back shows whether Add stored the pointer. Stopping at the first failure
    // keeps the indices contiguous: if slot 5 fails, NParams() is 5 and 0 to 4 stay valid, so
    // loops must use NParams() and not the requested count.
    if (mParamList.Get(i) != param)  // the list could not grow
    {
      delete param;
      break;
    }
  }
}

IEditorDelegate::~IEditorDelegate() { mParamList.DeleteAllItems(true); }

// ---- Editor view ------------------------------------------------------------------------------

void* IEditorDelegate::OpenEditorView(void*)
{
  OnEditorOpened();
  return nullptr;
}

void IEditorDelegate::CloseEditorView() { OnEditorClosed(); }

void IEditorDelegate::OnEditorOpened() { SendAllValuesToEditor(); }

void IEditorDelegate::OnStateRestored() { SendAllValuesToEditor(); }

void IEditorDelegate::SendAllValuesToEditor()
{
  // ValueToPosition has already mapped the value to 0..1, hence the true flag; with false an
  // override would map it a second time.
  for (int i = 0; i < NParams(); ++i)
    DeliverParamValueToEditor(i, ValueToPosition(i, mParamList.Get(i)->Value()), true);
}

double IEditorDelegate::ValueToPosition(int paramIdx, double value) const
{
  const IParam* param = GetParam(paramIdx);
  if (!param)
    return 0.0;
  return param->ToNormalized(value);
}

// ---- Parameter changes ------------------------------------------------------------------------

void IEditorDelegate::DispatchParamChange(int paramIdx, int origin, int sampleOffset)
{
  OnParamValueChanged(paramIdx, origin, sampleOffset);
}

void IEditorDelegate::OnParamValueChanged(int, int, int) {}

void IEditorDelegate::OnEditorParamChange(int, int) {}

void IEditorDelegate::NotifyAllParamsChanged(int origin)
{
  // The two calls alternate per parameter, so the editor hook for index 0 runs before index 1 is
  // dispatched.
  for (int i = 0; i < NParams(); ++i)
  {
    DispatchParamChange(i, origin, -1);
    OnEditorParamChange(i, origin);
  }
}

void IEditorDelegate::OnEditorMidiMsg(const IMidiMsg&) {}

void IEditorDelegate::OnEditorSysexMsg(const IMidiSysex&) {}

bool IEditorDelegate::OnCustomMessage(int, int, int, const void*) { return false; }

// ---- Plug-in side to the editor ---------------------------------------------------------------

bool IEditorDelegate::ForwardKeyDown(const IKeyPress&) { return false; }

bool IEditorDelegate::ForwardKeyUp(const IKeyPress&) { return false; }

void IEditorDelegate::SetControlValueByTag(int, double) {}

void IEditorDelegate::SendMessageToControl(int ctrlTag, int msgTag, int dataSize, const void* data)
{
  // The tags change places here: OnCustomMessage takes msgTag first. Both are ints, so the
  // compiler would not notice a mix-up.
  OnCustomMessage(msgTag, ctrlTag, dataSize, data);
}

void IEditorDelegate::SendCustomMessage(int msgTag, int dataSize, const void* data)
{
  // -1 fills the control tag, since this message addresses no control.
  OnCustomMessage(msgTag, -1, dataSize, data);
}

void IEditorDelegate::DeliverMidiToEditor(const IMidiMsg& msg) { OnEditorMidiMsg(msg); }

void IEditorDelegate::DeliverSysexToEditor(const IMidiSysex& msg) { OnEditorSysexMsg(msg); }

void IEditorDelegate::DeliverParamValueToEditor(int paramIdx, double, bool)
{
  // The value is neither used nor stored here; an override of the hook reads the parameter itself.
  OnEditorParamChange(paramIdx, kOriginDelegate);
}

// ---- Editor to the plug-in side ---------------------------------------------------------------

void IEditorDelegate::ReportAllParamsToHost() {}

void IEditorDelegate::SetParamFromEditor(int paramIdx, double normalised)
{
  IParam* param = GetParam(paramIdx);
  if (!param || !std::isfinite(normalised))
    return;
  // FromNormalized steps and clamps; Set steps, clamps and stores with an atomic exchange.
  param->Set(param->FromNormalized(normalised));
  // Comes after the store, so the hook already sees the new value through GetParam.
  OnEditorParamChange(paramIdx, kOriginEditor);
}

bool IEditorDelegate::ResizeRequestFromEditor(int, int, bool) { return false; }

void IEditorDelegate::SendMidiFromEditor(const IMidiMsg&) {}

void IEditorDelegate::SendSysexFromEditor(const IMidiSysex&) {}

void IEditorDelegate::SendCustomMessageFromEditor(int, int, int, const void*) {}

void IEditorDelegate::QueueMidiFromEditor(const IMidiMsg&) {}

void IEditorDelegate::QueueSysexFromEditor(const IMidiSysex&) {}

// ---- Editor state piece -----------------------------------------------------------------------

bool IEditorDelegate::WriteEditorState(IDataChunk&) { return true; }

// The base piece is zero bytes long, so the next reader carries on at the same position.
int IEditorDelegate::ReadEditorState(const IDataChunk&, int startPos) { return startPos; }

void IEditorDelegate::ApplyScreenScale(float) {}

}  // namespace iplug
