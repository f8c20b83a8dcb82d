// The saved-state restore (the ClassInfo property) through the entry points, with dictionaries
// built from any bytes: keys missing, of the wrong type, foreign codes, names that are not
// UTF-8, and state data cut, lengthened or changed.

#include <algorithm>

#include "FuzzUnit.h"

namespace
{
// The value a key gets: the unit's own, another type, a number from the input, or none.
CFTypeRef MakeValue(fuzz::FuzzInput& input, CFTypeRef own)
{
  switch (input.Byte() % 6)
  {
    case 0:
      return nullptr;
    case 1:
    {
      const SInt64 n = static_cast<SInt32>(input.U32());
      return CFNumberCreate(nullptr, kCFNumberSInt64Type, &n);
    }
    case 2:
    {
      const std::span<const uint8_t> bytes = input.Take(input.Byte() % 64);
      const std::string text(bytes.begin(), bytes.end());
      return CFStringCreateWithCString(nullptr, text.c_str(),
                                       kCFStringEncodingUTF8);  // may be null
    }
    case 3:
    {
      const std::span<const uint8_t> bytes = input.Take(input.U16() % 2048);
      return CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
    }
    case 4:  // the unit's own value, its bytes edited when it is data
      if (own && CFGetTypeID(own) == CFDataGetTypeID())
      {
        const auto data = static_cast<CFDataRef>(own);
        std::vector<uint8_t> bytes(CFDataGetBytePtr(data),
                                   CFDataGetBytePtr(data) + CFDataGetLength(data));
        // Grown or cut by up to 128 bytes, never below empty.
        const int change = static_cast<int8_t>(input.Byte()) / 8 * 8;
        bytes.resize(change < 0 ? bytes.size() - std::min(bytes.size(), size_t(-change))
                                : bytes.size() + size_t(change));
        for (int edits = input.Byte() % 8; edits > 0 && !bytes.empty(); edits--)
          bytes[input.U16() % bytes.size()] = input.Byte();
        return CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
      }
      [[fallthrough]];
    default:
      return own ? CFRetain(own) : nullptr;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::RunOnInstrument(
      data, size,
      [](fuzz::FuzzInput& input, host::HostedUnit& unit)
      {
        CFPropertyListRef own = nullptr;
        FUZZ_CHECK(unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, own) == noErr);
        FUZZ_CHECK(own && CFGetTypeID(own) == CFDictionaryGetTypeID());

        // Mostly a dictionary; sometimes anything else a host might pass.
        CFTypeRef plist = nullptr;
        if (input.Byte() % 16 == 0)
          plist = MakeValue(input, nullptr);
        else
        {
          CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
              nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
          for (const char* key : {"version", "type", "subtype", "manufacturer", "name", "data"})
          {
            CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
            if (CFTypeRef value =
                    MakeValue(input, CFDictionaryGetValue(static_cast<CFDictionaryRef>(own), k)))
            {
              CFDictionarySetValue(dict, k, value);
              CFRelease(value);
            }
            CFRelease(k);
          }
          plist = dict;
        }

        const std::vector<AudioUnitParameterValue> before = fuzz::ParameterValues(unit);
        const OSStatus status =
            unit.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, plist);
        if (status != noErr)
          FUZZ_CHECK(fuzz::ParameterValues(unit) == before);  // refused: nothing changed
        else
          for (AudioUnitParameterID id : fuzz::ParameterIds(unit))
            fuzz::CheckParameterInRange(unit, id);
        // Whatever was restored saves again as a state the unit accepts.
        CFPropertyListRef saved = nullptr;
        FUZZ_CHECK(unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, saved) ==
                   noErr);
        FUZZ_CHECK(unit.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, saved) ==
                   noErr);
        CFRelease(saved);
        if (plist)
          CFRelease(plist);
        CFRelease(own);
      });
  return 0;
}
