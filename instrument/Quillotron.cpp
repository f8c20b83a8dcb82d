// The instrument's plug-in class.

#include "Quillotron.h"

#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "InstrumentParamSetup.h"
#include "QuillotronEditor.h"
#include "ParamTable.h"
#include "SynthEngine.h"

namespace
{
using namespace iplug;

constexpr int kScopeChannels = 2;

IPluginSetup MakeSetup()
{
  IPluginSetup setup;
  setup.mParamCount = kNumInstrumentParams;
  setup.mPresetCount = 32;
  setup.mChannelIOText = "0-2";
  setup.mDisplayName = "Quillotron";
  setup.mProductTitle = "Quillotron";
  setup.mMakerName = "Fernwicket";
  setup.mPackedVersion = 0x00010000;
  setup.mUniqueCode = FourCC("Qlot");
  setup.mMakerCode = FourCC("Fwkt");
  setup.mLatencySamples = 0;
  setup.mAcceptsMidi = true;
  setup.mEmitsMidi = true;
  setup.mUsesMpe = false;
  setup.mChunkedState = false;
  setup.mPluginKind = kPluginKindInstrument;
  setup.mHasEditor = true;
  setup.mViewWidth = 928;
  setup.mViewHeight = 683;
  setup.mViewMinWidth = 464;
  setup.mViewMaxWidth = 1856;
  setup.mViewMinHeight = 341;
  setup.mViewMaxHeight = 1366;
  setup.mHostMayResize = false;
  setup.mBundleIdent = "com.fernwicket.audiounit.Quillotron";
  return setup;
}
}  // namespace

Quillotron::Quillotron(const InstanceInfo& info) : IPlugAU(info, MakeSetup())
{
  std::memset(&mScopeFrame, 0, sizeof(mScopeFrame));
  mScopeFrame.mControlTag = -1;
  mScopeFrame.mChannelCount = kScopeChannels;
  mScopeFrame.mFirstChannel = 0;

  mEngine = SynthEngine::Create();
  // Without its tables the engine cannot render: fail the construction as a failed `new` would,
  // which the entry points turn into an error for the host.
  if (!mEngine)
    throw std::bad_alloc();

  std::array<IParam*, kNumInstrumentParams> params;
  for (int i = 0; i < kNumInstrumentParams; i++)
    params[i] = GetParam(i);
  SetupInstrumentParams(params);

  mHeadingStyle = iplug::igraphics::kTextDefault;
  mLabelStyle = iplug::igraphics::kTextDefault;
  mGraphicsFactory = [this] { return MakeEditorGraphics(*this); };
  mLayoutBuilder = [this](iplug::igraphics::IGraphics* g) { LayoutEditor(g); };
}

void Quillotron::CloseEditorView()
{
  mTitleText = mVersionText = mCreditText = mValueCaption = nullptr;
  IPlugAU::CloseEditorView();
}

Quillotron::~Quillotron()
{
  // The idle tick drains the queues below: stop it before they go.
  StopIdleTimer();
}

// ---- processing ---------------------------------------------------------------------------------------

void Quillotron::RenderBlock(double** inputs, double** outputs, int frames)
{
  (void)inputs;
  if (SynthEngine::Render(mEngine.get(), outputs[0], outputs[1], frames))
    SendMeterPackets();

  // The preview is drawn after every block, whether or not the engine rendered.
  SynthEngine::RenderWavePreview(mEngine.get(), mPreviewLeft, mPreviewRight, kPreviewPoints);
  FeedScope();
}

void Quillotron::SendMeterPackets()
{
  for (int g = 0; g < kNumParamGroups; g++)
    mMeterQueues[g].TryPush(MakeMeterPacket(mEngine.get(), g));  // a full queue drops the packet
}

void Quillotron::FeedScope()
{
  // A full frame goes out only when the next point arrives: a block supplies exactly one frame,
  // so each block sends the frame that the block before it filled. The sums and the fill count
  // live in locals while the points go in: the compiler cannot tell the frame's floats apart
  // from the member sums and would otherwise store and reload them at every point.
  float sumLeft = mScopeSumLeft;
  float sumRight = mScopeSumRight;
  int fill = mScopeFill;
  for (int j = 0; j < kPreviewPoints; j++)
  {
    if (fill == kPreviewPoints)
    {
      mScopeSumLeft = sumLeft;
      mScopeSumRight = sumRight;
      SendScopeFrameIfAudible();
      sumLeft = mScopeSumLeft;
      sumRight = mScopeSumRight;
      fill = mScopeFill;
    }
    const float left = static_cast<float>(mPreviewLeft[j]);
    const float right = static_cast<float>(mPreviewRight[j]);
    mScopeFrame.mSamples[0][fill] = left;
    mScopeFrame.mSamples[1][fill] = right;
    sumLeft += std::fabs(left);
    sumRight += std::fabs(right);
    fill++;
  }
  mScopeSumLeft = sumLeft;
  mScopeSumRight = sumRight;
  mScopeFill = fill;
}

void Quillotron::SendScopeFrameIfAudible()
{
  // Frames go out while the preview is audible, plus the one after it falls silent, which
  // clears the scope.
  const float sum = mScopeSumLeft + mScopeSumRight;
  mScopeSumLeft = 0.0f;
  mScopeSumRight = 0.0f;
  if (sum > kScopeSilence || mScopePrevSum > kScopeSilence)
  {
    mScopeFrame.mControlTag = kScopeControlTag;
    mScopeFrame.mChannelCount = kScopeChannels;
    mScopeFrame.mFirstChannel = 0;
    mScopeQueue.TryPush(mScopeFrame);
  }
  mScopePrevSum = sum;
  mScopeFill = 0;
}

void Quillotron::ReceiveMidiMsg(const IMidiMsg& msg)
{
  SynthEngine::QueueMidi(mEngine.get(), msg.mFrameOffset, msg.mStatusByte, msg.mFirstData,
                         msg.mSecondData);
  EmitMidiMsg(msg);
}

void Quillotron::OnAudioReset() { SynthEngine::ApplySampleRate(mEngine.get(), mSampleRateHz); }

// ---- parameters and editor messages ---------------------------------------------------------------------

void Quillotron::OnParamValueChanged(int paramIdx, int origin, int sampleOffset)
{
  (void)origin;
  (void)sampleOffset;
  SynthEngine::SetParam(mEngine.get(), paramIdx, GetParam(paramIdx)->Value());
}

bool Quillotron::OnCustomMessage(int msgTag, int ctrlTag, int dataSize, const void* data)
{
  (void)msgTag;
  (void)ctrlTag;
  (void)dataSize;
  (void)data;
  return false;
}

void Quillotron::OnPeriodicIdle()
{
  IMeterPacket meter;
  for (auto& queue : mMeterQueues)
    while (queue.TryPop(meter))
      SendMessageToControl(meter.mControlTag, 0, sizeof(meter), &meter);
  // A frame is 4 kB: pop it straight into a member rather than onto the stack each time.
  while (mScopeQueue.TryPop(mScopeOut))
    SendMessageToControl(mScopeOut.mControlTag, 0, sizeof(mScopeOut), &mScopeOut);
}
