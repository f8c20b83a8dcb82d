/*
 * Gives the tests a plug-in whose traffic they can read back as text. The hooks append one line
 * each to a shared log, in the order of the calls, and apart from the one for parameter values to
 * the editor they do not pass the call on to the base class. Values and Slots take copies of the
 * state, so a test can compare it before and after an operation. Calls made while the base class
 * is still being constructed do not reach these overrides and leave no entry.
 */
#pragma once
// A small plug-in for the tests of the plug-in core: four parameters of the four kinds, a few
// preset slots, and every hook recorded in order.

#include <string>
#include <tuple>
#include <vector>

#include "IPlugAPIBase.h"

namespace testplugin
{

using namespace iplug;

constexpr int32_t kCode = 'Q' << 24 | 'l' << 16 | 'o' << 8 | 't';

// The values are the parameter indices, so they must run from 0 without gaps; kParamCount then
// equals their number and sizes the setup below.
enum
{
  kCutoff = 0,
  kVoices,
  kMono,
  kShape,
  kParamCount
};

inline IPluginSetup MakeSetup(int presets, bool chunked = false, bool hasEditor = true)
{
  IPluginSetup setup;
  setup.mParamCount = kParamCount;
  setup.mPresetCount = presets;
  setup.mDisplayName = "TestSynth";
  // One byte per part: 0x02, 0x0A and 0x03 are 2, 10 and 3, and 2 * 10000 + 10 * 100 + 3 gives the
  // 21003.
  setup.mPackedVersion = 0x00020A03;  // v2.10.3, 21003 in files
  setup.mUniqueCode = kCode;
  setup.mChunkedState = chunked;
  setup.mHasEditor = hasEditor;
  return setup;
}

class TestPlugin : public IPlugAPIBase
{
public:
  // The base class gets the parameter count from the setup first; only then can the body look the
  // parameters up and give them their kinds. The ranges differ on purpose, and the three choices
  // of the last one are the values 0 to 2.
  explicit TestPlugin(int presets = 4, bool chunked = false, bool hasEditor = true)
      : IPlugAPIBase(MakeSetup(presets, chunked, hasEditor), 2)
  {
    GetParam(kCutoff)->SetupDouble("Cutoff", 0.5, 0.0, 1.0, 0.001);
    GetParam(kVoices)->SetupInt("Voices", 4, 0, 10);
    GetParam(kMono)->SetupBool("Mono", false, "", 0, "", "off", "on");
    GetParam(kShape)->SetupEnum("Shape", 0, 3, "", 0, "");
  }

  void SetValues(double cutoff, double voices, double mono, double shape)
  {
    GetParam(kCutoff)->Set(cutoff);
    GetParam(kVoices)->Set(voices);
    GetParam(kMono)->Set(mono);
    GetParam(kShape)->Set(shape);
  }
  std::vector<double> Values() const
  {
    std::vector<double> v;
    for (int i = 0; i < NParams(); ++i)
      v.push_back(GetParam(i)->Value());
    return v;
  }

  // Everything a test may compare before and after a refused operation.
  using Slot = std::tuple<std::string, bool, std::vector<uint8_t>>;
  // Copies the bytes of each slot, so a snapshot keeps its content when the plug-in later rewrites
  // or clears the slot.
  std::vector<Slot> Slots() const
  {
    std::vector<Slot> slots;
    for (int i = 0; i < NPresets(); ++i)
    {
      const IPresetSlot& s = *mPresetSlots.Get(i);
      const uint8_t* b = s.mStateChunk.Get();
      slots.emplace_back(s.mPresetName, s.mStored,
                         std::vector<uint8_t>(b, b + s.mStateChunk.ByteCount()));
    }
    return slots;
  }

  // Grows until the test clears it. Numbers are written with std::to_string, so a double has six
  // decimals: 0.5 appears as "0.500000".
  std::vector<std::string> log;

  // The entry is written before the base class runs, so it stands ahead of whatever that call
  // causes.
  void DeliverParamValueToEditor(int paramIdx, double value, bool normalised) override
  {
    log.push_back("param " + std::to_string(paramIdx) + "=" + std::to_string(value));
    IPlugAPIBase::DeliverParamValueToEditor(paramIdx, value, normalised);
  }
  void DeliverMidiToEditor(const IMidiMsg& msg) override
  {
    log.push_back("midi " + std::to_string(msg.mStatusByte));
  }
  void DeliverSysexToEditor(const IMidiSysex& msg) override
  {
    log.push_back("sysex " + std::to_string(msg.mByteCount));
  }
  void OnPeriodicIdle() override { log.push_back("idle"); }
  void OnParamValueChanged(int paramIdx, int origin, int sampleOffset) override
  {
    log.push_back("changed " + std::to_string(paramIdx) + " origin " + std::to_string(origin) +
                  " offset " + std::to_string(sampleOffset));
  }
  void NotifyHostParamValue(int paramIdx, double normalised) override
  {
    log.push_back("host " + std::to_string(paramIdx) + "=" + std::to_string(normalised));
  }
  void BeginParamGesture(int paramIdx) override
  {
    log.push_back("begin " + std::to_string(paramIdx));
  }
  void EndParamGesture(int paramIdx) override { log.push_back("end " + std::to_string(paramIdx)); }
  // Records the request and returns false; no window is touched.
  bool ResizeHostWindow(int w, int h) override
  {
    log.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    return false;
  }
  void PrepareForHost() override { log.push_back("prepare"); }
  void OnHostDetected() override { log.push_back("detected"); }
  void OnPresetRestored() override { log.push_back("restored"); }
  void OnPresetListChanged() override { log.push_back("list changed"); }
  // Only the size of the data is recorded, never its content, and the result is false for each
  // message.
  bool OnCustomMessage(int msgTag, int ctrlTag, int dataSize, const void*) override
  {
    log.push_back("custom " + std::to_string(msgTag) + " " + std::to_string(ctrlTag) + " " +
                  std::to_string(dataSize));
    return false;
  }

  // Searching backwards from position 0 can only match at the start of an entry. End the prefix
  // with its separator where an index matters: "param 1=" counts that parameter alone. An empty
  // prefix counts the whole log.
  int Count(const std::string& prefix) const
  {
    int n = 0;
    for (const std::string& entry : log)
      n += entry.rfind(prefix, 0) == 0;
    return n;
  }
};

}  // namespace testplugin
