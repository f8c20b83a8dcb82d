#pragma once
// The audio side of the plug-in object: its kind and MIDI abilities, sample rate and block size,
// the host's transport, the channel I/O layouts it accepts and one record per audio channel
// through which the host's buffers are attached. Each render the host binding connects and binds
// the host's buffers, then asks for a render or a pass-through; the processor converts between
// the host's 32-bit floats and the 64-bit doubles RenderBlock works on.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "IChannelIO.h"
#include "IHostTransport.h"
#include "ILatencyDelayLine.h"
#include "IPlugMidi.h"
#include "IPluginSetup.h"
#include "WDLHeapBuf.h"
#include "WDLPointerList.h"
#include "WDLStringBuf.h"

namespace iplug
{

// One audio channel.
struct IChannelSlot
{
  bool mIsConnected = false;
  double** mPointerSlot = nullptr;  // this channel's entry in the processor's pointer list
  float* mHostData = nullptr;       // the host's buffer of an output channel for the current block
  WDL_TypedBuf<double> mScratch;    // one block long, sized by ApplyBlockSize
  WDL_StringBuf mChannelLabel;
};

class IPlugProcessor
{
public:
  explicit IPlugProcessor(const IPluginSetup& setup);
  virtual ~IPlugProcessor();
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // ---- Virtual operations, in slot order -------------------------------------------------------
  // [audio-thread] Default: output i copies input i where there is one; other outputs are zeroed.
  virtual void RenderBlock(double** inputs, double** outputs, int frames);
  // [audio-thread] The binding delivers host MIDI and the editor's MIDI on the render thread, before
  // or during a block. Default: MIDI through (EmitMidiMsg).
  virtual void ReceiveMidiMsg(const IMidiMsg& msg);
  virtual void ReceiveSysexMsg(const IMidiSysex& msg);  // [any-thread] default: nothing
  // [main-thread] The stream restarted or its rate changed.
  virtual void OnAudioReset() {}
  virtual void OnActiveChanged(bool) {}               // [main-thread]
  virtual bool EmitMidiMsg(const IMidiMsg& msg) = 0;  // [any-thread] the host binding sends it
  virtual bool
  EmitMidiMsgs(const WDL_TypedBuf<IMidiMsg>& msgs);  // [any-thread] each through EmitMidiMsg
  virtual bool EmitSysexMsg(const IMidiSysex& msg);  // [any-thread] default false
  // [any-thread] "Output", "Output %i", "Main", "Aux", "Input", "Input %i" (the index itself).
  virtual void MakeBusName(int side, int busIdx, int nBuses, WDL_StringBuf& name) const;
  // [main-thread] Stores the latency and resizes an installed delay line to it. A negative latency,
  // or one the delay line cannot hold, changes nothing. With a delay line installed it must not
  // run while a block renders, like ApplyBlockSize: the ring it resizes is the one being read.
  virtual void ChangeLatency(int samples);

  // ---- Configuration text ----------------------------------------------------------------------
  // [main-thread] Appends one owned IIOLayout per configuration of text to layouts and returns
  // their number; the four totals are the largest channel sums and bus counts of any layout.
  // A malformed text (a layout without both sides, a bus that is neither a number nor "*", a
  // count above kMaxBusChannels) returns -1 and leaves layouts and totals untouched.
  static int ParseChannelIOText(const char* text, WDL_PointerList<IIOLayout>& layouts,
                                int& totalInputs, int& totalOutputs, int& inputBuses,
                                int& outputBuses);

  // ---- Layout queries [any-thread] -------------------------------------------------------------
  int NIOLayouts() const { return mIOLayouts.GetSize(); }
  int FindMaxBusCount(int side, int* layoutIdx = nullptr) const;
  int FindMaxBusChannels(int side, int busIdx) const;
  bool IsChannelPairSupported(int inputs, int outputs) const;
  int FindLayoutForBuses(std::span<const int> inputBuses, std::span<const int> outputBuses) const;
  uint32_t GetAUComponentType() const;

  // ---- Channels ----------------------------------------------------------------------------------
  // Side 0 input, 1 output. first and count are cut to the side's channels; an empty range does
  // nothing.
  int NChannels(int side) const { return Channels(side).GetSize(); }  // [any-thread]
  // [audio-thread] Also forgets the host buffer each channel was bound to: bind after marking.
  void MarkChannelsConnected(int side, int first, int count, bool connected);
  int CountConnectedChannels(int side) const;                                   // [any-thread]
  bool IsChannelConnected(int side, int idx) const;                             // [any-thread]
  void SetChannelLabel(int side, int idx, const char* format, bool zeroBased);  // [main-thread]
  // [audio-thread] Each connected channel of the range takes the next host buffer. Refused
  // (false, nothing bound) when frames is negative or exceeds the block size.
  bool BindHostBuffers(int side, int first, int count, float** buffers, int frames);
  void BindHostDoubleBuffers(int side, int first, int count, double** buffers);  // [audio-thread]
  void ResetChannelsBeyondPair();                                                // [audio-thread]
  // [main-thread] Sizes every scratch buffer to frames doubles (zeroed) and re-points the
  // channels that used the old ones. Must not run while a block renders. False for a negative
  // size, or when memory ran out (the block size is then what every scratch buffer holds).
  bool ApplyBlockSize(int frames);
  void ClearScratchBuffers();  // [audio-thread]

  // ---- Processing frames [audio-thread] -----------------------------------------------------------
  // Each refuses (false, nothing rendered or written) frames below 0 or above the block size.
  bool RenderToHostBuffers(int frames);
  bool RenderAddingToHostBuffers(int frames);
  bool RenderToDoubleBuffers(int frames);
  bool BypassToHostBuffers(int frames);
  bool PassThroughBlock(int frames);

  // [main-thread] Installs a delay line for the first activeChannels channels (cut to the smaller
  // of the input and output channel counts), sized to the current latency.
  bool InstallDelayCompensation(int activeChannels);

  double SamplesPerBeat() const;  // [any-thread] 0 when the tempo is not positive

  // ---- Members -------------------------------------------------------------------------------------
  EPluginKind mPluginKind = kPluginKindEffect;
  bool mAcceptsMidi = false;
  bool mEmitsMidi = false;
  bool mUsesMpe = false;
  int mLatencySamples = 0;
  double mSampleRateHz = 48000.0;
  int mMaxBlockFrames = 0;  // frames every scratch buffer holds
  int mTailSamples = 0;
  std::atomic<bool> mIsBypassed{false};  // set by the host's thread, read by the render thread
  bool mIsOffline = false;
  WDL_PointerList<IIOLayout> mIOLayouts;  // owned, text order
  WDL_TypedBuf<double*>
      mInputPointers;  // what RenderBlock receives; never resized after construction
  WDL_TypedBuf<double*> mOutputPointers;
  WDL_PointerList<IChannelSlot> mInputChannels;  // owned
  WDL_PointerList<IChannelSlot> mOutputChannels;
  std::unique_ptr<ILatencyDelayLine> mDelayCompensation;  // absent unless installed
  IHostTransport mTransport;

private:
  WDL_PointerList<IChannelSlot>& Channels(int side)
  {
    return side == kInput ? mInputChannels : mOutputChannels;
  }
  const WDL_PointerList<IChannelSlot>& Channels(int side) const
  {
    return side == kInput ? mInputChannels : mOutputChannels;
  }
  bool CutRange(int side, int& first, int& count) const;
  bool FitsBlock(int frames) const { return frames >= 0 && frames <= mMaxBlockFrames; }
  void CopyInputsToOutputs(double** inputs, double** outputs, int frames);
  void WriteOutputsToHost(int frames, bool adding);
};

}  // namespace iplug
