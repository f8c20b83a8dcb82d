#pragma once
// The root of the plug-in object's chain: owns the parameters and the editor's size, and carries
// every call between the editor and the plug-in. Almost every operation is a hook that a later
// class of the chain overrides; the bodies here are what the plug-in side sees with no editor.
// Everything runs on the main thread unless its declaration says otherwise.

#include "IDataChunk.h"
#include "IPlugParameter.h"
#include "WDLPointerList.h"

namespace iplug
{
struct IMidiMsg;
struct IMidiSysex;
struct IKeyPress;

// Where a parameter change comes from.
enum EParamOrigin
{
  kOriginReset = 0,  // initialisation or reset
  kOriginHost = 1,
  kOriginRecall = 2,  // preset or state recall
  kOriginEditor = 3,
  kOriginDelegate = 4
};

class IEditorDelegate
{
public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // ---- Parameters --------------------------------------------------------------------------
  int NParams() const { return mParamList.GetSize(); }  // [any-thread]
  IParam* GetParam(int paramIdx) const
  {
    return mParamList.Get(paramIdx);
  }  // [any-thread] null when out of range

  // ---- Editor view [main-thread] -------------------------------------------------------------
  virtual void* OpenEditorView(void* parent);
  virtual void CloseEditorView();
  virtual void OnEditorOpened();
  virtual void OnEditorClosed() {}

  // ---- Plug-in side: parameter changes --------------------------------------------------------
  // [any-thread] Runs on whichever thread changed the parameter (host, render or main).
  virtual void DispatchParamChange(int paramIdx, int origin, int sampleOffset);
  // [any-thread] Same thread as DispatchParamChange.
  virtual void OnParamValueChanged(int paramIdx, int origin, int sampleOffset);
  // [any-thread] Main thread for editor and delegate changes; a state or preset read notifies on
  // the thread that read it.
  virtual void OnEditorParamChange(int paramIdx, int origin);
  // [any-thread] Every parameter in index order: dispatch first, then the editor notice. Runs on
  // the thread that changed the values (a state read: the host's calling thread).
  virtual void NotifyAllParamsChanged(int origin);
  virtual void OnEditorMidiMsg(const IMidiMsg& msg);     // [main-thread]
  virtual void OnEditorSysexMsg(const IMidiSysex& msg);  // [main-thread]
  virtual bool OnCustomMessage(int msgTag, int ctrlTag, int dataSize,
                               const void* data);  // [main-thread]
  // [main-thread] (a host state restore calls it on the host's calling thread) Sends every value
  // to the controls after a state or preset was loaded.
  virtual void OnStateRestored();

  // ---- Plug-in side to the editor [main-thread] -----------------------------------------------
  virtual bool ForwardKeyDown(const IKeyPress& key);
  virtual bool ForwardKeyUp(const IKeyPress& key);
  virtual void SetControlValueByTag(int ctrlTag, double normalised);
  virtual void SendMessageToControl(int ctrlTag, int msgTag, int dataSize, const void* data);
  virtual void SendCustomMessage(int msgTag, int dataSize, const void* data);
  virtual void DeliverMidiToEditor(const IMidiMsg& msg);
  virtual void DeliverSysexToEditor(const IMidiSysex& msg);
  virtual void DeliverParamValueToEditor(int paramIdx, double value, bool normalised);

  // ---- Editor to the plug-in side [main-thread] ------------------------------------------------
  virtual void ReportAllParamsToHost();
  virtual void BeginParamGestureFromEditor(int paramIdx) = 0;
  // The store is an atomic exchange: safe against the render thread reading the value.
  virtual void SetParamFromEditor(int paramIdx, double normalised);
  virtual void EndParamGestureFromEditor(int paramIdx) = 0;
  virtual bool ResizeRequestFromEditor(int width, int height, bool needsHostResize);
  virtual void SendMidiFromEditor(const IMidiMsg& msg);
  virtual void SendSysexFromEditor(const IMidiSysex& msg);
  virtual void SendCustomMessageFromEditor(int msgTag, int ctrlTag, int dataSize, const void* data);
  virtual void QueueMidiFromEditor(const IMidiMsg& msg);
  virtual void QueueSysexFromEditor(const IMidiSysex& msg);

  // ---- Editor state piece [main-thread] --------------------------------------------------------
  virtual bool WriteEditorState(IDataChunk& chunk);
  virtual int ReadEditorState(const IDataChunk& chunk, int startPos);
  virtual void ApplyScreenScale(float scale);

  // [any-thread] A control position 0..1 for a real value: stepped, clamped, mapped by the shape,
  // clamped. A parameter index out of range gives 0.
  double ValueToPosition(int paramIdx, double value) const;

  WDL_PointerList<IParam> mParamList;  // owned, index order
  int mViewWidth = 0;
  int mViewHeight = 0;
  int mViewMinWidth = 10;
  int mViewMaxWidth = 100000;
  int mViewMinHeight = 10;
  int mViewMaxHeight = 100000;

protected:
  // Delivers every parameter's current value to the controls (OnEditorOpened, OnStateRestored).
  void SendAllValuesToEditor();
};

}  // namespace iplug
