// The host's state text reader (what render --state reads) on any text.

#include <string>

#include "FuzzInput.h"
#include "HostStateText.h"
#include "HostText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const CFIndex liveBefore = CFCompatLiveObjectCount();
  std::string error;
  CFMutableDictionaryRef dict =
      host::ParseStateText(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
  if (!dict)
    FUZZ_CHECK(error.rfind("fuzz", 0) == 0);  // the message names the file
  else
  {
    // Whatever it accepts is a whole ClassInfo dictionary, and writes back out.
    for (const char* key : {"version", "type", "subtype", "manufacturer"})
    {
      const void* value = host::DictionaryValue(dict, key);
      FUZZ_CHECK(value && CFGetTypeID(value) == CFNumberGetTypeID());
    }
    const void* name = host::DictionaryValue(dict, "name");
    const void* bytes = host::DictionaryValue(dict, "data");
    FUZZ_CHECK(name && CFGetTypeID(name) == CFStringGetTypeID());
    FUZZ_CHECK(bytes && CFGetTypeID(bytes) == CFDataGetTypeID());
    std::string text;
    FUZZ_CHECK(host::WriteStateText(dict, text, error));
    CFRelease(dict);
  }
  FUZZ_CHECK(CFCompatLiveObjectCount() == liveBefore);  // nothing leaked either way
  return 0;
}
