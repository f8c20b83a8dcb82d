#pragma once
// The instrument's eight built-in presets and the "EMPTY" fill, written into the plug-in's free
// preset slots by the editor's layout the first time the editor opens.

#include <span>

namespace iplug
{
class IPluginBase;
}

namespace iplug::igraphics
{

// One parameter's value in a preset: the item index for a bool or enumerated parameter, else a
// value in the parameter's range.
struct BuiltInValue
{
  int paramIdx;
  double value;
};

// A preset as the values that differ from the parameter defaults.
struct BuiltInPreset
{
  const char* name;
  std::span<const BuiltInValue> values;
};

// [any-thread] "INIT", "BasicKeys", ... "Oriental", in slot order.
std::span<const BuiltInPreset> BuiltInPresets();

// [main-thread] Each built-in preset takes the next free slot (none when every slot is stored),
// then every slot still free becomes "EMPTY" holding the current values. The current values do
// not change. Values for parameters the plug-in lacks are left out.
void AddBuiltInPresets(IPluginBase& plugin);

}  // namespace iplug::igraphics
