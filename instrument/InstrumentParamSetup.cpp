/*
 * Turns the parameter table's descriptors into set-up calls on the host-facing parameters. The
 * entry point checks the whole span first, then goes through the leading list and after it each
 * group's envelope and LFO range, passing each index to one helper that picks the call by the
 * descriptor's kind. A refusal is remembered but does not stop the pass.
 */
#include "InstrumentParamSetup.h"

#include "IPlugParameter.h"
#include "ParamTable.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr double kContinuousStep = 0.0001;

// The parameters set up before the groups' envelope and LFO settings, in order.
constexpr EParamIndex kLeadingSetupOrder[] = {kParamAmpMasterVolume,
                                              kParamFilterResonance,
                                              kParamAmpDrive,
                                              kParamVibratoAmount,
                                              kParamVibratoSpeed,
                                              kParamVibratoWheel,
                                              kParamVelocityPeak,
                                              kParamVelocityAmp,
                                              kParamReverbAmount,
                                              kParamReverbDecay,
                                              kParamReverbDamping,
                                              kParamReverbPreDelay,
                                              kParamReverbDecayDiffusion,
                                              kParamSaturationFlip,
                                              kParamShapingFlip,
                                              kParamFmMultiplier,
                                              kParamFmDivider,
                                              kParamPitchFine,
                                              kParamPitchSemi,
                                              kParamPitchBend,
                                              kParamNumVoices,
                                              kParamEnvelopeLength};

// AMP's peak and idle level and its LFO (whose slot drives the vibrato) are not offered to the
// host: AMP's peak is fixed and it has no LFO.
constexpr EParamIndex kAmpParamsWithoutSetup[] = {kParamAmpPeakLevel, kParamAmpIdleLevel,
                                                  kParamAmpLfoAmount, kParamAmpLfoRate};

// The index must have a descriptor, as the result of the lookup is used without a test. Returns
// what the parameter's own set-up call returns.
bool SetupFromDescriptor(iplug::IParam& param, int paramIdx)
{
  const ParamDescriptor& d = *FindParamDescriptor(paramIdx);
  // The set-up copies the name out of the shared name buffer.
  const char* name = GetParamHostName(paramIdx);
  const char* group = GetParamGroupLongName(paramIdx);
  switch (d.mKind)
  {
    case kParamContinuous:
      return param.SetupDouble(name, d.mDefault, 0.0, 1.0, kContinuousStep, "", 0, group,
                               iplug::IParam::ShapeLinear(), iplug::IParam::kUnitCustom, nullptr);
    case kParamTwoState:
      // Any default other than zero starts the switch on; the texts for values 0 and 1 are its two
      // state names.
      return param.SetupBool(name, d.mDefault != 0.0, "", 0, group, GetParamValueText(paramIdx, 0),
                             GetParamValueText(paramIdx, 1));
    case kParamEnumerated:
    {
      // Sized first and then filled by value, so texts[v] is the text of value v and the count
      // passed below matches the list.
      std::vector<const char*> texts(GetParamValueTextCount(paramIdx));
      for (int v = 0; v < int(texts.size()); ++v)
        texts[v] = GetParamValueText(paramIdx, v);
      return param.SetupEnum(name, int(d.mDefault), int(texts.size()), "", 0, group, texts);
    }
  }
  // A kind with no case above counts as a refused set-up.
  return false;
}

}  // namespace

bool SetupInstrumentParams(std::span<iplug::IParam* const> params)
{
  // Tested before any parameter is touched, so a bad span changes nothing, and the indexing and
  // dereferencing below need no checks of their own.
  if (params.size() != kNumInstrumentParams || std::ranges::count(params, nullptr) > 0)
    return false;

  bool allSetUp = true;
  // The call stands left of && so that it runs even after a failure: if the third parameter
  // refuses, the fourth is still set up and the result stays false.
  for (int i : kLeadingSetupOrder)
    allSetUp = SetupFromDescriptor(*params[i], i) && allSetUp;
  for (int g = 0; g < kNumParamGroups; ++g)
  {
    // A group's envelope and LFO parameters must have consecutive indices, starting at its first
    // one.
    const int first = GetGroupFirstParam(g);
    for (int i = first; i < first + kNumGroupEnvelopeParams; ++i)
    {
      // The list holds parameter indices, not offsets within a group, so the same settings of the
      // other groups are still set up.
      if (std::ranges::find(kAmpParamsWithoutSetup, i) == std::end(kAmpParamsWithoutSetup))
        allSetUp = SetupFromDescriptor(*params[i], i) && allSetUp;
    }
  }
  return allSetUp;
}
