#include "HostOptions.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace host
{

namespace
{
bool ParseDouble(const char* text, double& out)
{
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (end == text || *end || errno || !std::isfinite(v))
    return false;
  out = v;
  return true;
}

bool ParseInt(const char* text, long lo, long hi, long& out)
{
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end || errno || v < lo || v > hi)
    return false;
  out = v;
  return true;
}
}  // namespace

std::string HostUsage(const std::string& command)
{
  static const struct
  {
    const char* command;
    const char* usage;
  } kCommands[] = {
      {"render",
       "  quillotron-host render --midi IN.mid --out OUT.wav [--rate HZ] [--block FRAMES] "
       "[--tail SECONDS]\n"
       "                         [--set INDEX=VALUE]... [--seed N] [--state FILE] [--plugin "
       "PATH]\n"
       "                         [--entry factory|component]\n"},
      {"info", "  quillotron-host info [--plugin PATH] [--entry factory|component]\n"},
      {"state", "  quillotron-host state save FILE [--set INDEX=VALUE]... [--plugin PATH]\n"},
      {"validate", "  quillotron-host validate [--plugin PATH] [--entry factory|component]\n"},
      {"editor",
       "  quillotron-host editor [--plugin PATH] [--entry factory|component] [--state FILE]\n"
       "                         [--midi IN.mid [--loop]] [--out OUT.wav] [--rate HZ] "
       "[--block FRAMES]\n"
       "  quillotron-host editor --headless [--scale S] [--script FILE] [--shot FILE.png]\n"
       "                         [--log FILE] [--measure-redraw N] and the options above\n"},
  };
  std::string text = "usage:\n";
  for (const auto& c : kCommands)
    if (command.empty() || command == c.command)
      text += c.usage;
  text += command.empty() ? "  quillotron-host --help | COMMAND --help\n" : "";
  return text + "PATH is a plug-in module or the .component bundle folder around it.\n";
}

std::string DefaultPluginPath(const char* argv0)
{
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string path =
      n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string(argv0 ? argv0 : "");
  // Built, the host lives in <build>/host/ and the bundle folder in <build>/; installed, the host
  // lives in <prefix>/bin/ and the bundle folder in <prefix>/lib/quillotron/.
  for (int up = 0; up < 2; up++)
  {
    const size_t slash = path.rfind('/');
    path = slash == std::string::npos ? "." : path.substr(0, slash);
  }
  const std::string module = "/Quillotron.component/Contents/MacOS/Quillotron";
  const std::string installed = path + "/lib/quillotron" + module;
  return access((path + module).c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0
             ? installed
             : path + module;
}

bool IsHelpFlag(const char* arg) { return !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"); }

bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error)
{
  if (argc < 2)
  {
    error = "no command given";
    return false;
  }
  options.mCommand = argv[1];
  if (IsHelpFlag(argv[1]) || options.mCommand == "help")
  {
    options.mCommand.clear();
    options.mHelp = true;
    return true;
  }
  const bool known = options.mCommand == "render" || options.mCommand == "info" ||
                     options.mCommand == "state" || options.mCommand == "validate";
  // A command's own --help wins over everything else on its line.
  for (int k = 2; known && k < argc; k++)
    if (IsHelpFlag(argv[k]))
    {
      options.mHelp = true;
      return true;
    }
  int i = 2;
  if (options.mCommand == "state")
  {
    if (argc < 4 || std::strcmp(argv[2], "save") != 0)
    {
      error = "expected: state save FILE";
      return false;
    }
    options.mSubCommand = argv[2];
    options.mPositional = argv[3];
    i = 4;
  }
  else if (!known)
  {
    error = "unknown command '" + options.mCommand + "'";
    return false;
  }

  for (; i < argc; i++)
  {
    const std::string flag = argv[i];
    if (i + 1 >= argc)
    {
      error = "option " + flag + " needs a value";
      return false;
    }
    const char* value = argv[++i];
    long number = 0;
    if (flag == "--midi")
      options.mMidiPath = value;
    else if (flag == "--out")
      options.mOutPath = value;
    else if (flag == "--state")
      options.mStatePath = value;
    else if (flag == "--plugin")
      options.mPluginPath = value;
    else if (flag == "--entry")
    {
      if (!std::strcmp(value, "factory"))
        options.mRoute = EntryRoute::kFactory;
      else if (!std::strcmp(value, "component"))
        options.mRoute = EntryRoute::kComponent;
      else
      {
        error = "--entry takes 'factory' or 'component'";
        return false;
      }
    }
    else if (flag == "--rate")
    {
      if (!ParseDouble(value, options.mSampleRate) || options.mSampleRate < 8000.0 ||
          options.mSampleRate > 384000.0)
      {
        error = "--rate takes a sample rate from 8000 to 384000";
        return false;
      }
    }
    else if (flag == "--block")
    {
      if (!ParseInt(value, 1, 8192, number))
      {
        error = "--block takes a frame count from 1 to 8192";
        return false;
      }
      options.mBlockFrames = static_cast<int>(number);
    }
    else if (flag == "--tail")
    {
      if (!ParseDouble(value, options.mTailSeconds) || options.mTailSeconds < 0.0 ||
          options.mTailSeconds > 600.0)
      {
        error = "--tail takes seconds from 0 to 600";
        return false;
      }
    }
    else if (flag == "--seed")
    {
      if (!ParseInt(value, 0, UINT_MAX, number))
      {
        error = "--seed takes a whole number";
        return false;
      }
      options.mHasSeed = true;
      options.mSeed = static_cast<unsigned>(number);
    }
    else if (flag == "--set")
    {
      const char* eq = std::strchr(value, '=');
      double v = 0.0;
      if (!eq || !ParseInt(std::string(value, eq).c_str(), 0, INT_MAX, number) ||
          !ParseDouble(eq + 1, v))
      {
        error = std::string("--set takes INDEX=VALUE, not '") + value + "'";
        return false;
      }
      options.mSettings.emplace_back(static_cast<int>(number), v);
    }
    else
    {
      error = "unknown option " + flag;
      return false;
    }
  }

  if (options.mCommand == "render" && (options.mMidiPath.empty() || options.mOutPath.empty()))
  {
    error = "render needs --midi and --out";
    return false;
  }
  if (options.mPluginPath.empty())
    options.mPluginPath = DefaultPluginPath(argv[0]);
  return true;
}

}  // namespace host
