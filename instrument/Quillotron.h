#pragma once
// The instrument's plug-in class: its configuration, its parameters, the sound engine it drives,
// and the queues through which the render thread sends meter levels and the waveform preview to
// the editor.

#include <functional>
#include <memory>

#include "IGraphicsStructs.h"
#include "IPlugAU.h"
#include "IRingQueue.h"
#include "ParamTable.h"
#include "SynthMeters.h"

struct SynthEngine;

namespace iplug::igraphics
{
class IControl;
class IGraphics;
class ITextControl;
}  // namespace iplug::igraphics

class Quillotron : public iplug::IPlugAU
{
public:
  static constexpr int kMeterQueueCapacity = 64;
  static constexpr int kScopeQueueCapacity = 512;
  static constexpr int kPreviewPoints = 512;
  static constexpr float kScopeSilence = 3.1622778e-05f;  // -90 dB as an amplitude

  explicit Quillotron(const iplug::InstanceInfo& info);  // [main-thread]
  ~Quillotron() override;                                // [main-thread]

  // ---- processing ---------------------------------------------------------------------------------
  void RenderBlock(double** inputs, double** outputs, int frames) override;  // [audio-thread]
  void ReceiveMidiMsg(const iplug::IMidiMsg& msg) override;                  // [audio-thread]
  void OnAudioReset() override;                                              // [main-thread]

  // ---- parameters and editor messages -------------------------------------------------------------
  void OnParamValueChanged(int paramIdx, int origin, int sampleOffset) override;  // [any-thread]
  bool OnCustomMessage(int msgTag, int ctrlTag, int dataSize,
                       const void* data) override;  // [main-thread]
  void OnPeriodicIdle() override;                   // [main-thread]
  // Forgets the about-box texts before the graphics object deletes them. [main-thread]
  void CloseEditorView() override;

  SynthEngine* GetEngine() const { return mEngine.get(); }

  // The editor's "Lock Peak" and "Lock Idle" switches; the meters read them.
  bool mPeakMarkerLocked = true;
  bool mIdleMarkerLocked = true;

  // ---- editor (defined in editor/) ----------------------------------------------------------------
  using IGraphics = iplug::igraphics::IGraphics;
  using IRECT = iplug::igraphics::IRECT;
  using IText = iplug::igraphics::IText;
  using IActionFunction = std::function<void(iplug::igraphics::IControl*)>;

  // [main-thread] The layout function: fonts, text styles, every control, the built-in presets.
  void LayoutEditor(IGraphics* g);
  void CreateAboutControls(IGraphics* g, IRECT area);
  void CreatePitchControls(IGraphics* g, IRECT area);
  void CreateReverbControls(IGraphics* g, IRECT area);
  void CreateGroupControls(IGraphics* g, int slot, int group, const char* title);
  void AddCaptionWithLabel(IGraphics* g, int paramIdx, const char* label, IRECT cell);
  void AddSmallCaptionWithLabel(IGraphics* g, int paramIdx, const char* label, IRECT cell);
  void AddToggleWithLabel(IGraphics* g, IActionFunction action, const char* label, bool initial,
                          IRECT area);
  void AddHeadingText(IGraphics* g, const char* text, IRECT area);

  // [main-thread] The about box as information area, driven by the custom controls' hover and
  // drag handlers. Each does nothing while the editor's texts do not exist.
  void ShowParamInfo(int paramIdx);
  void HideParamInfo();
  void ShowValueText(float value);

  // Rectangle arithmetic of the layout. [any-thread]
  static IRECT KnobRect(const IRECT& base, float d);
  static IRECT LabelRectAbove(const IRECT& base);
  static IRECT GridCellRect(const IRECT& base, int row, int column, int span);
  static IRECT GridSquareRect(const IRECT& base, int a, int b, int size);

  // About-box texts, owned by the open editor's graphics object; null while it is closed.
  iplug::igraphics::ITextControl* mTitleText = nullptr;
  iplug::igraphics::ITextControl* mVersionText = nullptr;
  iplug::igraphics::ITextControl* mCreditText = nullptr;
  iplug::igraphics::ITextControl* mValueCaption = nullptr;
  IText mHeadingStyle;
  IText mLabelStyle;

private:
  void SendMeterPackets();         // [audio-thread]
  void FeedScope();                // [audio-thread]
  void SendScopeFrameIfAudible();  // [audio-thread]

  std::unique_ptr<SynthEngine> mEngine;
  iplug::IRingQueue<IMeterPacket, kMeterQueueCapacity> mMeterQueues[kNumParamGroups];
  iplug::IRingQueue<IScopePacket, kScopeQueueCapacity> mScopeQueue;
  IScopePacket mScopeFrame;
  int mScopeFill = 0;
  float mScopeSumLeft = 0.0f;
  float mScopeSumRight = 0.0f;
  float mScopePrevSum = 1.0f;  // the first frame is always sent
  double mPreviewLeft[kPreviewPoints] = {};
  double mPreviewRight[kPreviewPoints] = {};
  IScopePacket mScopeOut;  // [main-thread] where the idle tick pops frames
};
