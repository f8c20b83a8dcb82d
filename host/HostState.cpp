// quillotron-host state save, and the restore behind render --state.

#include <cstdio>
#include <vector>

#include "HostCommands.h"
#include "HostOverwrites.h"
#include "HostStateText.h"
#include "HostedUnit.h"
#include "OutputFile.h"
#include "PrintablePath.h"
#include "RegularFile.h"
#include "TextOffOutputs.h"

namespace host
{

namespace
{
constexpr uint64_t kMaxStateFileBytes = 1 << 20;  // a state file is a few kilobytes
}  // namespace

// Returns 0 or 1 as an exit status and prints its own message, so a caller only tests for
// non-zero. SetUpUnit runs it before ApplySettings, which lets a --set value override the one in
// the file.
int RestoreStateFile(HostedUnit& unit, const std::string& path)
{
  std::string error;
  std::vector<uint8_t> bytes;
  // A failed read is turned into the same null that a failed parse gives, so one test covers both
  // and error holds the reason.
  CFMutableDictionaryRef dict = files::ReadRegularFile(path, kMaxStateFileBytes, bytes, error)
                                    ? ParseStateText(std::string(bytes.begin(), bytes.end()),
                                                     files::PrintablePath(path), error)
                                    : nullptr;
  if (!dict)
  {
    std::fprintf(stderr, "quillotron-host: %s\n", error.c_str());
    return 1;
  }
  const CFPropertyListRef state = dict;
  const OSStatus status = unit.Set(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
  // Released before the status is tested, so a refused state drops the reference from
  // ParseStateText as well.
  CFRelease(dict);
  if (status != noErr)
  {
    std::fprintf(stderr,
                 "quillotron-host: the plug-in refused the state in %s (status %d): damaged, or "
                 "another plug-in's\n",
                 files::PrintablePath(path).c_str(), static_cast<int>(status));
    return 1;
  }
  return 0;
}

// Expects an output that is already open, and leaves printing the message to the caller.
bool SaveStateFile(HostedUnit& unit, files::OutputFile& output, const std::string& path,
                   std::string& error)
{
  CFPropertyListRef state = nullptr;
  // A null state fails even when the status is noErr; the message then shows status 0.
  if (OSStatus status = unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state);
      status || !state)
  {
    output.Abandon();
    error = "the plug-in gave no state (status " + std::to_string(status) + ")";
    return false;
  }
  std::string text;
  const bool ok = WriteStateText(state, text, error);
  // The text holds its own copy by now, so the state is released whether or not the conversion
  // worked.
  CFRelease(state);
  if (!ok)
    output.Abandon();
  return ok && files::WriteWholeFile(output, path, text, error);
}

int RunStateSave(const HostOptions& options)
{
  if (int status = RefuseOverwrites(options, {{"state save", options.mPositional}}, {}))
    return status;
  // Opened first, so a path that cannot be written is refused before the plug-in is loaded.
  files::OutputFile output;
  std::string error;
  // KeepTextOffOutputs is reached only once the output is open.
  if (!output.Open(options.mPositional, error) || !files::KeepTextOffOutputs({&output}, error))
  {
    Say(error);
    return 1;
  }
  auto unit = OpenUnitOrSay(options);
  if (!unit)
    return 1;
  // No Configure or Initialize comes before this: the command renders nothing and needs just the
  // unit's values.
  if (ApplySettings(*unit, options) != 0)
    return 1;
  if (!SaveStateFile(*unit, output, options.mPositional, error))
  {
    Say(error);
    return 1;
  }
  std::printf("state written to %s\n", files::PrintablePath(options.mPositional).c_str());
  return 0;
}

}  // namespace host
