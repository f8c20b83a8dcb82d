#include "HostIdentification.h"

#include <cstring>

namespace iplug
{
namespace
{

struct HostNameEntry
{
  const char* mText;
  int mId;
};

// Searched in this order; the ids are stable numbers, not positions. "wavelab elements" comes
// before "wavelab", and the loose "standalone" and "www" come last.
constexpr HostNameEntry kHostTable[] = {
    {"reaper", 1},         {"protools", 2},
    {"cubase", 3},         {"nuendo", 4},
    {"cakewalk", 5},       {"vegas", 6},
    {"fruity", 7},         {"samplitude", 8},
    {"live", 9},           {"tracktion", 10},
    {"ntracks", 11},       {"melodyne", 12},
    {"vstmanlib", 13},     {"aulab", 14},
    {"forte", 15},         {"chainer", 16},
    {"audition", 17},      {"orion", 18},
    {"bias", 19},          {"sawstudio", 20},
    {"logic", 21},         {"garageband", 22},
    {"digital", 23},       {"audiomulch", 25},
    {"presonus", 26},      {"vst3plugintesthost", 27},
    {"ardour", 28},        {"renoise", 29},
    {"openmpt", 30},       {"wavelab elements", 32},
    {"wavelab", 31},       {"twistedwave", 33},
    {"bitwig studio", 34}, {"reason", 36},
    {"gwvst", 37},         {"waveform", 38},
    {"audacity", 39},      {"acoustica", 40},
    {"plugindoctor", 41},  {"izotope rx", 42},
    {"savihost", 43},      {"blue cat's vst host", 44},
    {"mixbus", 45},        {"standalone", 24},
    {"www", 35},
};

// ASCII only: the process locale must not change which host is recognised.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

int LookUpHostId(const char* hostName)
{
  if (!hostName)
    return kHostUnknown;
  char lower[256];
  size_t n = 0;
  for (; n < sizeof(lower) - 1 && hostName[n]; ++n)
    lower[n] = AsciiLower(hostName[n]);
  lower[n] = '\0';
  for (const HostNameEntry& entry : kHostTable)
    if (std::strstr(lower, entry.mText))
      return entry.mId;
  return kHostUnknown;
}

}  // namespace iplug
