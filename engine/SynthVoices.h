#pragma once
// Voice choice, note-on and note-off, and the half-cycle boundary refresh of a lane: the scalar
// side of the render loop. [audio-thread] throughout.
#include <cstdint>

#include "SynthEngine.h"

// The voice slot a note-on takes: the first idle of the first min("Num Voices", 4) slots, else
// the one started longest ago.
int ChooseVoice(SynthEngine& e);

void ApplyNoteOn(SynthEngine& e, const SegmentSettings& s, int key, float velocity, int64_t now);
void ApplyNoteOff(SynthEngine& e, int key);

// Re-aims lane `lane` (at a half-cycle boundary) and refreshes its voice's settings.
void RefreshLaneAtBoundary(SynthEngine& e, const SegmentSettings& s, int lane, int64_t now);

// After a sample-rate change, sounding voices keep their pitch.
void RederiveBaseIncrements(SynthEngine& e, float sampleRate);

inline float NextNoise(SynthEngine& e) { return e.mTables.mNoise[e.mNoiseIndex++]; }
