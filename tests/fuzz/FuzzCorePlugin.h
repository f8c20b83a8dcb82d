#pragma once
// The plug-in the core readers are fuzzed on: the core tests' small plug-in (four parameters of
// the four kinds, four preset slots), set to a known state, and what a refused input must leave
// exactly as it was.

#include <cmath>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "core/TestPlugin.h"

namespace fuzz
{

using testplugin::TestPlugin;

// Two slots stored, the second current, values of its own: a reader has something to spoil.
inline std::unique_ptr<TestPlugin> MakeCorePlugin(bool chunked)
{
  auto plugin = std::make_unique<TestPlugin>(4, chunked);
  plugin->AddPresetFromValues("Bass", std::vector<double>{0.25, 2, 0, 1});
  plugin->AddPresetFromValues("Lead", std::vector<double>{0.75, 7, 1, 2});
  plugin->SelectPreset(1);
  plugin->SetValues(0.5, 5, 1, 0);
  plugin->log.clear();
  return plugin;
}

// What a refused input must leave as it was. (A refused bank may have told the engine of the
// states it tried before it put the old values back: only where the values end up counts.)
struct CorePluginState
{
  std::vector<double> mValues;
  std::vector<TestPlugin::Slot> mSlots;
  int mActivePreset = 0;

  explicit CorePluginState(const TestPlugin& plugin)
      : mValues(plugin.Values()), mSlots(plugin.Slots()), mActivePreset(plugin.mActivePreset)
  {
  }
  bool operator==(const CorePluginState&) const = default;
};

// Every value a parameter holds is finite and inside its range, whatever was read.
inline void CheckValuesInRange(const TestPlugin& plugin)
{
  for (int i = 0; i < plugin.NParams(); ++i)
  {
    const iplug::IParam& param = *plugin.GetParam(i);
    FUZZ_CHECK(std::isfinite(param.Value()));
    FUZZ_CHECK(param.Value() >= param.Min() && param.Value() <= param.Max());
  }
}

}  // namespace fuzz
