#pragma once
// The instrument's plug-in class: its configuration, its 89 parameters, the sound engine it drives,
// and the queues through which the render thread sends meter levels and the waveform preview to
// the editor.

#include <memory>

#include "IPlugAU.h"
#include "IRingQueue.h"
#include "ParamTable.h"
#include "SynthMeters.h"

struct SynthEngine;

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
  void ReceiveMidiMsg(const iplug::IMidiMsg& msg) override;                  // [host's MIDI thread]
  void OnAudioReset() override;  // [host's calling thread]

  // ---- parameters and editor messages -------------------------------------------------------------
  void OnParamValueChanged(int paramIdx, int origin, int sampleOffset) override;  // [any-thread]
  bool OnCustomMessage(int msgTag, int ctrlTag, int dataSize,
                       const void* data) override;  // [main-thread]
  void OnPeriodicIdle() override;                   // [main-thread]

  SynthEngine* GetEngine() const { return mEngine.get(); }

  // The editor's "Lock Peak" and "Lock Idle" switches; the meters read them.
  bool mPeakMarkerLocked = true;
  bool mIdleMarkerLocked = true;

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
