#pragma once
// The AudioUnit, AudioToolbox, CoreAudio, Component Manager and CoreMIDI stand-ins, all of them.
#include "AUComponent.h"
#include "AudioComponent.h"
#include "AudioUnitProperties.h"
#include "AudioUnitUtilities.h"
#include "Components.h"
#include "CoreAudioTypes.h"
#include "CoreMIDI.h"
#include "MusicDevice.h"
