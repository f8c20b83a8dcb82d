#include "BuiltInPresets.h"

#include <vector>

#include "IPluginBase.h"
#include "IPlugParameter.h"

namespace iplug::igraphics
{
namespace
{
// Enumerated values are item indices: 14 = 7 is "8" voices, 0 = 36 is "+12" semitones.
constexpr BuiltInValue kINIT[] = {{14, 7}};
constexpr BuiltInValue kBasicKeys[] = {
    {3, 0.24},      {4, 0.676},     {8, 0.202667},  {14, 7},        {20, 0.609375}, {27, 0.278955},
    {30, 0.1875},   {33, 0.388021}, {37, 0.632404}, {42, 0.928386}, {45, 0.549479}, {54, 0.322917},
    {57, 0.411458}, {61, 0.579924}, {62, 0.316},    {64, 0.181333}, {66, 0.714844}, {69, 0.585938},
    {80, 0.665333}, {81, 0.29},     {82, 0.367187}, {88, 0.688}};
constexpr BuiltInValue kBlip[] = {
    {0, 36},        {6, 0.115983},  {8, 0.288},  {12, 0.244},    {14, 7},     {18, 0.26},
    {19, 0.106},    {20, 0},        {27, 0.64},  {42, 0.908854}, {43, 0.244}, {44, 0.198},
    {45, 0.546875}, {66, 0.713075}, {67, 0.196}, {69, 0.575521}, {75, 1}};
constexpr BuiltInValue kResoBass[] = {
    {0, 0},         {14, 0},        {18, 0.228},    {20, 0.690104}, {21, 0.084667}, {27, 0.373333},
    {30, 0.341146}, {31, 0.228},    {33, 0.419271}, {37, 0.59907},  {38, 0.44},     {42, 1},
    {45, 1},        {54, 0.395833}, {57, 0.395833}, {61, 0.636129}, {62, 0.44},     {79, 0.876302},
    {80, 0.201333}, {81, 0.114},    {82, 0.218749}, {86, 0.414281}, {87, 0.396},    {88, 0.698667}};
constexpr BuiltInValue kDorkKeys[] = {
    {0, 12},        {3, 0.304},     {4, 0.585334},  {6, 0.193009},  {8, 0.319685},  {10, 0.354667},
    {14, 7},        {15, 0.003934}, {20, 0.265322}, {27, 0.613333}, {30, 0.286458}, {33, 0.391886},
    {37, 0.68248},  {38, 0.328},    {42, 0.204392}, {43, 0.501894}, {44, 0.094579}, {45, 0.422642},
    {48, 0.53776},  {54, 0.31044},  {57, 0.428009}, {61, 0.600065}, {62, 0.412643}, {64, 0.050657},
    {65, 0.349266}, {66, 0.650235}, {67, 0.3155},   {68, 0.152289}, {69, 0.575521}, {75, 4},
    {79, 0.93099},  {80, 0.743402}, {82, 0.380208}, {88, 0.504081}};
constexpr BuiltInValue kFMKeys[] = {
    {0, 12},        {3, 0.34636},   {4, 0.601423},  {6, 0.235924},  {8, 0.165649},
    {14, 7},        {20, 0.632812}, {27, 0.352},    {30, 0.739583}, {33, 0.571551},
    {37, 0.660612}, {42, 0.756491}, {43, 0.400572}, {44, 0.224611}, {45, 0.532886},
    {54, 0.295812}, {61, 0.590691}, {62, 0.286161}, {66, 0.727953}, {68, 0.262513},
    {69, 0.566339}, {73, 0.588005}, {74, 0.55007},  {75, 1},        {76, 2}};
constexpr BuiltInValue kBrightKeys[] = {
    {0, 36},        {3, 0.283406},  {4, 0.477656},  {6, 0.361508},  {8, 0.293752},  {10, 0.327376},
    {11, 0.733022}, {12, 0.880091}, {14, 7},        {18, 0.360609}, {19, 0.16386},  {20, 0.434481},
    {27, 0.576},    {28, 0.086407}, {29, 0.129828}, {30, 0.581353}, {31, 0.327226}, {42, 0.802083},
    {45, 0.540098}, {49, 0.447},    {50, 0.390294}, {55, 0.502072}, {66, 0.6374},   {67, 0.202622},
    {69, 0.562821}, {75, 4},        {79, 0.87313},  {81, 0.115984}, {82, 0.477697}, {88, 0.577419}};
constexpr BuiltInValue kOriental[] = {
    {3, 0.396393},  {4, 0.622149},  {6, 0.162283},  {14, 7},        {18, 0.458499},
    {19, 0.165305}, {20, 0.211861}, {27, 0.542501}, {30, 0.908854}, {33, 0.648092},
    {37, 0.707196}, {39, 1},        {54, 0.219482}, {57, 0.438524}, {63, 1},
    {66, 0.798421}, {67, 0.372},    {68, 0.162},    {82, 0.477469}, {88, 0.461899}};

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
constexpr int kSlotCount = 32;
}  // namespace

std::span<const BuiltInPreset> BuiltInPresets() { return kPresets; }

void AddBuiltInPresets(IPluginBase& plugin)
{
  const int n = plugin.NParams();
  std::vector<double> defaults(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    defaults[static_cast<size_t>(i)] = plugin.GetParam(i)->Default();
  for (const BuiltInPreset& preset : kPresets)
  {
    std::vector<double> values = defaults;
    for (const BuiltInValue& v : preset.values)
      if (v.paramIdx < n)
        values[static_cast<size_t>(v.paramIdx)] = v.value;
    if (!plugin.AddPresetFromValues(preset.name, values))
      break;  // every slot is stored
  }
  plugin.FillUnusedPresets("EMPTY", kSlotCount);
}

}  // namespace iplug::igraphics
