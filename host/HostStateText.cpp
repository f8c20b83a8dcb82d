// The text form of a unit's saved state, as "state save" writes it and "render --state" reads it.
//
// A state file is text, one "key value" pair per line, in this order:
//   quillotron-state 1
//   version <the unit's packed version, decimal>
//   type <four characters>        e.g. aumu
//   subtype <four characters>
//   manufacturer <four characters>
//   name <the current preset's name, to the end of the line>
//   data <the unit's state chunk in base64>
// It carries the unit's saved state (its ClassInfo) unchanged; the unit itself decides whether it
// accepts it.

#include "HostStateText.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "HostText.h"
#include "HostWords.h"

namespace host
{

namespace
{
constexpr const char* kMagic = "quillotron-state 1";
const char* const kNumberKeys[] = {"version", "type", "subtype", "manufacturer"};
}  // namespace

bool WriteStateText(CFDictionaryRef dict, std::string& text, std::string& error)
{
  std::ostringstream out;
  out << kMagic << "\n";
  for (const char* key : kNumberKeys)
  {
    const void* v = DictionaryValue(dict, key);
    SInt32 n = 0;
    if (!v || CFGetTypeID(v) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt32Type, &n))
    {
      error = std::string("the plug-in's state has no number '") + key + "'";
      return false;
    }
    out << key << " "
        << (key == kNumberKeys[0] ? std::to_string(n) : FourCCText(static_cast<UInt32>(n))) << "\n";
  }
  const void* name = DictionaryValue(dict, "name");
  const void* data = DictionaryValue(dict, "data");
  if (!name || CFGetTypeID(name) != CFStringGetTypeID() || !data ||
      CFGetTypeID(data) != CFDataGetTypeID())
  {
    error = "the plug-in's state lacks its name or data";
    return false;
  }
  const auto bytes = static_cast<CFDataRef>(data);
  const UInt8* p = CFDataGetBytePtr(bytes);
  out << "name " << StringOf(static_cast<CFStringRef>(name)) << "\n";
  out << "data " << Base64Encode(std::vector<uint8_t>(p, p + CFDataGetLength(bytes))) << "\n";
  text = out.str();
  return true;
}

CFMutableDictionaryRef ParseStateText(const std::string& text, const std::string& path,
                                      std::string& error)
{
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kMagic)
  {
    error = path + " is not a state file written by quillotron-host";
    return nullptr;
  }
  std::map<std::string, std::string> fields;
  while (std::getline(in, line))
  {
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    if (key.empty())
      continue;
    if (fields.count(key))
    {
      error = path + ": '" + Excerpt(key) + "' appears twice";  // the file's word, escaped
      return nullptr;
    }
    fields[key] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  for (const char* key : {"version", "type", "subtype", "manufacturer", "name", "data"})
    if (!fields.count(key))
    {
      error = path + ": '" + key + "' is missing";
      return nullptr;
    }

  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // Every failure drops the dictionary and says why; no null object reaches a CoreFoundation call.
  auto refuse = [&](const std::string& why) -> CFMutableDictionaryRef
  {
    error = path + ": " + why;
    if (dict)
      CFRelease(dict);
    return nullptr;
  };
  // Stores a value just created under a key; false when it could not be created.
  auto set = [&](const char* key, CFTypeRef value)
  {
    CFStringRef k =
        value ? CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8) : nullptr;
    if (k)
    {
      CFDictionarySetValue(dict, k, value);
      CFRelease(k);
    }
    if (value)
      CFRelease(value);
    return k != nullptr;
  };
  if (!dict)
    return refuse("out of memory");
  for (const char* key : kNumberKeys)
  {
    const std::string& text = fields[key];
    SInt32 n = 0;
    if (key == kNumberKeys[0])
    {
      char* end = nullptr;
      n = static_cast<SInt32>(std::strtol(text.c_str(), &end, 10));
      if (text.empty() || *end)
        return refuse("the version is not a number");
    }
    else
    {
      if (text.size() != 4)
        return refuse(std::string("'") + key + "' is not a four-character code");
      for (char c : text)
        n = static_cast<SInt32>((static_cast<UInt32>(n) << 8) | static_cast<UInt8>(c));
    }
    if (!set(key, CFNumberCreate(nullptr, kCFNumberSInt32Type, &n)))
      return refuse("out of memory");
  }
  if (!set("name",
           CFStringCreateWithCString(nullptr, fields["name"].c_str(), kCFStringEncodingUTF8)))
    return refuse("the name is not valid UTF-8");
  std::vector<uint8_t> bytes;
  if (!Base64Decode(fields["data"], bytes))
    return refuse("the data is not base64");
  if (!set("data", CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()))))
    return refuse("out of memory");
  return dict;
}

}  // namespace host
