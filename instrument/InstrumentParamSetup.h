#pragma once
// Sets up the instrument's parameters from its parameter table.

#include <span>

namespace iplug
{
class IParam;
}

// Initialises every freshly constructed parameter in the table's set-up order: names, groups,
// kinds, ranges, defaults and value texts. AMP's peak level, idle level and LFO and SYMMETRY's
// waveform get no set-up and keep their constructed state. Returns false, changing nothing,
// unless given exactly kNumInstrumentParams parameters, none of them null; false as well if a
// parameter refused its set-up. [main-thread]
bool SetupInstrumentParams(std::span<iplug::IParam* const> params);
