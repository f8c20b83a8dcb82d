// quillotron-params: prints the JSON description of the instrument's parameters, as the
// plug-in sets them up, as one array with one parameter per line.

#include "IPlugParameter.h"
#include "InstrumentParamSetup.h"
#include "ParamTable.h"
#include "WDLStringBuf.h"

#include <array>
#include <cstdio>

int main()
{
  std::array<iplug::IParam, kNumInstrumentParams> params;
  std::array<iplug::IParam*, kNumInstrumentParams> pointers;
  for (int i = 0; i < kNumInstrumentParams; ++i)
    pointers[i] = &params[i];
  if (!SetupInstrumentParams(pointers))
  {
    std::fputs("quillotron-params: the parameter set-up failed\n", stderr);
    return 1;
  }

  WDL_StringBuf json("[\n");
  for (int i = 0; i < kNumInstrumentParams; ++i)
  {
    params[i].WriteJson(json, i);
    json.Append(i + 1 < kNumInstrumentParams ? ",\n" : "\n]\n");
  }
  return std::fputs(json.Get(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}
