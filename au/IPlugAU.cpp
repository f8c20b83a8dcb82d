// Construction, life cycle and the host's registrations of the AudioUnit binding.

#include "IPlugAU.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace iplug
{

namespace
{
// Builds the bus tables and scratch buffers from the plug-in's I/O configurations, runs
// initialize, uninitialize and reset, and keeps the host's property listeners and render
// notifiers. The constructor lays the channels of each direction end to end, and the channel
// counts, scratch sizes and connection marks are all derived from that layout. Initializing first
// checks the channel counts the host has chosen, and only then marks the unit initialised and
// resets the engine. Registration calls look up an equal record, then add a heap copy or remove by
// index; a record removed during a walk stays in the list, cleared, until the outermost walk ends.
constexpr int kApiKindAU = 2;
constexpr uint32_t kDefaultBlockFrames = 512;

// What makes two registrations the same one: adding it again adds nothing, and removing it
// removes that one record.
auto SameListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon)
{
  return [=](const IAUPropertyListener& l)
  { return l.mPropertyID == id && l.mListener == proc && l.mRefCon == refCon; };
}
auto SameNotifier(AURenderCallback proc, void* refCon)
{
  return [=](const IAURenderNotifier& n) { return n.mFunction == proc && n.mRefCon == refCon; };
}

// All channels of one direction: the buses' channels follow each other, so the last bus ends them.
int ChannelCount(const WDL_PointerList<IAUBusRecord>& buses)
{
  // An empty list asks for index -1, which yields null and a count of 0. With buses of 2 and 1
  // channels the last one starts at 2, so the count is 2 + 1 = 3.
  const IAUBusRecord* last = buses.Get(buses.GetSize() - 1);
  return last ? last->mFirstChannel + last->mPlugChannels : 0;
}
}  // namespace

// ---- registration lists ---------------------------------------------------------------------------

template <>
bool IAURegistrationList<IAUPropertyListener>::IsCleared(const IAUPropertyListener& item)
{
  return item.mListener == nullptr;
}
template <>
void IAURegistrationList<IAUPropertyListener>::Clear(IAUPropertyListener& item)
{
  item.mListener = nullptr;
}
template <>
bool IAURegistrationList<IAURenderNotifier>::IsCleared(const IAURenderNotifier& item)
{
  return item.mFunction == nullptr;
}
template <>
void IAURegistrationList<IAURenderNotifier>::Clear(IAURenderNotifier& item)
{
  item.mFunction = nullptr;
}

template <class T>
bool IAURegistrationList<T>::Add(const T& item)
{
  T* copy = new (std::nothrow) T(item);
  if (!copy)
    return false;
  const int before = mItems.GetSize();
  mItems.Add(copy);
  // The pointer list reports a failed growth only by keeping its size. The copy then has no owner
  // and is freed here.
  if (mItems.GetSize() == before)
  {
    delete copy;
    return false;
  }
  return true;
}

template <class T>
void IAURegistrationList<T>::Remove(int i)
{
  // Callers pass the result of Find straight in, so -1 for "not found" ends here with nothing
  // removed.
  T* item = mItems.Get(i);
  if (!item)
    return;
  // Deleting during a walk would free the record whose callback may be running and shift later
  // ones down, so that the walk skips one.
  if (mWalkDepth > 0)
  {
    Clear(*item);
    mHasCleared = true;
  }
  else
    mItems.Delete(i, true);
}

template <class T>
void IAURegistrationList<T>::Compact()
{
  // Runs from the end, so a deletion shifts only entries that were already checked.
  for (int i = mItems.GetSize() - 1; i >= 0; i--)
    if (IsCleared(*mItems.Get(i)))
      mItems.Delete(i, true);
  mHasCleared = false;
}

// The member functions are defined in this file alone, so both list types are instantiated here
// for other source files to link against. The specialisations of IsCleared and Clear must stay
// above their first use.
template class IAURegistrationList<IAUPropertyListener>;
template class IAURegistrationList<IAURenderNotifier>;

// Each thread starts with null, so InOwnRender is false on a thread until a render there sets it.
thread_local const IPlugAU* IPlugAU::tRenderingUnit = nullptr;

// ---- construction -----------------------------------------------------------------------------------

IPlugAU::IPlugAU(const InstanceInfo& info, const IPluginSetup& setup)
    : IPlugAPIBase(setup, kApiKindAU), IPlugProcessor(setup)
{
  if (info.mViewClassName)
    mViewClassName.Set(info.mViewClassName);

  int inputBusCount = FindMaxBusCount(kInput);
  // A single input bus without channels counts as no input at all: it gets neither a bus record
  // nor a connection.
  if (inputBusCount == 1 && FindMaxBusChannels(kInput, 0) == 0)
    inputBusCount = 0;
  const int outputBusCount = FindMaxBusCount(kOutput);

  int firstChannel = 0;
  for (int bus = 0; bus < inputBusCount; bus++)
  {
    // Connections and bus records are added in step, because RefreshInputConnections reads both
    // lists with the same bus number.
    mInputConnections.Add(new IAUInputConnection());
    auto* record = new IAUBusRecord();
    record->mPlugChannels = std::abs(FindMaxBusChannels(kInput, bus));
    record->mFirstChannel = firstChannel;
    firstChannel += record->mPlugChannels;
    mInputBuses.Add(record);
  }
  // Each direction numbers its channels from 0. Output buses of 2, 2 and 1 channels start at 0, 2
  // and 4.
  firstChannel = 0;
  for (int bus = 0; bus < outputBusCount; bus++)
  {
    auto* record = new IAUBusRecord();
    record->mPlugChannels = std::abs(FindMaxBusChannels(kOutput, bus));
    record->mFirstChannel = firstChannel;
    firstChannel += record->mPlugChannels;
    mOutputBuses.Add(record);
  }

  RefreshInputConnections();
  ApplyBlockSize(kDefaultBlockFrames);
  ResizeScratch(kDefaultBlockFrames);
  // The idle timer is started by whoever built the object, once it is whole (a tick calls into
  // the plug-in class): see the entry points.
}

IPlugAU::~IPlugAU()
{
  StopIdleTimer();
  mInputBuses.DeleteAllItems(true);
  mOutputBuses.DeleteAllItems(true);
  mInputConnections.DeleteAllItems(true);
}

bool IPlugAU::ResizeScratch(uint32_t frames)
{
  const int inputs = ChannelCount(mInputBuses);
  const int outputs = ChannelCount(mOutputBuses);
  mInputScratch.Resize(inputs * static_cast<int>(frames), true);
  mOutputScratch.Resize(outputs * static_cast<int>(frames), true);
  // A failed Resize shows only in the size. Two channels of 512 frames must give 1024 floats.
  if (mInputScratch.GetSize() != inputs * static_cast<int>(frames) ||
      mOutputScratch.GetSize() != outputs * static_cast<int>(frames))
    return false;
  if (inputs)
    std::memset(mInputScratch.Get(), 0, sizeof(float) * mInputScratch.GetSize());
  if (outputs)
    std::memset(mOutputScratch.Get(), 0, sizeof(float) * mOutputScratch.GetSize());
  return true;
}

void IPlugAU::RefreshInputConnections()
{
  // The count is meant to exceed any real channel total: every input starts unconnected, and the
  // loop marks again those that have a source.
  MarkChannelsConnected(kInput, 0, 1 << 20, false);
  for (int bus = 0; bus < mInputBuses.GetSize(); bus++)
  {
    IAUBusRecord* record = mInputBuses.Get(bus);
    IAUInputConnection* connection = mInputConnections.Get(bus);
    // The order sets the priority: the fast call needs both the function and its object, then
    // comes the upstream unit, then the host's callback.
    if (connection->mFastRender && connection->mFastDispatchObject)
      connection->mMode = kAUDirectFastProc;
    else if (connection->mUpstreamUnit)
      connection->mMode = kAUDirectNoFastProc;
    else if (connection->mCallback.inputProc)
      connection->mMode = kAURenderCallback;
    else
      connection->mMode = kAUNotConnected;

    if (connection->mMode == kAUNotConnected)
    {
      record->mConnected = false;
      continue;
    }
    record->mConnected = true;
    // Without a stream format from the host, a connected bus takes its full width: -1 on a stereo
    // bus becomes 2.
    if (record->mHostChannels < 0)
      record->mHostChannels = record->mPlugChannels;
    MarkChannelsConnected(kInput, record->mFirstChannel, record->mHostChannels, true);
    // A mono format on a stereo bus whose first channel is 4 leaves channel 4 connected and
    // channel 5 not.
    const int unused = record->mPlugChannels - record->mHostChannels;
    if (unused > 0)
      MarkChannelsConnected(kInput, record->mFirstChannel + record->mHostChannels, unused, false);
  }
}

void IPlugAU::ResetBusRecords()
{
  for (int bus = 0; bus < mInputBuses.GetSize(); bus++)
  {
    mInputBuses.Get(bus)->mConnected = false;
    mInputBuses.Get(bus)->mHostChannels = -1;
    *mInputConnections.Get(bus) = IAUInputConnection();
  }
  for (int bus = 0; bus < mOutputBuses.GetSize(); bus++)
  {
    mOutputBuses.Get(bus)->mConnected = false;
    mOutputBuses.Get(bus)->mHostChannels = -1;
  }
}

// ---- life cycle ----------------------------------------------------------------------------------------

void IPlugAU::IdentifyHostFromMainBundle()
{
  char name[256] = "";
  int version = 0;
  if (CFBundleRef bundle = CFBundleGetMainBundle())
  {
    if (CFStringRef ident = CFBundleGetIdentifier(bundle))
      CFStringGetCString(ident, name, sizeof(name), kCFStringEncodingUTF8);
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleVersion"));
    char text[64] = "";
    if (value && CFGetTypeID(value) == CFStringGetTypeID() &&
        CFStringGetCString(static_cast<CFStringRef>(value), text, sizeof(text),
                           kCFStringEncodingUTF8))
    {
      // Parts that are absent stay 0. "10.2.3" gives 0x0A0203, and "7" gives 0x070000; the second
      // and third parts keep only their low 8 bits.
      int parts[3] = {0, 0, 0};
      const char* p = text;
      for (int i = 0; i < 3 && *p; i++)
      {
        parts[i] = std::atoi(p);
        // atoi does not tell where it stopped, so the digits it read are skipped by hand.
        while (*p >= '0' && *p <= '9')
          p++;
        if (*p)
          p++;  // any single separator
      }
      version = (parts[0] << 16) | ((parts[1] << 8) & 0xFFFF) | (parts[2] & 0xFF);
    }
  }
  IdentifyHost(name, version);
}

OSStatus IPlugAU::DoInitialize()
{
  if (mHostKind == -1)
    IdentifyHostFromMainBundle();

  auto connectedChannels = [](const WDL_PointerList<IAUBusRecord>& buses)
  {
    // -1 means that no bus of this direction has a chosen format, which differs from a chosen
    // total of 0. Host counts of -1 and 2 add up to 2, not 1.
    int total = -1;
    for (int bus = 0; bus < buses.GetSize(); bus++)
      if (buses.Get(bus)->mHostChannels >= 0)
        total = (total < 0 ? 0 : total) + buses.Get(bus)->mHostChannels;
    return total;
  };
  const int inputs = connectedChannels(mInputBuses);
  const int outputs = connectedChannels(mOutputBuses);
  // The support check is skipped only when both totals are exactly 0; an undecided direction is
  // passed on as -1.
  if ((inputs != 0 || outputs != 0) && !IsChannelPairSupported(inputs, outputs))
    return kAUBadSelector;

  // Set before the calls below, so plug-in code that they reach already finds the unit
  // initialised. A refused channel pair returns earlier and leaves the flag alone.
  mIsInitialised = true;
  NotifyAllParamsChanged(kOriginReset);
  // The engine must play at the rate the host set before initializing.
  OnAudioReset();
  OnActiveChanged(true);
  return noErr;
}

OSStatus IPlugAU::DoUninitialize()
{
  mIsInitialised = false;
  OnActiveChanged(false);
  return noErr;
}

OSStatus IPlugAU::DoReset()
{
  OnAudioReset();
  return noErr;
}

// ---- registrations -----------------------------------------------------------------------------------

OSStatus IPlugAU::DoAddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                        void* refCon)
{
  // A null function is also the mark of a cleared record, so it must never enter the list.
  if (!proc)
    return kAUParamError;
  if (mPropertyListeners.Find(SameListener(id, proc, refCon)) >= 0)
    return noErr;
  return mPropertyListeners.Add({id, proc, refCon}) ? noErr : kAUMemFullError;
}

OSStatus IPlugAU::DoRemovePropertyListener(AudioUnitPropertyID id,
                                           AudioUnitPropertyListenerProc proc)
{
  // This older call carries no refcon: it removes every registration of the function for the ID.
  for (int i = mPropertyListeners.Count() - 1; i >= 0; i--)
  {
    // Counting down keeps the indexes still to come valid when Remove deletes at once. During a
    // walk Remove only clears, and the count stays the same.
    const IAUPropertyListener* l = mPropertyListeners.Get(i);
    if (l->mPropertyID == id && l->mListener == proc)
      mPropertyListeners.Remove(i);
  }
  return noErr;
}

OSStatus IPlugAU::DoRemovePropertyListenerWithUserData(AudioUnitPropertyID id,
                                                       AudioUnitPropertyListenerProc proc,
                                                       void* refCon)
{
  // Removing a registration that was never made changes nothing and still returns noErr.
  mPropertyListeners.Remove(mPropertyListeners.Find(SameListener(id, proc, refCon)));
  return noErr;
}

OSStatus IPlugAU::DoAddRenderNotify(AURenderCallback proc, void* refCon)
{
  if (!proc)
    return kAUParamError;
  if (mRenderNotifiers.Find(SameNotifier(proc, refCon)) >= 0)
    return noErr;
  return mRenderNotifiers.Add({proc, refCon}) ? noErr : kAUMemFullError;
}

OSStatus IPlugAU::DoRemoveRenderNotify(AURenderCallback proc, void* refCon)
{
  // During a walk of the notifiers this only clears the record, so the notifier being called can
  // remove itself.
  mRenderNotifiers.Remove(mRenderNotifiers.Find(SameNotifier(proc, refCon)));
  return noErr;
}

void IPlugAU::GetHostContextName(WDL_StringBuf& name) const { name.Set(mContextName.Get()); }

}  // namespace iplug
