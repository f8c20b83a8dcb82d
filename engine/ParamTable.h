#pragma once
// The instrument's parameters: their descriptors (name, kind, default, help text), the group
// layout and the value texts of the enumerated ones. The table is read-only data, so
// every lookup may be called from any thread, the render thread included, except the two name
// builders, which format into a per-thread buffer.

#include <cstdint>

#include "ParamIndex.h"

// Modulation groups by group number. The numbering is not the order of the parameter indices.
enum EParamGroup : int32_t
{
  kGroupNone = -1,
  kGroupAmp = 0,
  kGroupSaturation = 1,
  kGroupSymmetry = 2,
  kGroupShaping = 3,
  kGroupFm = 4,
  kGroupFilter = 5,
  kNumParamGroups = 6
};

// Positions within a group, counted from GetGroupFirstParam: eleven envelope and LFO settings;
// positions 11 and 12 hold the group's extra parameters.
enum EGroupParamPosition : int32_t
{
  kPosAttackTime = 0,
  kPosAttackCurve,
  kPosPeakLevel,
  kPosDecayTime,
  kPosDecayCurve,
  kPosSustainLevel,
  kPosReleaseTime,
  kPosReleaseCurve,
  kPosIdleLevel,
  kPosLfoAmount,
  kPosLfoRate,
  kNumGroupEnvelopeParams
};

enum EParamDescriptorKind : int32_t
{
  kParamContinuous = 0,  // a double over 0..1
  kParamEnumerated = 1,  // a whole number with one value text per value
  kParamTwoState = 2     // off or on
};

// One record of the parameter table.
struct ParamDescriptor
{
  int32_t mParamIndex;   // parameter index, or position 0..10 for a record shared by all groups
  int32_t mKind;         // EParamDescriptorKind
  char mName[64];        // name without the group prefix
  char mHelpText[1024];  // tooltip text, may be empty
  double mDefault;       // default value (the default index for an enumerated parameter)
};
static_assert(sizeof(ParamDescriptor) == 1104);

// Group number of a parameter; kGroupNone for the global parameters, the reverb and any index
// that is not a parameter's. [any-thread]
int GetParamGroup(int paramIdx);

// First parameter index of a group number; -1 for anything but 0..5. [any-thread]
int GetGroupFirstParam(int group);

// "AMP", "SATURATION", ... for group numbers 0..5; "" otherwise. [any-thread]
const char* GetGroupLongName(int group);

// Long group name of a parameter: its group's name, "REVERB" for 8..12, "" otherwise. [any-thread]
const char* GetParamGroupLongName(int paramIdx);

// Short group name of a parameter: "AMP", "SHA", "SAT", "SYM", "FM", "FIL", "REV" for the
// reverb, "" otherwise. [any-thread]
const char* GetParamGroupShortName(int paramIdx);

// The record describing a parameter: its own record when it has one, else the record its group
// shares for its position; null when there is none (an index that is not a parameter's).
// [any-thread]
const ParamDescriptor* FindParamDescriptor(int paramIdx);

// Help text (possibly ""); null without a descriptor. [any-thread]
const char* GetParamHelpText(int paramIdx);

// "<long group>: <name>", or the bare name outside groups; null without a descriptor.
// The text lives in a buffer of the calling thread, valid until its next call. [any-thread]
const char* GetParamDisplayName(int paramIdx);

// "<short group> <name>", the name the host sees, or the bare name outside groups; null without
// a descriptor. The text lives in a buffer of the calling thread, valid until its next call.
// [any-thread]
const char* GetParamHostName(int paramIdx);

// The descriptor's default; 0 without a descriptor. [any-thread]
double GetParamDefault(int paramIdx);

// True when the parameter is continuous; false for the others and without a descriptor.
// [any-thread]
bool IsParamDoubleType(int paramIdx);

// Number of value texts of an enumerated or two-state parameter (its number of values: one text
// per value, "off" and "on" for a two-state one); 0 for the others. [any-thread]
int GetParamValueTextCount(int paramIdx);

// Value text of value 0..count-1 of an enumerated or two-state parameter; null outside.
// [any-thread]
const char* GetParamValueText(int paramIdx, int value);
