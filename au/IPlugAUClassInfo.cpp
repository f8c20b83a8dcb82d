// The host's saved state (the ClassInfo dictionary) and the preset slots as the host sees them.

#include <cstdlib>
#include <cstring>

#include "IPlugAU.h"

namespace iplug
{

namespace
{
constexpr OSStatus kRestoreRefused = kAudioUnitErr_InvalidPropertyValue;

// The value stored under a key, when it has the given type.
const void* GetValueOfType(CFDictionaryRef dict, const char* key, CFTypeID type)
{
  CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  const void* value = k ? CFDictionaryGetValue(dict, k) : nullptr;
  if (k)
    CFRelease(k);
  return value && CFGetTypeID(value) == type ? value : nullptr;
}

bool GetNumber(CFDictionaryRef dict, const char* key, SInt32& out)
{
  const auto value = static_cast<CFNumberRef>(GetValueOfType(dict, key, CFNumberGetTypeID()));
  SInt64 wide = 0;
  if (!value || !CFNumberGetValue(value, kCFNumberSInt64Type, &wide))
    return false;
  if (wide < INT32_MIN || wide > UINT32_MAX)  // four-character codes may come back unsigned
    return false;
  out = static_cast<SInt32>(static_cast<UInt32>(wide));
  return true;
}

// Stores a value under a key and gives up the caller's reference to it.
void SetValue(CFMutableDictionaryRef dict, const char* key, CFTypeRef value)
{
  CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  if (k && value)
    CFDictionarySetValue(dict, k, value);
  if (value)
    CFRelease(value);
  if (k)
    CFRelease(k);
}

void SetNumber(CFMutableDictionaryRef dict, const char* key, SInt32 value)
{
  SetValue(dict, key, CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
}

// ---- factory-preset records ----------------------------------------------------------------------------

// An element of the factory-presets array; the host reads its first two fields as an AUPreset.
struct IAUPresetRecord
{
  SInt32 mPresetNumber;
  CFStringRef mPresetName;
  UInt32 mZero;
  CFAllocatorRef mAllocator;
  int64_t mRetainCount;
};

const void* PresetRetain(CFAllocatorRef, const void* value)
{
  auto* record = const_cast<IAUPresetRecord*>(static_cast<const IAUPresetRecord*>(value));
  if (record->mPresetName)
    CFRetain(record->mPresetName);
  record->mRetainCount++;
  return value;
}

void PresetRelease(CFAllocatorRef, const void* value)
{
  auto* record = const_cast<IAUPresetRecord*>(static_cast<const IAUPresetRecord*>(value));
  if (record->mRetainCount <= 0)
    return;
  if (record->mPresetName)
    CFRelease(record->mPresetName);
  if (--record->mRetainCount == 0)
  {
    record->mPresetName = nullptr;
    record->mPresetNumber = 0;
    std::free(record);
  }
}

CFStringRef PresetDescription(const void* value)
{
  const auto* record = static_cast<const IAUPresetRecord*>(value);
  char name[256] = "";
  if (record->mPresetName)
    CFStringGetCString(record->mPresetName, name, sizeof(name), kCFStringEncodingUTF8);
  char text[320];
  std::snprintf(text, sizeof(text), "AUPreset:\npreset number = %d\npreset name = %s",
                static_cast<int>(record->mPresetNumber), name);
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

Boolean PresetEqual(const void* a, const void* b)
{
  const auto* x = static_cast<const IAUPresetRecord*>(a);
  const auto* y = static_cast<const IAUPresetRecord*>(b);
  if (x->mPresetNumber != y->mPresetNumber)
    return false;
  if (!x->mPresetName || !y->mPresetName)
    return x->mPresetName == y->mPresetName;
  return CFStringCompare(x->mPresetName, y->mPresetName, 0) == kCFCompareEqualTo;
}

const CFArrayCallBacks kPresetArrayCallBacks = {0, PresetRetain, PresetRelease, PresetDescription,
                                                PresetEqual};

// A record holding one reference, which the caller owns.
IAUPresetRecord* CreatePresetRecord(int number, CFStringRef name)
{
  auto* record = static_cast<IAUPresetRecord*>(std::calloc(1, sizeof(IAUPresetRecord)));
  if (!record)
    return nullptr;
  record->mPresetNumber = number;
  record->mPresetName = name ? CFStringCreateCopy(nullptr, name) : nullptr;
  record->mRetainCount = 1;
  return record;
}
}  // namespace

CFArrayRef IPlugAU::CreateFactoryPresets() const
{
  const int count = mPresetSlots.GetSize();
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, count, &kPresetArrayCallBacks);
  if (!array)
    return nullptr;
  for (int i = 0; i < count; i++)
  {
    CFStringRef name = CFStringCreateWithCString(nullptr, PresetNameAt(i), kCFStringEncodingUTF8);
    if (IAUPresetRecord* record = CreatePresetRecord(i, name))
    {
      CFArrayAppendValue(array, record);
      PresetRelease(nullptr, record);
    }
    if (name)
      CFRelease(name);
  }
  return array;
}

// ---- ClassInfo ------------------------------------------------------------------------------------------

OSStatus IPlugAU::SaveClassInfo(CFPropertyListRef* outPlist)
{
  if (!outPlist)
    return kAUParamError;
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  if (!dict)
    return kAUCFError;
  SetNumber(dict, "version", GetVersionNumber(false));
  SetNumber(dict, "type", static_cast<SInt32>(GetAUComponentType()));
  SetNumber(dict, "subtype", mUniqueCode);
  SetNumber(dict, "manufacturer", mMakerCode);
  SetValue(dict, "name",
           CFStringCreateWithCString(nullptr, PresetNameAt(mActivePreset), kCFStringEncodingUTF8));
  IDataChunk chunk;
  if (WriteState(chunk))
    SetValue(dict, "data", CFDataCreate(nullptr, chunk.Get(), chunk.ByteCount()));
  *outPlist = dict;
  return noErr;
}

OSStatus IPlugAU::RestoreClassInfo(CFPropertyListRef plist)
{
  // Every key, its type and the data are checked before anything changes.
  if (!plist || CFGetTypeID(plist) != CFDictionaryGetTypeID())
    return kRestoreRefused;
  const auto dict = static_cast<CFDictionaryRef>(plist);

  SInt32 version = 0, type = 0, subtype = 0, manufacturer = 0;
  if (!GetNumber(dict, "version", version) || !GetNumber(dict, "type", type) ||
      !GetNumber(dict, "subtype", subtype) || !GetNumber(dict, "manufacturer", manufacturer))
    return kRestoreRefused;
  if (static_cast<UInt32>(type) != GetAUComponentType() || subtype != mUniqueCode ||
      manufacturer != mMakerCode)
    return kRestoreRefused;

  const auto name = static_cast<CFStringRef>(GetValueOfType(dict, "name", CFStringGetTypeID()));
  if (!name)
    return kRestoreRefused;
  // A name longer than any slot can hold names no slot; the state itself is still good.
  char presetName[IPresetSlot::kNameCapacity] = "";
  const bool nameFitsASlot =
      CFStringGetCString(name, presetName, sizeof(presetName), kCFStringEncodingUTF8);

  const auto data = static_cast<CFDataRef>(GetValueOfType(dict, "data", CFDataGetTypeID()));
  if (!data)
    return kRestoreRefused;
  const CFIndex bytes = CFDataGetLength(data);
  const UInt8* values = CFDataGetBytePtr(data);
  if (bytes > INT32_MAX || (bytes > 0 && !values))
    return kRestoreRefused;

  // The state reader checks the whole chunk (its length, every value finite) before it stores
  // anything, so a refused chunk leaves the parameters as they were.
  IDataChunk chunk;
  chunk.AppendBytes(values, static_cast<int>(bytes));
  if (!StateReadSucceeded(ReadState(chunk, 0)))
    return kRestoreRefused;

  // The saved values replace the named preset's, so the preset is only marked current, not
  // loaded first (the engine hears every value once). Only a slot that holds a preset is chosen:
  // a restore never creates or renames one.
  for (int i = 0; i < mPresetSlots.GetSize(); i++)
    if (nameFitsASlot && mPresetSlots.Get(i)->mStored && !std::strcmp(PresetNameAt(i), presetName))
    {
      mActivePreset = i;
      break;
    }
  OnStateRestored();
  return noErr;
}

}  // namespace iplug
