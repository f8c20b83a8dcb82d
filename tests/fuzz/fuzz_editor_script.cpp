// The host's script reader (what editor --script reads) on any text.

#include <cmath>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "HostCommands.h"
#include "HostEditorScript.h"

namespace
{

bool Printable(const std::string& text)
{
  for (const char c : text)
    if (c < 0x20 || c >= 0x7F)
      return false;
  return true;
}

// A refusal names the script and its line in one short, printable line.
void CheckRefusal(const std::string& error)
{
  FUZZ_CHECK(error.rfind("fuzz:", 0) == 0);
  FUZZ_CHECK(error.size() < 200);
  FUZZ_CHECK(Printable(error));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using EKind = host::ScriptCommand::EKind;
  std::vector<host::ScriptCommand> commands;
  std::string error;
  if (!host::ParseEditorScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz",
                               commands, error))
  {
    CheckRefusal(error);
    return 0;
  }
  // What it accepts can run: lines in order, finite numbers in their ranges, waits within the
  // longest render.
  int line = 0;
  double waited = 0;
  for (const host::ScriptCommand& c : commands)
  {
    FUZZ_CHECK(c.line > line);
    line = c.line;
    FUZZ_CHECK(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.value));
    switch (c.kind)
    {
      case EKind::kWait:
        FUZZ_CHECK(c.value >= 0);
        waited += c.value;
        break;
      case EKind::kResize:
        FUZZ_CHECK(c.x > 0 && c.y > 0);
        break;
      case EKind::kScale:
        FUZZ_CHECK(c.value >= host::kMinBackingScale && c.value <= host::kMaxBackingScale);
        break;
      case EKind::kDown:
        FUZZ_CHECK(c.clicks >= 0);
        break;
      case EKind::kMenu:
        for (const int index : c.menuPath)
          FUZZ_CHECK(index >= 0);
        break;
      case EKind::kKey:
      case EKind::kType:
      case EKind::kText:
      case EKind::kShot:
      case EKind::kParams:
      case EKind::kState:
        FUZZ_CHECK(!c.text.empty());
        break;
      default:
        break;
    }
  }
  FUZZ_CHECK(waited <= host::kMaxRenderSeconds * 1000);
  // The sizes an open editor takes are checked the same way.
  if (!host::CheckScriptSizes(commands, host::EditorSizeLimitsFor(NSMakeSize(928, 683)), "fuzz",
                              error))
    CheckRefusal(error);
  return 0;
}
