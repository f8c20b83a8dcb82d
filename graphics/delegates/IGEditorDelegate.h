#pragma once
// The editor delegate for editors drawn by a graphics object: makes the graphics object through
// a stored factory, fills it through a stored layout function, opens and closes its view, and
// routes values, MIDI, messages and keys into its controls. While no editor is open every path
// falls through to the hooks of IEditorDelegate. Everything runs on the main thread.

#include <functional>

#include "IEditorDelegate.h"

namespace iplug::igraphics
{
class IGraphics;

class IGEditorDelegate : public IEditorDelegate
{
public:
  explicit IGEditorDelegate(int nParams);
  ~IGEditorDelegate() override;

  // ---- Editor view [main-thread] -------------------------------------------------------------
  void* OpenEditorView(void* parent) override;
  void CloseEditorView() override;

  // ---- Disposal [main-thread] -----------------------------------------------------------------
  // The host disposes of the plug-in: `destroy` (which destroys this object) runs now, or, when
  // the host does so from inside a call into the open editor (a timer in a native menu's or
  // panel's nested loop, or a listener hearing of a value the editor set), once that call has
  // returned. Meanwhile the editor is orphaned, its view out of the window, and mDisposed set:
  // the code still running returns without touching the plug-in or telling the host anything.
  void DisposeAfterEditorCalls(const std::function<void()>& destroy);

  // ---- Plug-in side to the editor [main-thread] -----------------------------------------------
  bool ForwardKeyDown(const IKeyPress& key) override;
  bool ForwardKeyUp(const IKeyPress& key) override;
  void SetControlValueByTag(int ctrlTag, double normalised) override;
  void SendMessageToControl(int ctrlTag, int msgTag, int dataSize, const void* data) override;
  void DeliverMidiToEditor(const IMidiMsg& msg) override;
  void DeliverParamValueToEditor(int paramIdx, double value, bool normalised) override;

  // ---- Editor state piece [main-thread]: width, height (int32), draw scale (float32) ---------
  bool WriteEditorState(IDataChunk& chunk) override;
  // The position after the piece. A piece that is short, or holds a negative size or a scale
  // that is negative or not finite, gives -1 and changes nothing.
  int ReadEditorState(const IDataChunk& chunk, int startPos) override;
  void ApplyScreenScale(float scale) override;

  // ---- Graphics object [main-thread] -----------------------------------------------------------
  virtual IGraphics* BuildGraphics();                   // null without a factory
  virtual void BuildEditorLayout(IGraphics* graphics);  // runs the layout function when set

  IGraphics* GetUI() const { return mEditorGraphics; }  // null while the editor is closed

  std::function<IGraphics*()> mGraphicsFactory;
  std::function<void(IGraphics*)> mLayoutBuilder;
  IGraphics* mEditorGraphics = nullptr;  // owned
  int mSavedWidth = 0;                   // remembered at the last close; 0 = none
  int mSavedHeight = 0;
  float mSavedScale = 0.f;
  bool mCloseInProgress = false;
  bool mDisposed = false;  // disposed of by the host; destroyed once the editor's call returns

private:
  void ReplaceGraphics(IGraphics* graphics);
};

}  // namespace iplug::igraphics
