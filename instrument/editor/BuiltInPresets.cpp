/*
 * Builds full parameter sets from sparse tables and stores them as presets in the plug-in. Each
 * table lists index and value pairs, and kPresets pairs each table with a name and fixes the
 * order. AddBuiltInPresets reads the parameter defaults once, lays one table at a time over a copy
 * of them, and hands the result to the plug-in until it refuses one. What is still free is then
 * filled with "EMPTY", so that step has to come last. The tables are constants, and the working
 * vectors are local to the call.
 */
#include "BuiltInPresets.h"

#include <vector>

#include "IPluginBase.h"
#include "IPlugParameter.h"
#include "ParamIndex.h"

namespace iplug::igraphics
{
namespace
{
// Enumerated values are item indices: voices 7 is "8", semitones 36 is "+12".
constexpr BuiltInValue kINIT[] = {{kParamNumVoices, 7}};
// No pitch entry here, so kParamPitchSemi stays at its default. The same goes for the filter peak:
// the table sets the filter's decay, sustain and resonance, and a change to the default peak level
// would change how this preset sounds.
constexpr BuiltInValue kBasicKeys[] = {{kParamVibratoAmount, 0.24},
                                       {kParamVibratoSpeed, 0.676},
                                       {kParamReverbAmount, 0.202667},
                                       {kParamNumVoices, 7},
                                       {kParamAmpSustainLevel, 0.609375},
                                       {kParamAmpDrive, 0.278955},
                                       {kParamShapingPeakLevel, 0.1875},
                                       {kParamShapingSustainLevel, 0.388021},
                                       {kParamShapingLfoAmount, 0.632404},
                                       {kParamSaturationPeakLevel, 0.928386},
                                       {kParamSaturationSustainLevel, 0.549479},
                                       {kParamSymmetryPeakLevel, 0.322917},
                                       {kParamSymmetrySustainLevel, 0.411458},
                                       {kParamSymmetryLfoAmount, 0.579924},
                                       {kParamSymmetryLfoRate, 0.316},
                                       {kParamFmAttackTime, 0.181333},
                                       {kParamFmPeakLevel, 0.714844},
                                       {kParamFmSustainLevel, 0.585938},
                                       {kParamFilterDecayTime, 0.665333},
                                       {kParamFilterDecayCurve, 0.29},
                                       {kParamFilterSustainLevel, 0.367187},
                                       {kParamFilterResonance, 0.688}};
// Semitone index 36 is the "+12" item. kParamAmpSustainLevel is written out as 0 because a missing
// entry means the parameter's default, not zero. There are no vibrato, shaping, symmetry or filter
// entries, so those groups come wholly from the defaults.
constexpr BuiltInValue kBlip[] = {{kParamPitchSemi, 36},
                                  {kParamVelocityPeak, 0.115983},
                                  {kParamReverbAmount, 0.288},
                                  {kParamReverbDecayDiffusion, 0.244},
                                  {kParamNumVoices, 7},
                                  {kParamAmpDecayTime, 0.26},
                                  {kParamAmpDecayCurve, 0.106},
                                  {kParamAmpSustainLevel, 0},
                                  {kParamAmpDrive, 0.64},
                                  {kParamSaturationPeakLevel, 0.908854},
                                  {kParamSaturationDecayTime, 0.244},
                                  {kParamSaturationDecayCurve, 0.198},
                                  {kParamSaturationSustainLevel, 0.546875},
                                  {kParamFmPeakLevel, 0.713075},
                                  {kParamFmDecayTime, 0.196},
                                  {kParamFmSustainLevel, 0.575521},
                                  {kParamFmMultiplier, 1}};
// Both zeros at the top are item indices, the first item of each list, and they must stay:
// dropping them would bring back the default pitch and voice count. This is the one table whose
// voice index is not 7. It has no FM, vibrato or reverb entries, so those groups follow the
// defaults.
constexpr BuiltInValue kResoBass[] = {{kParamPitchSemi, 0},
                                      {kParamNumVoices, 0},
                                      {kParamAmpDecayTime, 0.228},
                                      {kParamAmpSustainLevel, 0.690104},
                                      {kParamAmpReleaseTime, 0.084667},
                                      {kParamAmpDrive, 0.373333},
                                      {kParamShapingPeakLevel, 0.341146},
                                      {kParamShapingDecayTime, 0.228},
                                      {kParamShapingSustainLevel, 0.419271},
                                      {kParamShapingLfoAmount, 0.59907},
                                      {kParamShapingLfoRate, 0.44},
                                      {kParamSaturationPeakLevel, 1},
                                      {kParamSaturationSustainLevel, 1},
                                      {kParamSymmetryPeakLevel, 0.395833},
                                      {kParamSymmetrySustainLevel, 0.395833},
                                      {kParamSymmetryLfoAmount, 0.636129},
                                      {kParamSymmetryLfoRate, 0.44},
                                      {kParamFilterPeakLevel, 0.876302},
                                      {kParamFilterDecayTime, 0.201333},
                                      {kParamFilterDecayCurve, 0.114},
                                      {kParamFilterSustainLevel, 0.218749},
                                      {kParamFilterLfoAmount, 0.414281},
                                      {kParamFilterLfoRate, 0.396},
                                      {kParamFilterResonance, 0.698667}};
// Semitone index 12 lies 24 items below the 36 used by Blip and BrightKeys. This is the one table
// that sets kParamSaturationIdleLevel; in the other presets that level is the default. The amp
// decay time is not listed, so it follows the default although the amp attack and sustain are set.
constexpr BuiltInValue kDorkKeys[] = {{kParamPitchSemi, 12},
                                      {kParamVibratoAmount, 0.304},
                                      {kParamVibratoSpeed, 0.585334},
                                      {kParamVelocityPeak, 0.193009},
                                      {kParamReverbAmount, 0.319685},
                                      {kParamReverbDamping, 0.354667},
                                      {kParamNumVoices, 7},
                                      {kParamAmpAttackTime, 0.003934},
                                      {kParamAmpSustainLevel, 0.265322},
                                      {kParamAmpDrive, 0.613333},
                                      {kParamShapingPeakLevel, 0.286458},
                                      {kParamShapingSustainLevel, 0.391886},
                                      {kParamShapingLfoAmount, 0.68248},
                                      {kParamShapingLfoRate, 0.328},
                                      {kParamSaturationPeakLevel, 0.204392},
                                      {kParamSaturationDecayTime, 0.501894},
                                      {kParamSaturationDecayCurve, 0.094579},
                                      {kParamSaturationSustainLevel, 0.422642},
                                      {kParamSaturationIdleLevel, 0.53776},
                                      {kParamSymmetryPeakLevel, 0.31044},
                                      {kParamSymmetrySustainLevel, 0.428009},
                                      {kParamSymmetryLfoAmount, 0.600065},
                                      {kParamSymmetryLfoRate, 0.412643},
                                      {kParamFmAttackTime, 0.050657},
                                      {kParamFmAttackCurve, 0.349266},
                                      {kParamFmPeakLevel, 0.650235},
                                      {kParamFmDecayTime, 0.3155},
                                      {kParamFmDecayCurve, 0.152289},
                                      {kParamFmSustainLevel, 0.575521},
                                      {kParamFmMultiplier, 4},
                                      {kParamFilterPeakLevel, 0.93099},
                                      {kParamFilterDecayTime, 0.743402},
                                      {kParamFilterSustainLevel, 0.380208},
                                      {kParamFilterResonance, 0.504081}};
// The one table that sets kParamFmDivider, here together with kParamFmMultiplier, and the one that
// sets the FM LFO. With no filter entries, the filter is left entirely at its defaults, so new
// filter defaults would be heard in this preset too.
constexpr BuiltInValue kFMKeys[] = {{kParamPitchSemi, 12},
                                    {kParamVibratoAmount, 0.34636},
                                    {kParamVibratoSpeed, 0.601423},
                                    {kParamVelocityPeak, 0.235924},
                                    {kParamReverbAmount, 0.165649},
                                    {kParamNumVoices, 7},
                                    {kParamAmpSustainLevel, 0.632812},
                                    {kParamAmpDrive, 0.352},
                                    {kParamShapingPeakLevel, 0.739583},
                                    {kParamShapingSustainLevel, 0.571551},
                                    {kParamShapingLfoAmount, 0.660612},
                                    {kParamSaturationPeakLevel, 0.756491},
                                    {kParamSaturationDecayTime, 0.400572},
                                    {kParamSaturationDecayCurve, 0.224611},
                                    {kParamSaturationSustainLevel, 0.532886},
                                    {kParamSymmetryPeakLevel, 0.295812},
                                    {kParamSymmetryLfoAmount, 0.590691},
                                    {kParamSymmetryLfoRate, 0.286161},
                                    {kParamFmPeakLevel, 0.727953},
                                    {kParamFmDecayCurve, 0.262513},
                                    {kParamFmSustainLevel, 0.566339},
                                    {kParamFmLfoAmount, 0.588005},
                                    {kParamFmLfoRate, 0.55007},
                                    {kParamFmMultiplier, 1},
                                    {kParamFmDivider, 2}};
// For symmetry only the decay time is listed, so its peak and sustain levels are the defaults and
// the effect of that decay depends on them. Shaping likewise has attack, peak and decay but takes
// its sustain level from the default.
constexpr BuiltInValue kBrightKeys[] = {{kParamPitchSemi, 36},
                                        {kParamVibratoAmount, 0.283406},
                                        {kParamVibratoSpeed, 0.477656},
                                        {kParamVelocityPeak, 0.361508},
                                        {kParamReverbAmount, 0.293752},
                                        {kParamReverbDamping, 0.327376},
                                        {kParamReverbPreDelay, 0.733022},
                                        {kParamReverbDecayDiffusion, 0.880091},
                                        {kParamNumVoices, 7},
                                        {kParamAmpDecayTime, 0.360609},
                                        {kParamAmpDecayCurve, 0.16386},
                                        {kParamAmpSustainLevel, 0.434481},
                                        {kParamAmpDrive, 0.576},
                                        {kParamShapingAttackTime, 0.086407},
                                        {kParamShapingAttackCurve, 0.129828},
                                        {kParamShapingPeakLevel, 0.581353},
                                        {kParamShapingDecayTime, 0.327226},
                                        {kParamSaturationPeakLevel, 0.802083},
                                        {kParamSaturationSustainLevel, 0.540098},
                                        {kParamSaturationLfoAmount, 0.447},
                                        {kParamSaturationLfoRate, 0.390294},
                                        {kParamSymmetryDecayTime, 0.502072},
                                        {kParamFmPeakLevel, 0.6374},
                                        {kParamFmDecayTime, 0.202622},
                                        {kParamFmSustainLevel, 0.562821},
                                        {kParamFmMultiplier, 4},
                                        {kParamFilterPeakLevel, 0.87313},
                                        {kParamFilterDecayCurve, 0.115984},
                                        {kParamFilterSustainLevel, 0.477697},
                                        {kParamFilterResonance, 0.577419}};
// kParamShapingFlip and kParamSymmetryWaveform are set in this table alone; the other presets take
// the defaults for both. Neither pitch nor reverb is listed, so both stay at their defaults.
constexpr BuiltInValue kOriental[] = {
    {kParamVibratoAmount, 0.396393},      {kParamVibratoSpeed, 0.622149},
    {kParamVelocityPeak, 0.162283},       {kParamNumVoices, 7},
    {kParamAmpDecayTime, 0.458499},       {kParamAmpDecayCurve, 0.165305},
    {kParamAmpSustainLevel, 0.211861},    {kParamAmpDrive, 0.542501},
    {kParamShapingPeakLevel, 0.908854},   {kParamShapingSustainLevel, 0.648092},
    {kParamShapingLfoAmount, 0.707196},   {kParamShapingFlip, 1},
    {kParamSymmetryPeakLevel, 0.219482},  {kParamSymmetrySustainLevel, 0.438524},
    {kParamSymmetryWaveform, 1},          {kParamFmPeakLevel, 0.798421},
    {kParamFmDecayTime, 0.372},           {kParamFmDecayCurve, 0.162},
    {kParamFilterSustainLevel, 0.477469}, {kParamFilterResonance, 0.461899}};

// The order here is the order in which slots are taken, so moving or inserting a row shifts the
// presets after it to other slots. Each row's span takes its length from the array it is built
// from, so a table can grow without a count to update. The arrays have static storage, which keeps
// the spans valid for as long as the module is loaded.
constexpr BuiltInPreset kPresets[] = {
    {"INIT", kINIT},
    {"BasicKeys", kBasicKeys},
    {"Blip", kBlip},
    {"ResoBass", kResoBass},
    {"DorkKeys", kDorkKeys},
    {"FMKeys", kFMKeys},
    {"BrightKeys", kBrightKeys},
    {"Oriental", kOriental},
};
// Handed to FillUnusedPresets as the number of slots. With 32 slots that are all free at the
// start, the eight built-in presets leave 24 to become "EMPTY".
constexpr int kSlotCount = 32;
}  // namespace

// Returns a view of the constant array, with no copy and no allocation. Callers may keep the span,
// since neither the rows nor the tables behind them change or go away while the module is loaded.
std::span<const BuiltInPreset> BuiltInPresets() { return kPresets; }

// Works on local vectors and passes each finished set to the plug-in, so the live parameters are
// read here but not written. A second call after all slots are stored finds no free slot and adds
// nothing.
void AddBuiltInPresets(IPluginBase& plugin)
{
  // The plug-in's own count decides the length of every value set, not the highest index used in
  // the tables. That is what lets a plug-in with fewer parameters use the same tables.
  const int n = plugin.NParams();
  // One entry per parameter, indexed by parameter number. The zeros it starts with are all
  // overwritten by the loop below.
  std::vector<double> defaults(static_cast<size_t>(n));
  // Takes the default of each parameter rather than its current value, so the built-in presets
  // come out the same whatever has been loaded or edited before the call. Every index below
  // NParams must have a parameter behind it, because the result of GetParam is used directly.
  for (int i = 0; i < n; ++i)
    defaults[static_cast<size_t>(i)] = plugin.GetParam(i)->Default();
  // Runs in table order, and each accepted preset uses up one free slot. The order of the names
  // therefore carries over to the slots.
  for (const BuiltInPreset& preset : kPresets)
  {
    // A fresh copy for each preset keeps one table from leaking into the next. With a shared
    // vector, the filter resonance of 0.688 set by BasicKeys would still be there in Blip, which
    // lists no filter value.
    std::vector<double> values = defaults;
    // An index at or above the parameter count is skipped instead of written past the end of the
    // vector. Should a table list the same parameter twice, the later entry wins.
    for (const BuiltInValue& v : preset.values)
      if (v.paramIdx < n)
        values[static_cast<size_t>(v.paramIdx)] = v.value;
    // A refusal ends the loop, since the presets after it would find no slot either. With five
    // free slots, INIT to DorkKeys are stored, FMKeys is refused, and BrightKeys and Oriental are
    // not tried.
    if (!plugin.AddPresetFromValues(preset.name, values))
      break;  // every slot is stored
  }
  // Has to follow the loop: run first, it would take the free slots and leave none for the
  // built-in presets. It also runs after an early break, when there is nothing left to fill. The
  // "EMPTY" slots hold the current values, not the defaults collected above.
  plugin.FillUnusedPresets("EMPTY", kSlotCount);
}

}  // namespace iplug::igraphics
