// The channel I/O text and the queries the host binding answers channel questions with.

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "AUComponent.h"
#include "IPlugProcessor.h"

namespace iplug
{
namespace
{
// Cuts text at each separator and drops empty pieces, so doubled, leading and trailing separators
// vanish: "1-1  2-2" split at spaces gives two pieces. The pieces are views into the caller's text
// and stay valid only as long as it does.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= text.size())
  {
    // find returns npos when no separator is left; the cap turns that into the end of the text, so
    // the last piece is taken and the next start lies past the end, which stops the loop.
    const size_t end = std::min(text.find(separator, start), text.size());
    if (end > start)
      pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// One side of a layout ("2", "2.2", "*", "0"): its buses, or false when a token is malformed.
bool ParseSide(std::string_view side, int route, IIOLayout& layout)
{
  const std::vector<std::string_view> tokens = Split(side, '.');
  if (tokens.empty())
    return false;
  for (std::string_view token : tokens)
  {
    int count = 0;
    if (token == "*")
    {
      count = kWildcardChannels;
    }
    else
    {
      for (char c : token)
      {
        if (c < '0' || c > '9')
          return false;
        count = count * 10 + (c - '0');
        // Tested after every digit, so a long run of digits is refused before count can overflow.
        if (count > kMaxBusChannels)
          return false;
      }
    }
    // A zero adds no bus: "0" leaves the side without buses, which is still valid, and "2.0.2"
    // yields two buses, not three.
    if (count == 0)
      continue;
    auto bus = std::make_unique<IBusSpec>();
    bus->mSide = route;
    bus->mChannelCount = count;
    if (!layout.Buses(route).Add(bus.get()))
      return false;
    // The list owns the bus only once Add has succeeded. Until then the unique_ptr frees it on the
    // failure return.
    bus.release();
  }
  return true;
}

// "in-out": leading "-" are skipped, runs of "-" separate, text after a second separator is ignored.
std::unique_ptr<IIOLayout> ParseLayout(std::string_view text)
{
  const std::vector<std::string_view> sides = Split(text, '-');
  if (sides.size() < 2)
    return nullptr;
  auto layout = std::make_unique<IIOLayout>();
  // When either side is malformed, the half-filled layout is destroyed here together with the
  // buses it already holds.
  if (!ParseSide(sides[0], kInput, *layout) || !ParseSide(sides[1], kOutput, *layout))
    return nullptr;
  return layout;
}

int BusCount(const IIOLayout& layout, int side) { return layout.Buses(side).GetSize(); }
}  // namespace

IIOLayout::~IIOLayout()
{
  mInBusSpecs.DeleteAllItems(true);
  mOutBusSpecs.DeleteAllItems(true);
}

int IIOLayout::ChannelSum(int side) const
{
  int sum = 0;
  const WDL_PointerList<IBusSpec>& buses = Buses(side);
  for (int i = 0; i < buses.GetSize(); ++i)
    sum += buses.Get(i)->mChannelCount;
  return sum;
}

// Works in two phases: every piece is parsed into a local vector first, and only then are the
// layouts handed over, so a bad piece late in the text cannot leave earlier ones behind. "1-1
// 2.2-2" returns 2 with totals of 4 inputs and 2 outputs, 2 input buses and 1 output bus. Null or
// blank text returns 0 and sets all four totals to 0.
int IPlugProcessor::ParseChannelIOText(const char* text, WDL_PointerList<IIOLayout>& layouts,
                                       int& totalInputs, int& totalOutputs, int& inputBuses,
                                       int& outputBuses)
{
  std::vector<std::unique_ptr<IIOLayout>> parsed;
  for (std::string_view piece : Split(text ? text : "", ' '))
  {
    std::unique_ptr<IIOLayout> layout = ParseLayout(piece);
    if (!layout)
      return -1;
    parsed.push_back(std::move(layout));
  }

  const int firstNew = layouts.GetSize();
  for (std::unique_ptr<IIOLayout>& layout : parsed)
  {
    if (!layouts.Add(layout.get()))
    {
      // Takes back what this call added, newest first, and leaves the caller's earlier entries
      // alone. The layout that failed to go in still belongs to parsed, so nothing is freed twice.
      while (layouts.GetSize() > firstNew)
        layouts.Delete(layouts.GetSize() - 1, true);
      return -1;
    }
    layout.release();
  }

  totalInputs = totalOutputs = inputBuses = outputBuses = 0;
  // Starts at firstNew, so layouts that were in the list before the call do not count. Each
  // maximum is taken separately and may come from a different layout.
  for (int i = firstNew; i < layouts.GetSize(); ++i)
  {
    const IIOLayout& layout = *layouts.Get(i);
    totalInputs = std::max(totalInputs, layout.ChannelSum(kInput));
    totalOutputs = std::max(totalOutputs, layout.ChannelSum(kOutput));
    inputBuses = std::max(inputBuses, BusCount(layout, kInput));
    outputBuses = std::max(outputBuses, BusCount(layout, kOutput));
  }
  return static_cast<int>(parsed.size());
}

// Without layouts both the result and the index are 0, so an index of 0 alone does not prove that
// a layout exists.
int IPlugProcessor::FindMaxBusCount(int side, int* layoutIdx) const
{
  int maxCount = 0;
  int maxIdx = 0;
  for (int i = 0; i < mIOLayouts.GetSize(); ++i)
  {
    const int count = BusCount(*mIOLayouts.Get(i), side);
    if (count >= maxCount)  // the later layout wins a tie
    {
      maxCount = count;
      maxIdx = i;
    }
  }
  if (layoutIdx)
    *layoutIdx = maxIdx;
  return maxCount;
}

int IPlugProcessor::FindMaxBusChannels(int side, int busIdx) const
{
  if (busIdx < 0 || mIOLayouts.GetSize() == 0)
    return 0;
  const WDL_PointerList<IBusSpec>& firstBuses = mIOLayouts.Get(0)->Buses(side);
  for (int b = 0; b < firstBuses.GetSize(); ++b)
  {
    // A wildcard on any bus of this side in the first layout answers -1 for every busIdx from 0
    // up. Wildcards in later layouts do not trigger this.
    if (firstBuses.Get(b)->mChannelCount == kWildcardChannels)
      return -1;
  }
  int maxChannels = 0;
  for (int i = 0; i < mIOLayouts.GetSize(); ++i)
  {
    // A layout with too few buses yields null here and is passed over; the result stays 0 when no
    // layout has this bus.
    if (const IBusSpec* bus = mIOLayouts.Get(i)->Buses(side).Get(busIdx))
      maxChannels = std::max(maxChannels, bus->mChannelCount);
  }
  return maxChannels;
}

// Compares channel sums, not buses: 4 inputs match both "4-2" and "2.2-2". A negative count means
// that side does not matter.
bool IPlugProcessor::IsChannelPairSupported(int inputs, int outputs) const
{
  for (int i = 0; i < mIOLayouts.GetSize(); ++i)
  {
    const IIOLayout& layout = *mIOLayouts.Get(i);
    if ((inputs < 0 || inputs == layout.ChannelSum(kInput)) &&
        (outputs < 0 || outputs == layout.ChannelSum(kOutput)))
      return true;
  }
  return false;
}

// Unlike the pair query, this needs the same buses in the same order: {2, 2} matches "2.2" but not
// "4", and an empty span matches only a side without buses. The first match wins.
int IPlugProcessor::FindLayoutForBuses(std::span<const int> inputBuses,
                                       std::span<const int> outputBuses) const
{
  auto matches = [](const WDL_PointerList<IBusSpec>& buses, std::span<const int> counts)
  {
    // Equal sizes are required first, which keeps counts[b] in range below.
    if (buses.GetSize() != static_cast<int>(counts.size()))
      return false;
    for (int b = 0; b < buses.GetSize(); ++b)
    {
      if (buses.Get(b)->mChannelCount != counts[b])
        return false;
    }
    return true;
  };
  for (int i = 0; i < mIOLayouts.GetSize(); ++i)
  {
    const IIOLayout& layout = *mIOLayouts.Get(i);
    if (matches(layout.mInBusSpecs, inputBuses) && matches(layout.mOutBusSpecs, outputBuses))
      return i;
  }
  return -1;
}

uint32_t IPlugProcessor::GetAUComponentType() const
{
  switch (mPluginKind)
  {
    case kPluginKindEffect:
      // Only an effect's type depends on the MIDI flag; the other kinds ignore it.
      return mAcceptsMidi ? kAudioUnitType_MusicEffect : kAudioUnitType_Effect;
    case kPluginKindInstrument:
      return kAudioUnitType_MusicDevice;
    case kPluginKindMidiEffect:
      return kAudioUnitType_MIDIProcessor;
    default:
      return kAudioUnitType_Effect;
  }
}

void IPlugProcessor::MakeBusName(int side, int busIdx, int nBuses, WDL_StringBuf& name) const
{
  constexpr int kBusNameLength = 32;
  if (side == kOutput)
  {
    if (nBuses == 1)
      name.Set("Output");
    else
      name.SetPrintf(kBusNameLength, "Output %i", busIdx);
    return;
  }
  // Only a pair of input buses gets the Main and Aux names; three are called "Input 0" to "Input
  // 2".
  if (nBuses == 2)
    name.Set(busIdx == 0 ? "Main" : "Aux");
  else if (nBuses == 1)
    name.Set("Input");
  else
    name.SetPrintf(kBusNameLength, "Input %i", busIdx);
}

}  // namespace iplug
