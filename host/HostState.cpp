// quillotron-host state save, and the restore behind render --state.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "HostCommands.h"
#include "HostOverwrites.h"
#include "HostStateText.h"
#include "HostedUnit.h"
#include "RegularFile.h"

namespace host
{

namespace
{
constexpr uint64_t kMaxStateFileBytes = 1 << 20;  // a state file is a few kilobytes
}  // namespace

int RestoreStateFile(HostedUnit& unit, const std::string& path)
{
  std::string error;
  std::vector<uint8_t> bytes;
  CFMutableDictionaryRef dict =
      files::ReadRegularFile(path, kMaxStateFileBytes, bytes, error)
          ? ParseStateText(std::string(bytes.begin(), bytes.end()), path, error)
          : nullptr;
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
  // The first failure's reason, as render gives it for its WAV file.
  std::FILE* out = std::fopen(path.c_str(), "w");
  auto reason = [] { return errno ? errno : EIO; };
  int why = out ? 0 : reason();
  if (out && std::fwrite(text.data(), 1, text.size(), out) != text.size())
    why = reason();
  if (out && std::fclose(out) != 0 && !why)
    why = reason();
  if (why)
  {
    std::fprintf(stderr, "quillotron-host: cannot write %s: %s\n", path.c_str(),
                 std::strerror(why));
    return 1;
  }
  return 0;
}

int RunStateSave(const HostOptions& options)
{
  if (int status = RefuseOverwrites(options, {{"state save", options.mPositional}}, {}))
    return status;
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
