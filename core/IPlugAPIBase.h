#pragma once
// The fourth class of the plug-in object's chain: the queues between the host or audio threads
// and the main thread, the idle timer that drains them into the editor, the editor's parameter
// gestures turned into host notifications, and the identification of the host.

#include <cstdint>
#include <memory>
#include <span>

#include "IMpscRingQueue.h"
#include "IParamUpdate.h"
#include "IPlugMidi.h"
#include "IPlugTimer.h"
#include "IPluginBase.h"
#include "IRingQueue.h"
#include "WDLHeapBuf.h"
#include "WDLStringBuf.h"

namespace iplug
{

class IPlugAPIBase : public IPluginBase
{
public:
  static constexpr uint32_t kIdleTimerPeriodMs = 20;
  static constexpr int kParamUpdateQueueSize = 512;
  static constexpr int kMidiQueueSize = 32;
  static constexpr int kSysexQueueSize = 4;

  // [main-thread] Builds the plug-in base from the setup and the five queues. The idle timer is
  // not started here: see StartIdleTimer.
  IPlugAPIBase(const IPluginSetup& setup, int apiKind);
  // [main-thread] Stops the idle timer before anything else goes.
  ~IPlugAPIBase() override;

  // ---- Idle timer ---------------------------------------------------------------------------
  // A tick calls virtual functions of the most-derived class, so the timer may only run while
  // that object is whole: whoever creates the plug-in object starts the timer once the object is
  // built, and stops it before destroying the object.

  // [main-thread] Starts the 20 ms idle timer (a previous one is stopped and deleted first, so
  // never call it from inside a tick).
  void StartIdleTimer();
  // [any-thread] Stops the idle timer; safe to call more than once. When it returns no tick runs.
  void StopIdleTimer();
  // [main-thread] One tick: with an editor, delivers the parameter values, MIDI and sysex that
  // were waiting when the tick began (later arrivals wait for the next tick); then OnPeriodicIdle.
  void OnIdleTimer();

  // ---- Host identification ------------------------------------------------------------------
  // [main-thread] Sets the host id from the name and the host version (packed), then
  // PrepareForHost and OnHostDetected.
  void IdentifyHost(const char* hostName, int packedHostVersion);

  // ---- Editor to the plug-in side -----------------------------------------------------------
  // [main-thread]
  void SetParamFromEditor(int paramIdx, double normalised) override;
  // [main-thread] Stores the value, tells the host, dispatches the change with origin editor
  // (unless the host disposed of the plug-in as it heard of the value: see mDisposed).
  void ApplyEditorParamValue(int paramIdx, double normalised);
  void BeginParamGestureFromEditor(int paramIdx) override;  // [main-thread]
  void EndParamGestureFromEditor(int paramIdx) override;    // [main-thread]
  void ReportAllParamsToHost() override;                    // [main-thread]
  bool ResizeRequestFromEditor(int width, int height, bool needsHostResize) override;
  void SendMidiFromEditor(const IMidiMsg& msg) override;     // [main-thread]
  void SendSysexFromEditor(const IMidiSysex& msg) override;  // [main-thread]
  void SendCustomMessageFromEditor(int msgTag, int ctrlTag, int dataSize,
                                   const void* data) override;
  // [main-thread] Queue for the render thread; a full queue drops the message.
  void QueueMidiFromEditor(const IMidiMsg& msg) override;
  // [main-thread] As above; a message of more than 512 bytes, or with a negative count, is dropped.
  void QueueSysexFromEditor(const IMidiSysex& msg) override;

  // ---- Virtual operations added here, in slot order -----------------------------------------
  // [any-thread] True when every parameter's value matches storedValues[firstIndex + i] as
  // 32-bit floats within 1e-5; false when the stored values do not reach that far.
  virtual bool MatchesStoredState(std::span<const double> storedValues, int firstIndex) const;
  virtual void OnHostDetected() {}  // [main-thread]
  // [any-thread] Appends 0 .. count - 1 when count is below the parameter count.
  virtual void ListFirstParamIndices(int count, WDL_TypedBuf<int32_t>& list) const;
  virtual void OnPeriodicIdle() {}                          // [main-thread] every idle tick
  virtual void GetHostContextName(WDL_StringBuf&) const {}  // [main-thread]
  // [any-thread] The host's parameter changes (scheduled ones on the render thread). Queues the
  // real value (converted when normalised) for the editor and returns it. An index out of range
  // or a non-finite value queues nothing.
  virtual double QueueParamValueForEditor(int paramIdx, double value, bool normalised);
  virtual void PrepareForHost() {}                           // [main-thread]
  virtual bool ResizeHostWindow(int, int) { return false; }  // [main-thread]
  virtual void BeginParamGesture(int) {}                     // [main-thread]
  virtual void EndParamGesture(int) {}                       // [main-thread]
  virtual void NotifyHostParamValue(int, double) {}          // [main-thread]

  // ---- Members ------------------------------------------------------------------------------
  WDL_StringBuf mValueTextScratch;  // value texts formatted for the host
  std::unique_ptr<Timer> mIdleTimer;
  // Two producers (the host's calling thread and the render thread for scheduled automation),
  // so this one is a multi-producer queue.
  IMpscRingQueue<IParamUpdate, kParamUpdateQueueSize> mParamUpdatesToEditor;
  IRingQueue<IMidiMsg, kMidiQueueSize> mMidiFromEditorQueue;           // main -> render
  IRingQueue<IMidiMsg, kMidiQueueSize> mMidiToEditorQueue;             // host MIDI -> main
  IRingQueue<IMidiSysexEntry, kSysexQueueSize> mSysexFromEditorQueue;  // main -> render
  IRingQueue<IMidiSysexEntry, kSysexQueueSize> mSysexToEditorQueue;    // nothing pushes it here
  IMidiSysexEntry mSysexScratch;  // the render thread's copy of a popped editor sysex
};

}  // namespace iplug
