/*
 * Carries parameter values, MIDI and sysex between the host or audio threads and the editor,
 * mostly through bounded queues. Towards the editor, the idle tick empties the queues on the main
 * thread. In the other direction, a parameter edit is stored, reported to the host and dispatched
 * at once, while MIDI and sysex are queued for the render thread. Any host notification may
 * dispose of the plug-in, so mDisposed is tested before work continues.
 */
#include "IPlugAPIBase.h"

#include <cmath>

#include "HostIdentification.h"

namespace iplug
{

IPlugAPIBase::IPlugAPIBase(const IPluginSetup& setup, int apiKind)
    : IPluginBase(setup.mParamCount, setup.mPresetCount)
{
  ApplySetup(setup, apiKind);
}

IPlugAPIBase::~IPlugAPIBase() { StopIdleTimer(); }

void IPlugAPIBase::StartIdleTimer()
{
  StopIdleTimer();
  mIdleTimer = Timer::StartNew([this](Timer&) { OnIdleTimer(); }, kIdleTimerPeriodMs);
}

void IPlugAPIBase::StopIdleTimer()
{
  // The cancelled timer object stays in mIdleTimer until the next start replaces it or the object
  // is destroyed.
  if (mIdleTimer)
    mIdleTimer->Cancel();
}

void IPlugAPIBase::OnIdleTimer()
{
  if (mHasEditor)
  {
    // Counts taken up front: a producer that keeps pushing cannot hold the main thread.
    int params = mParamUpdatesToEditor.Count();
    int midi = mMidiToEditorQueue.Count();
    int sysex = mSysexToEditorQueue.Count();

    // In these loops the count is tested before TryPop; the other order would pop one entry more
    // and lose it undelivered.
    IParamUpdate update;
    for (; params > 0 && mParamUpdatesToEditor.TryPop(update); --params)
      DeliverParamValueToEditor(update.mParamIndex, update.mNewValue, false);
    IMidiMsg msg;
    for (; midi > 0 && mMidiToEditorQueue.TryPop(msg); --midi)
      DeliverMidiToEditor(msg);
    IMidiSysexEntry entry;
    for (; sysex > 0 && mSysexToEditorQueue.TryPop(entry); --sysex)
      DeliverSysexToEditor(SysexFromEntry(entry));
  }
  OnPeriodicIdle();
}

void IPlugAPIBase::IdentifyHost(const char* hostName, int packedHostVersion)
{
  // Kind and release are set first so that overrides of the two hooks below can read them.
  mHostKind = LookUpHostId(hostName);
  mHostRelease = packedHostVersion;
  PrepareForHost();
  OnHostDetected();
}

void IPlugAPIBase::SetParamFromEditor(int paramIdx, double normalised)
{
  if (!GetParam(paramIdx) || !std::isfinite(normalised))
    return;
  ApplyEditorParamValue(paramIdx, normalised);
  // Tested again because the host may have disposed of the plug-in during the call above.
  if (!mDisposed)
    IPluginBase::SetParamFromEditor(paramIdx, normalised);
}

void IPlugAPIBase::ApplyEditorParamValue(int paramIdx, double normalised)
{
  IParam* param = GetParam(paramIdx);
  if (!param || !std::isfinite(normalised))
    return;
  // Stored before the notification, so a host that reads the parameter back from inside it finds
  // the new value.
  param->SetNormalized(normalised);
  NotifyHostParamValue(paramIdx, normalised);
  // The host may dispose of the plug-in as it hears of the value (from inside an editor call,
  // which the destruction waits for): nothing more is done then.
  if (!mDisposed)
    DispatchParamChange(paramIdx, kOriginEditor, -1);
}

void IPlugAPIBase::BeginParamGestureFromEditor(int paramIdx) { BeginParamGesture(paramIdx); }

void IPlugAPIBase::EndParamGestureFromEditor(int paramIdx) { EndParamGesture(paramIdx); }

void IPlugAPIBase::ReportAllParamsToHost()
{
  for (int i = 0; i < NParams(); ++i)
    NotifyHostParamValue(i, GetParam(i)->GetNormalized());
}

bool IPlugAPIBase::ResizeRequestFromEditor(int width, int height, bool needsHostResize)
{
  return needsHostResize ? ResizeHostWindow(width, height) : true;
}

void IPlugAPIBase::SendMidiFromEditor(const IMidiMsg& msg) { QueueMidiFromEditor(msg); }

void IPlugAPIBase::SendSysexFromEditor(const IMidiSysex& msg) { QueueSysexFromEditor(msg); }

void IPlugAPIBase::SendCustomMessageFromEditor(int msgTag, int ctrlTag, int dataSize,
                                               const void* data)
{
  OnCustomMessage(msgTag, ctrlTag, dataSize, data);
}

void IPlugAPIBase::QueueMidiFromEditor(const IMidiMsg& msg) { mMidiFromEditorQueue.TryPush(msg); }

void IPlugAPIBase::QueueSysexFromEditor(const IMidiSysex& msg)
{
  // The message only borrows its bytes, so they are copied into an entry that can outlive the
  // caller's buffer.
  IMidiSysexEntry entry;
  if (MakeSysexEntry(msg, entry))
    mSysexFromEditorQueue.TryPush(entry);
}

bool IPlugAPIBase::MatchesStoredState(std::span<const double> storedValues, int firstIndex) const
{
  // A negative index must be refused before the cast: -1 with 3 parameters would wrap round to 2
  // and pass the size test.
  if (firstIndex < 0 || static_cast<size_t>(firstIndex) + NParams() > storedValues.size())
    return false;
  for (int i = 0; i < NParams(); ++i)
  {
    const float current = static_cast<float>(GetParam(i)->Value());
    const float stored = static_cast<float>(storedValues[firstIndex + i]);
    // Written as a negated "less than" so that a NaN on either side counts as a mismatch.
    if (!(std::fabs(current - stored) < 1e-5f))
      return false;
  }
  return true;
}

void IPlugAPIBase::ListFirstParamIndices(int count, WDL_TypedBuf<int32_t>& list) const
{
  if (count < 0 || count >= NParams())
    return;
  const int old = list.GetSize();
  // With 2 entries held and a count of 3, the list grows to 5 and positions 2 to 4 receive 0, 1,
  // 2.
  if (!list.Resize(old + count) || list.GetSize() != old + count)
    return;
  for (int i = 0; i < count; ++i)
    list.Get()[old + i] = i;
}

double IPlugAPIBase::QueueParamValueForEditor(int paramIdx, double value, bool normalised)
{
  const IParam* param = GetParam(paramIdx);
  if (!param || !std::isfinite(value))
    return value;
  const double real = normalised ? param->FromNormalized(value) : value;
  // The push result is ignored: with a full queue the editor misses this value, but the caller
  // still gets the real one.
  mParamUpdatesToEditor.TryPush(IParamUpdate{paramIdx, real});
  return real;
}

}  // namespace iplug
