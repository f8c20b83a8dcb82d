#pragma once
// The instrument's parameter indices, named as the parameter table names them: the global
// parameters, the reverb, then each modulation group's eleven envelope and LFO settings (in the
// order of EGroupParamPosition) followed by its extras. The groups run in index order AMP,
// SHAPING, SATURATION, SYMMETRY, FM, FILTER, which is not their group-number order.

#include <cstdint>

enum EParamIndex : int32_t
{
  kParamPitchSemi = 0,
  kParamPitchFine,
  kParamPitchBend,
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

  kParamEnvelopeLength,
  kParamNumVoices,

  kParamAmpAttackTime,
  kParamAmpAttackCurve,
  kParamAmpPeakLevel,  // no set-up: AMP's peak is fixed
  kParamAmpDecayTime,
  kParamAmpDecayCurve,
  kParamAmpSustainLevel,
  kParamAmpReleaseTime,
  kParamAmpReleaseCurve,
  kParamAmpIdleLevel,  // no set-up
  kParamAmpLfoAmount,  // no set-up, unused: the vibrato takes AMP's LFO
  kParamAmpLfoRate,    // no set-up, unused
  kParamAmpMasterVolume,
  kParamAmpDrive,

  kParamShapingAttackTime,
  kParamShapingAttackCurve,
  kParamShapingPeakLevel,
  kParamShapingDecayTime,
  kParamShapingDecayCurve,
  kParamShapingSustainLevel,
  kParamShapingReleaseTime,
  kParamShapingReleaseCurve,
  kParamShapingIdleLevel,
  kParamShapingLfoAmount,
  kParamShapingLfoRate,
  kParamShapingFlip,

  kParamSaturationAttackTime,
  kParamSaturationAttackCurve,
  kParamSaturationPeakLevel,
  kParamSaturationDecayTime,
  kParamSaturationDecayCurve,
  kParamSaturationSustainLevel,
  kParamSaturationReleaseTime,
  kParamSaturationReleaseCurve,
  kParamSaturationIdleLevel,
  kParamSaturationLfoAmount,
  kParamSaturationLfoRate,
  kParamSaturationFlip,

  kParamSymmetryAttackTime,
  kParamSymmetryAttackCurve,
  kParamSymmetryPeakLevel,
  kParamSymmetryDecayTime,
  kParamSymmetryDecayCurve,
  kParamSymmetrySustainLevel,
  kParamSymmetryReleaseTime,
  kParamSymmetryReleaseCurve,
  kParamSymmetryIdleLevel,
  kParamSymmetryLfoAmount,
  kParamSymmetryLfoRate,
  kParamSymmetryWaveform,  // no set-up; the editor's switch sets it

  kParamFmAttackTime,
  kParamFmAttackCurve,
  kParamFmPeakLevel,
  kParamFmDecayTime,
  kParamFmDecayCurve,
  kParamFmSustainLevel,
  kParamFmReleaseTime,
  kParamFmReleaseCurve,
  kParamFmIdleLevel,
  kParamFmLfoAmount,
  kParamFmLfoRate,
  kParamFmMultiplier,
  kParamFmDivider,

  kParamFilterAttackTime,
  kParamFilterAttackCurve,
  kParamFilterPeakLevel,
  kParamFilterDecayTime,
  kParamFilterDecayCurve,
  kParamFilterSustainLevel,
  kParamFilterReleaseTime,
  kParamFilterReleaseCurve,
  kParamFilterIdleLevel,
  kParamFilterLfoAmount,
  kParamFilterLfoRate,
  kParamFilterResonance,
};

constexpr int kNumInstrumentParams = 89;

// Where each part of the table starts: a name left out or doubled above moves one of these.
static_assert(kParamReverbAmount == 8 && kParamEnvelopeLength == 13 && kParamAmpAttackTime == 15 &&
              kParamShapingAttackTime == 28 && kParamSaturationAttackTime == 40 &&
              kParamSymmetryAttackTime == 52 && kParamFmAttackTime == 64 &&
              kParamFilterAttackTime == 77 && kParamFilterResonance + 1 == kNumInstrumentParams);
