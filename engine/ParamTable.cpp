/*
 * Builds the parameter table at compile time and answers lookups on it by parameter index. Group
 * ranges map an index to its modulation group, and individual and shared records are then merged
 * into one array of pointers, so finding a record takes a range check and one array read. Names,
 * defaults and value texts are derived from that record. Static assertions tie the ranges, records
 * and text lists together, so an edit that breaks one of the checked relations stops the build.
 * Only the two name builders write memory, each into its own per-thread buffer.
 */
#include "ParamTable.h"

#include <array>
#include <cstdio>

namespace
{

// ---- Group layout --------------------------------------------------------------------------

struct GroupLayout
{
  int mFirstParam;
  // Inclusive, so a group's extras after the eleven shared positions still belong to it.
  int mLastParam;
  // The long name goes into display names and the short one into host names.
  const char* mLongName;
  const char* mShortName;
};

// By group number; the index ranges run AMP, SHAPING, SATURATION, SYMMETRY, FM, FILTER.
constexpr GroupLayout kGroups[kNumParamGroups] = {
    {kParamAmpAttackTime, kParamAmpDrive, "AMP", "AMP"},
    {kParamSaturationAttackTime, kParamSaturationFlip, "SATURATION", "SAT"},
    {kParamSymmetryAttackTime, kParamSymmetryWaveform, "SYMMETRY", "SYM"},
    {kParamShapingAttackTime, kParamShapingFlip, "SHAPING", "SHA"},
    {kParamFmAttackTime, kParamFmDivider, "FM", "FM"},
    {kParamFilterAttackTime, kParamFilterResonance, "FILTER", "FIL"},
};

// Every group's settings follow its first index in position order, so a group's name plus a
// position is the same index as the member's own name.
constexpr bool MembersSitAtTheirPositions()
{
  // Listed by group number like kGroups, so SHAPING comes fourth here although its indices follow
  // AMP's.
  constexpr int kLfoRates[kNumParamGroups] = {kParamAmpLfoRate,      kParamSaturationLfoRate,
                                              kParamSymmetryLfoRate, kParamShapingLfoRate,
                                              kParamFmLfoRate,       kParamFilterLfoRate};
  for (int g = 0; g < kNumParamGroups; ++g)
  {
    // Checking the last shared position is enough to catch a missing or extra name before it: AMP
    // starts at 15, and 15 + 10 must be kParamAmpLfoRate, 25. Two names swapped within a group
    // would not show here.
    if (kGroups[g].mFirstParam + kPosLfoRate != kLfoRates[g])
      return false;
  }
  return true;
}
static_assert(MembersSitAtTheirPositions());

// The reverb is not a modulation group and has no group number, so its inclusive range and names
// are kept apart from kGroups.
constexpr int kFirstReverbParam = kParamReverbAmount;
constexpr int kLastReverbParam = kParamReverbDecayDiffusion;
constexpr const char* kReverbLongName = "REVERB";
constexpr const char* kReverbShortName = "REV";

// The ranges do not overlap, so the first match is the only one. Index 45 lies in SATURATION's
// 40..51 and gives group 1, while index 13 lies in no range and gives kGroupNone, as do negative
// and too large indices.
constexpr int GroupOf(int paramIdx)
{
  for (int g = 0; g < kNumParamGroups; ++g)
  {
    if (paramIdx >= kGroups[g].mFirstParam && paramIdx <= kGroups[g].mLastParam)
      return g;
  }
  return kGroupNone;
}

constexpr bool IsReverbParam(int paramIdx)
{
  return paramIdx >= kFirstReverbParam && paramIdx <= kLastReverbParam;
}

// ---- Descriptors ---------------------------------------------------------------------------

// Records of single parameters, by index. They take precedence over the shared group records,
// which is how AMP and FILTER get their own defaults and the extras at positions 11 and 12 exist.
constexpr ParamDescriptor kParamDescriptors[] = {
    {kParamPitchSemi, kParamEnumerated, "Pitch semi", "", 24},
    {kParamPitchFine, kParamContinuous, "Pitch fine", "", 0.5},
    {kParamPitchBend, kParamEnumerated, "Pitch bend", "", 14},
    {kParamVibratoAmount, kParamContinuous, "Vibrato amount", "", 0.0},
    {kParamVibratoSpeed, kParamContinuous, "Vibrato speed", "", 0.5},
    {kParamVibratoWheel, kParamContinuous, "Vibrato wheel", "", 0.5},
    {kParamVelocityPeak, kParamContinuous, "Velocity peak",
     "How much velocity affects envelope peak", 0.0},
    {kParamVelocityAmp, kParamContinuous, "Velocity amp", "How much velocity affects amplitude",
     0.0},
    {kParamReverbAmount, kParamContinuous, "Amount", "", 0.0},
    {kParamReverbDecay, kParamContinuous, "Decay", "", 0.7},
    {kParamReverbDamping, kParamContinuous, "Damping", "", 1.0},
    {kParamReverbPreDelay, kParamContinuous, "Pre-delay", "", 0.5},
    {kParamReverbDecayDiffusion, kParamContinuous, "Decay diffusion", "", 0.5},
    {kParamEnvelopeLength, kParamEnumerated, "Envelope length",
     "Master multiplier for envelope length", 0},
    {kParamNumVoices, kParamEnumerated, "Num Voices", "Maximum polyphony", 3},
    // AMP: its peak is fixed and its idle level is 0, so these two are set up for nothing and
    // keep the value 0 the host reports for them.
    {kParamAmpPeakLevel, kParamContinuous, "Peak level", "", 0.0},
    {kParamAmpSustainLevel, kParamContinuous, "Sustain level", "", 1.0},
    {kParamAmpReleaseTime, kParamContinuous, "Release time", "", 0.25},
    {kParamAmpReleaseCurve, kParamContinuous, "Release curve", "", 0.25},
    {kParamAmpIdleLevel, kParamContinuous, "Idle level", "", 0.0},
    {kParamAmpMasterVolume, kParamContinuous, "Master volume", "", 0.5},
    {kParamAmpDrive, kParamContinuous, "Drive", "Distorts the filtered signal before amp envelope",
     0.0},
    {kParamShapingFlip, kParamTwoState, "Flip", "Reverse modifier on downward slope", 0},
    {kParamSaturationFlip, kParamTwoState, "Flip", "Reverse modifier on downward slope", 0},
    {kParamSymmetryWaveform, kParamTwoState, "Waveform", "Change basic wave tri / sin", 0},
    {kParamFmMultiplier, kParamEnumerated, "Multiplier",
     "Modulator oscillator frequency multiplier", 0},
    {kParamFmDivider, kParamEnumerated, "Divider", "Modulator oscillator frequency divider", 0},
    {kParamFilterPeakLevel, kParamContinuous, "Peak level", "", 1.0},
    {kParamFilterSustainLevel, kParamContinuous, "Sustain level", "", 1.0},
    {kParamFilterIdleLevel, kParamContinuous, "Idle level", "", 0.0},
    {kParamFilterResonance, kParamContinuous, "Resonance", "", 0.0},
};

// Records shared by all six groups, by position within the group.
constexpr ParamDescriptor kGroupDescriptors[kNumGroupEnvelopeParams] = {
    {kPosAttackTime, kParamContinuous, "Attack time", "Time to reach peak level after key on", 0.0},
    {kPosAttackCurve, kParamContinuous, "Attack curve", "Shape of attack", 0.5},
    {kPosPeakLevel, kParamContinuous, "Peak level", "Level after attack phase", 0.5},
    {kPosDecayTime, kParamContinuous, "Decay time", "Time to reach sustain level after peak", 0.5},
    {kPosDecayCurve, kParamContinuous, "Decay curve", "Shape of decay", 0.35},
    {kPosSustainLevel, kParamContinuous, "Sustain level", "Level after decay phase until key off",
     0.5},
    {kPosReleaseTime, kParamContinuous, "Release time", "Time to reach idle level after key off",
     0.5},
    {kPosReleaseCurve, kParamContinuous, "Release curve", "Shape of release", 0.5},
    {kPosIdleLevel, kParamContinuous, "Idle level", "Level after release phase", 0.5},
    {kPosLfoAmount, kParamContinuous, "LFO amount", "Counter-clockwise = mono, clockwise = stereo",
     0.5},
    {kPosLfoRate, kParamContinuous, "LFO rate", "Speed of low frequency oscillator", 0.5},
};

// Every index resolved once, at compile time: its own record, else its group's shared record.
constexpr std::array<const ParamDescriptor*, kNumInstrumentParams> ResolveDescriptors()
{
  // The braces set every pointer to null, which is how EveryParamHasADescriptor recognises an
  // index that no record covers.
  std::array<const ParamDescriptor*, kNumInstrumentParams> resolved{};
  for (int i = 0; i < kNumInstrumentParams; ++i)
  {
    const int g = GroupOf(i);
    // Extras get no shared record: kParamAmpMasterVolume is 26 - 15 = position 11, which is
    // outside the eleven shared ones, so it depends on a record of its own.
    if (g != kGroupNone && i - kGroups[g].mFirstParam < kNumGroupEnvelopeParams)
      resolved[i] = &kGroupDescriptors[i - kGroups[g].mFirstParam];
  }
  // This pass must come second so that individual records replace shared ones.
  // kParamAmpSustainLevel first receives the shared record with default 0.5, then its own with
  // 1.0.
  for (const ParamDescriptor& d : kParamDescriptors)
    resolved[d.mParamIndex] = &d;
  return resolved;
}

// The pointers refer to the two constant record arrays, so a descriptor handed to a caller stays
// valid for the whole run.
constexpr std::array<const ParamDescriptor*, kNumInstrumentParams> kResolvedDescriptors =
    ResolveDescriptors();

constexpr bool EveryParamHasADescriptor()
{
  for (const ParamDescriptor* d : kResolvedDescriptors)
  {
    if (!d)
      return false;
  }
  return true;
}
// The table's records, counted: a row dropped or doubled shows here; a new parameter's row makes
// one more.
static_assert(std::size(kParamDescriptors) + std::size(kGroupDescriptors) == 42);
// With this check, FindParamDescriptor returns null only for an index outside the table.
static_assert(EveryParamHasADescriptor());

// ---- Value texts ---------------------------------------------------------------------------

using ShortText = std::array<char, 4>;

// "-24" .. "+00" .. "+24": a sign and two digits.
template <int kRange>
constexpr std::array<ShortText, 2 * kRange + 1> MakeSignedTexts()
{
  // Zero sits at index kRange, giving as many steps below it as above. The two digits limit kRange
  // to 99.
  std::array<ShortText, 2 * kRange + 1> texts{};
  for (int i = 0; i < 2 * kRange + 1; ++i)
  {
    const int v = i - kRange;
    const int magnitude = v < 0 ? -v : v;
    // With kRange 24, index 17 is the value -7 and becomes "-07"; index 24 is 0 and becomes "+00",
    // because zero takes the plus sign.
    texts[i] = {v < 0 ? '-' : '+', char('0' + magnitude / 10), char('0' + magnitude % 10), '\0'};
  }
  return texts;
}

// "01" .. "16".
constexpr std::array<ShortText, 16> MakeRatioTexts()
{
  std::array<ShortText, 16> texts{};
  // The text is one more than the index: index 0 reads "01" and index 9 reads "10". The default
  // index 0 of the FM multiplier and divider therefore shows as "01".
  for (int i = 0; i < 16; ++i)
    texts[i] = {char('0' + (i + 1) / 10), char('0' + (i + 1) % 10), '\0', '\0'};
  return texts;
}

// These arrays are named constants because kValueTextLists stores pointers into them.
constexpr auto kPitchSemiTexts = MakeSignedTexts<24>();
constexpr auto kPitchBendTexts = MakeSignedTexts<12>();
constexpr auto kRatioTexts = MakeRatioTexts();
// "16x" and its terminator fill a ShortText exactly; a longer literal does not compile.
constexpr ShortText kEnvelopeLengthTexts[] = {{"1x"}, {"2x"}, {"4x"}, {"8x"}, {"16x"}};
constexpr ShortText kNumVoicesTexts[] = {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}, {"8"}};
constexpr ShortText kTwoStateTexts[] = {{"off"}, {"on"}};

// Ties an enumerated parameter to its texts; a value of the parameter is the index into them.
struct ValueTextList
{
  int mParamIndex;
  int mCount;
  const ShortText* mTexts;
};

constexpr ValueTextList kValueTextLists[] = {
    {kParamPitchSemi, int(kPitchSemiTexts.size()), kPitchSemiTexts.data()},
    {kParamPitchBend, int(kPitchBendTexts.size()), kPitchBendTexts.data()},
    {kParamEnvelopeLength, int(std::size(kEnvelopeLengthTexts)), kEnvelopeLengthTexts},
    {kParamNumVoices, int(std::size(kNumVoicesTexts)), kNumVoicesTexts},
    {kParamFmMultiplier, int(kRatioTexts.size()), kRatioTexts.data()},
    {kParamFmDivider, int(kRatioTexts.size()), kRatioTexts.data()},
};

constexpr bool EveryEnumeratedParamHasItsTexts()
{
  for (const ParamDescriptor& d : kParamDescriptors)
  {
    if (d.mKind != kParamEnumerated)
      continue;
    bool found = false;
    // The default must also be a valid index into the list: pitch semi's 24 passes because there
    // are 49 texts, 0..48.
    for (const ValueTextList& list : kValueTextLists)
      found = found || (list.mParamIndex == d.mParamIndex && d.mDefault < list.mCount);
    if (!found)
      return false;
  }
  return true;
}
static_assert(EveryEnumeratedParamHasItsTexts());

// One list serves every two-state parameter. It is chosen by kind, so its index of -1 matches no
// parameter.
constexpr ValueTextList kTwoStateTextList = {-1, int(std::size(kTwoStateTexts)), kTwoStateTexts};

// Returns null both for an index outside the table and for a continuous parameter, which has no
// list.
const ValueTextList* FindValueTexts(int paramIdx)
{
  const ParamDescriptor* d = FindParamDescriptor(paramIdx);
  if (!d)
    return nullptr;
  if (d->mKind == kParamTwoState)
    return &kTwoStateTextList;
  for (const ValueTextList& list : kValueTextLists)
  {
    if (list.mParamIndex == paramIdx)
      return &list;
  }
  return nullptr;
}

// The name builders' buffers: one per function and thread, so a caller on another thread
// cannot overwrite a text still in use.
constexpr int kNameBufferSize = 64;

// The buffer is passed as an array reference so that sizeof gives its 64 bytes rather than the
// size of a pointer. The format must take exactly two strings, prefix first.
const char* JoinName(char (&buffer)[kNameBufferSize], const char* format, const char* prefix,
                     const char* name)
{
  // Without a prefix the table's own name is returned and the buffer is left untouched, so no
  // stray separator appears.
  if (!*prefix)
    return name;
  // Every name fits (the longest joined name has 19 characters); a longer one would be cut.
  const int written = std::snprintf(buffer, sizeof(buffer), format, prefix, name);
  // A negative result means formatting failed, and the bare name is returned instead of the
  // buffer.
  return written < 0 ? name : buffer;
}

}  // namespace

// ---- Lookups -------------------------------------------------------------------------------

int GetParamGroup(int paramIdx) { return GroupOf(paramIdx); }

int GetGroupFirstParam(int group)
{
  // The check also covers kGroupNone, so the result of GetParamGroup can be passed in directly.
  return group >= 0 && group < kNumParamGroups ? kGroups[group].mFirstParam : -1;
}

const char* GetGroupLongName(int group)
{
  return group >= 0 && group < kNumParamGroups ? kGroups[group].mLongName : "";
}

const char* GetParamGroupLongName(int paramIdx)
{
  // The reverb is tested first because GroupOf reports kGroupNone for it. For a global parameter
  // the -1 passes on to GetGroupLongName, which turns it into "".
  return IsReverbParam(paramIdx) ? kReverbLongName : GetGroupLongName(GroupOf(paramIdx));
}

const char* GetParamGroupShortName(int paramIdx)
{
  if (IsReverbParam(paramIdx))
    return kReverbShortName;
  const int g = GroupOf(paramIdx);
  // kGroupNone must be caught before indexing, since it is -1.
  return g == kGroupNone ? "" : kGroups[g].mShortName;
}

const ParamDescriptor* FindParamDescriptor(int paramIdx)
{
  // Both bounds are needed, as the index is used unchecked on the next line. The other descriptor
  // lookups rely on this check.
  if (paramIdx < 0 || paramIdx >= kNumInstrumentParams)
    return nullptr;
  return kResolvedDescriptors[paramIdx];
}

const char* GetParamHelpText(int paramIdx)
{
  const ParamDescriptor* d = FindParamDescriptor(paramIdx);
  return d ? d->mHelpText : nullptr;
}

const char* GetParamDisplayName(int paramIdx)
{
  // The display and host names have separate buffers, so one of each can be held at once, but a
  // second display name on the same thread overwrites the first.
  thread_local char buffer[kNameBufferSize];
  const ParamDescriptor* d = FindParamDescriptor(paramIdx);
  return d ? JoinName(buffer, "%s: %s", GetParamGroupLongName(paramIdx), d->mName) : nullptr;
}

const char* GetParamHostName(int paramIdx)
{
  thread_local char buffer[kNameBufferSize];
  const ParamDescriptor* d = FindParamDescriptor(paramIdx);
  // Index 42 is position 2 of SATURATION and gives "SAT Peak level"; the display name of the same
  // parameter is "SATURATION: Peak level".
  return d ? JoinName(buffer, "%s %s", GetParamGroupShortName(paramIdx), d->mName) : nullptr;
}

double GetParamDefault(int paramIdx)
{
  // For an enumerated parameter this is an index, not the number shown: pitch bend's 14 stands for
  // "+02", since its zero is at index 12.
  const ParamDescriptor* d = FindParamDescriptor(paramIdx);
  return d ? d->mDefault : 0.0;
}

bool IsParamDoubleType(int paramIdx)
{
  const ParamDescriptor* d = FindParamDescriptor(paramIdx);
  return d && d->mKind == kParamContinuous;
}

// ---- Value texts ---------------------------------------------------------------------------

int GetParamValueTextCount(int paramIdx)
{
  const ValueTextList* list = FindValueTexts(paramIdx);
  return list ? list->mCount : 0;
}

const char* GetParamValueText(int paramIdx, int value)
{
  const ValueTextList* list = FindValueTexts(paramIdx);
  // The list is tested before its count is read. Valid values end at mCount - 1, so voices accept
  // 0..7 and the default 3 reads "4".
  if (!list || value < 0 || value >= list->mCount)
    return nullptr;
  // Unlike the built names, this text is constant data and later calls do not change it.
  return list->mTexts[value].data();
}
