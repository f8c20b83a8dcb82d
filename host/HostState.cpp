// quillotron-host state save, and the restore behind render --state.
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

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "HostCommands.h"
#include "HostText.h"
#include "HostedUnit.h"

namespace host
{

namespace
{
constexpr const char* kMagic = "quillotron-state 1";
const char* const kNumberKeys[] = {"version", "type", "subtype", "manufacturer"};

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
      error = std::string("the plug-in's state has no number \"") + key + "\"";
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

// Reads a state file into a new dictionary; null with a message for anything damaged.
CFMutableDictionaryRef ReadStateText(const std::string& path, std::string& error)
{
  std::ifstream in(path);
  if (!in)
  {
    error = "cannot read state file " + path;
    return nullptr;
  }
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
      error = path + ": \"" + key + "\" appears twice";
      return nullptr;
    }
    fields[key] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  for (const char* key : {"version", "type", "subtype", "manufacturer", "name", "data"})
    if (!fields.count(key))
    {
      error = path + ": \"" + key + "\" is missing";
      return nullptr;
    }

  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  auto set = [&](const char* key, CFTypeRef value)
  {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFDictionarySetValue(dict, k, value);
    CFRelease(k);
    CFRelease(value);
  };
  for (const char* key : kNumberKeys)
  {
    const std::string& text = fields[key];
    SInt32 n = 0;
    if (key == kNumberKeys[0])
    {
      char* end = nullptr;
      n = static_cast<SInt32>(std::strtol(text.c_str(), &end, 10));
      if (text.empty() || *end)
      {
        error = path + ": the version is not a number";
        CFRelease(dict);
        return nullptr;
      }
    }
    else
    {
      if (text.size() != 4)
      {
        error = path + ": \"" + key + "\" is not a four-character code";
        CFRelease(dict);
        return nullptr;
      }
      for (char c : text)
        n = static_cast<SInt32>((static_cast<UInt32>(n) << 8) | static_cast<UInt8>(c));
    }
    set(key, CFNumberCreate(nullptr, kCFNumberSInt32Type, &n));
  }
  set("name", CFStringCreateWithCString(nullptr, fields["name"].c_str(), kCFStringEncodingUTF8));
  std::vector<uint8_t> bytes;
  if (!Base64Decode(fields["data"], bytes))
  {
    error = path + ": the data is not base64";
    CFRelease(dict);
    return nullptr;
  }
  set("data", CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size())));
  return dict;
}
}  // namespace

int RestoreStateFile(HostedUnit& unit, const std::string& path)
{
  std::string error;
  CFMutableDictionaryRef dict = ReadStateText(path, error);
  if (!dict)
  {
    std::fprintf(stderr, "quillotron-host: %s\n", error.c_str());
    return 1;
  }
  const CFPropertyListRef state = dict;
  const OSStatus status = unit.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
  CFRelease(dict);
  if (status != noErr)
  {
    std::fprintf(stderr,
                 "quillotron-host: the plug-in refused the state in %s (status %d): damaged, or "
                 "another plug-in's\n",
                 path.c_str(), static_cast<int>(status));
    return 1;
  }
  return 0;
}

int SaveStateFile(HostedUnit& unit, const std::string& path)
{
  CFPropertyListRef state = nullptr;
  std::string error;
  if (OSStatus status = unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
      status || !state)
  {
    std::fprintf(stderr, "quillotron-host: the plug-in gave no state (status %d)\n",
                 static_cast<int>(status));
    return 1;
  }
  std::string text;
  const bool ok = WriteStateText(state, text, error);
  CFRelease(state);
  if (!ok)
  {
    std::fprintf(stderr, "quillotron-host: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(path);
  out << text;
  out.close();
  if (!out)
  {
    std::fprintf(stderr, "quillotron-host: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

int RunStateSave(const HostOptions& options)
{
  auto unit = OpenUnitOrSay(options);
  if (!unit)
    return 1;
  if (ApplySettings(*unit, options) != 0)
    return 1;
  if (SaveStateFile(*unit, options.mPositional) != 0)
    return 1;
  std::printf("state written to %s\n", options.mPositional.c_str());
  return 0;
}

}  // namespace host
