#include "HostOptions.h"

#include "HostEditorScript.h"  // the backing scales an editor takes
#include "HostWords.h"
#include "PrintablePath.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host
{

namespace
{

enum class EOption
{
  kMidi,
  kOut,
  kRate,
  kBlock,
  kTail,
  kSet,
  kSeed,
  kState,
  kPlugin,
  kEntry,
  kHeadless,
  kLoop,
  kScale,
  kScript,
  kShot,
  kLog,
  kMeasureRedraw,
};

// What an option's value must be; the parser checks it and the help and errors describe it.
enum class EValue
{
  kFlag,     // no value
  kText,     // a file or path, taken as it is
  kWhole,    // a whole number in [low, high]
  kNumber,   // a number in [low, high]
  kEntry,    // factory or component
  kSetting,  // INDEX=VALUE
};

struct OptionRow
{
  EOption id;
  const char* name;         // as typed: "--rate"
  const char* placeholder;  // the value in the usage: "HZ"; "" for a flag
  EValue value;
  double low, high;
  const char* help;         // what it does, for the help
  const char* fallback;     // its default, for the help; null when it has none to show
  const char* needs;        // the option it works only beside: "--headless"; null for none
  bool repeatable = false;  // may be given more than once (each value kept); else once at most
};

constexpr OptionRow kOptions[] = {
    {EOption::kMidi, "--midi", "IN.mid", EValue::kText, 0, 0, "the Standard MIDI File to play",
     nullptr, nullptr},
    {EOption::kOut, "--out", "OUT.wav", EValue::kText, 0, 0,
     "the 32-bit float stereo WAV file to write", nullptr, nullptr},
    {EOption::kRate, "--rate", "HZ", EValue::kWhole, 8000, 384000, "sample rate in Hz", "48000",
     nullptr},
    {EOption::kBlock, "--block", "FRAMES", EValue::kWhole, 1, 8192, "frames per render call", "512",
     nullptr},
    {EOption::kTail, "--tail", "SECONDS", EValue::kNumber, 0, 600,
     "seconds rendered after the MIDI file ends", "2", nullptr},
    {EOption::kSet, "--set", "INDEX=VALUE", EValue::kSetting, 0, 0,
     "sets parameter INDEX (the id `info` lists) to VALUE in its own units", nullptr, nullptr,
     true},
    {EOption::kSeed, "--seed", "N", EValue::kWhole, 0, UINT_MAX,
     "seeds rand() before the plug-in opens, for the instrument's noise", nullptr, nullptr},
    {EOption::kState, "--state", "FILE", EValue::kText, 0, 0,
     "restores a state file written by `state save` first", nullptr, nullptr},
    {EOption::kPlugin, "--plugin", "PATH", EValue::kText, 0, 0,
     "the plug-in: a .component bundle folder or the module in it", nullptr, nullptr},
    {EOption::kEntry, "--entry", "factory|component", EValue::kEntry, 0, 0,
     "the entry point the plug-in is opened through", "factory", nullptr},
    {EOption::kHeadless, "--headless", "", EValue::kFlag, 0, 0,
     "no window: the editor runs on a virtual clock, driven by --script", nullptr, nullptr},
    {EOption::kLoop, "--loop", "", EValue::kFlag, 0, 0,
     "plays the MIDI file again from its start each time it ends", nullptr, "--midi"},
    {EOption::kScale, "--scale", "S", EValue::kNumber, kMinBackingScale, kMaxBackingScale,
     "the screen's backing scale", "1", "--headless"},
    {EOption::kScript, "--script", "FILE", EValue::kText, 0, 0,
     "the events to run, one a line (host/README.md lists them)", nullptr, "--headless"},
    {EOption::kShot, "--shot", "FILE.png", EValue::kText, 0, 0,
     "writes the last presented frame at the end", nullptr, "--headless"},
    {EOption::kLog, "--log", "FILE", EValue::kText, 0, 0,
     "writes what the editor asked of the platform, a JSON object a line", nullptr, "--headless"},
    {EOption::kMeasureRedraw, "--measure-redraw", "N", EValue::kWhole, 1, 100000,
     "times N redraws of the whole editor and of one control, after the script", nullptr,
     "--headless"},
};

struct CommandRow
{
  const char* name;     // as typed; "--version" for the host's version
  const char* summary;  // one line for the host's help
  const char* usage;    // the usage lines after "quillotron-host "
  std::vector<EOption> options;
  std::vector<EOption> required;  // among options
};

const CommandRow kCommands[] = {
    {"render",
     "plays a Standard MIDI File into the plug-in and writes the audio to a WAV file",
     "render --midi IN.mid --out OUT.wav [OPTION]...",
     {EOption::kMidi, EOption::kOut, EOption::kRate, EOption::kBlock, EOption::kTail, EOption::kSet,
      EOption::kSeed, EOption::kState, EOption::kPlugin, EOption::kEntry},
     {EOption::kMidi, EOption::kOut}},
    {"info",
     "prints the plug-in's name, version and I/O, then each parameter as JSON",
     "info [OPTION]...",
     {EOption::kPlugin, EOption::kEntry},
     {}},
    {"state",
     "writes the plug-in's saved state, after any --set, to a text file",
     "state save FILE [OPTION]...",
     {EOption::kSet, EOption::kPlugin, EOption::kEntry},
     {}},
    {"validate",
     "checks the plug-in as a host would: one PASS or FAIL line per check",
     "validate [OPTION]...",
     {EOption::kPlugin, EOption::kEntry},
     {}},
    {"editor",
     "opens the plug-in's editor in a window, or headless, driven by a script",
     "editor [OPTION]...                 in a window, until it is closed\n"
     "  quillotron-host editor --headless [OPTION]...      without one, for scripts and shots",
     {EOption::kPlugin, EOption::kEntry, EOption::kState, EOption::kMidi, EOption::kLoop,
      EOption::kOut, EOption::kRate, EOption::kBlock, EOption::kHeadless, EOption::kScale,
      EOption::kScript, EOption::kShot, EOption::kLog, EOption::kMeasureRedraw},
     {}},
    {"--version",
     "prints the host's version and the plug-in's",
     "--version [OPTION]...",
     {EOption::kPlugin, EOption::kEntry},
     {}},
};

const CommandRow* FindCommand(const std::string& name)
{
  for (const CommandRow& c : kCommands)
    if (name == c.name)
      return &c;
  return nullptr;
}

const OptionRow& RowOf(EOption id)
{
  return *std::find_if(std::begin(kOptions), std::end(kOptions),
                       [id](const OptionRow& o) { return o.id == id; });
}

const OptionRow* FindOption(const std::string& name)
{
  for (const OptionRow& o : kOptions)
    if (name == o.name)
      return &o;
  return nullptr;
}

bool Takes(const CommandRow& command, EOption id)
{
  return std::find(command.options.begin(), command.options.end(), id) != command.options.end();
}

std::string NumberText(double v)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// What the option's value must be, for its help and its error.
std::string ValueText(const OptionRow& o)
{
  switch (o.value)
  {
    case EValue::kFlag:
      return "no value";
    case EValue::kText:
      return std::string("a ") + o.placeholder;
    case EValue::kWhole:
      return "a whole number from " + NumberText(o.low) + " to " + NumberText(o.high);
    case EValue::kNumber:
      return "a number from " + NumberText(o.low) + " to " + NumberText(o.high);
    case EValue::kEntry:
      return "'factory' or 'component'";
    case EValue::kSetting:
      return "INDEX=VALUE";
  }
  return "";
}

// Checks a value against its option's kind; false when it does not fit.
bool ParseValue(const OptionRow& o, const char* text, double& number)
{
  switch (o.value)
  {
    case EValue::kFlag:
    case EValue::kText:
    case EValue::kSetting:
      return true;
    case EValue::kEntry:
      return !std::strcmp(text, "factory") || !std::strcmp(text, "component");
    case EValue::kWhole:
      return ParseDecimalWord(text, number) && number == std::floor(number) && number >= o.low &&
             number <= o.high;
    case EValue::kNumber:
      return ParseDecimalWord(text, number) && number >= o.low && number <= o.high;
  }
  return false;
}

// INDEX=VALUE: a whole number from 0, then a number, each a decimal word as any option's value.
bool ParseSetting(const char* text, std::pair<int, double>& setting)
{
  const char* eq = std::strchr(text, '=');
  double index = 0;
  if (!eq || !ParseDecimalWord(std::string(text, eq), index) || index != std::floor(index) ||
      index < 0 || index > INT_MAX || !ParseDecimalWord(eq + 1, setting.second))
    return false;
  setting.first = static_cast<int>(index);
  return true;
}

// Stores a checked value; false only for a --set that does not read as INDEX=VALUE.
bool Store(EOption id, const char* text, double number, HostOptions& options)
{
  switch (id)
  {
    case EOption::kMidi:
      options.mMidiPath = text;
      break;
    case EOption::kOut:
      options.mOutPath = text;
      break;
    case EOption::kRate:
      options.mSampleRate = number;
      break;
    case EOption::kBlock:
      options.mBlockFrames = static_cast<int>(number);
      break;
    case EOption::kTail:
      options.mTailSeconds = number;
      break;
    case EOption::kSet:
    {
      std::pair<int, double> setting;
      if (!ParseSetting(text, setting))
        return false;
      options.mSettings.push_back(setting);
      break;
    }
    case EOption::kSeed:
      options.mHasSeed = true;
      options.mSeed = static_cast<unsigned>(number);
      break;
    case EOption::kState:
      options.mStatePath = text;
      break;
    case EOption::kPlugin:
      options.mPluginPath = text;
      break;
    case EOption::kEntry:
      options.mRoute =
          !std::strcmp(text, "factory") ? EntryRoute::kFactory : EntryRoute::kComponent;
      break;
    case EOption::kHeadless:
      options.mHeadless = true;
      break;
    case EOption::kLoop:
      options.mLoop = true;
      break;
    case EOption::kScale:
      options.mBackingScale = number;
      break;
    case EOption::kScript:
      options.mScriptPath = text;
      break;
    case EOption::kShot:
      options.mShotPath = text;
      break;
    case EOption::kLog:
      options.mLogPath = text;
      break;
    case EOption::kMeasureRedraw:
      options.mMeasureFrames = static_cast<int>(number);
      break;
  }
  return true;
}

std::string Joined(const std::vector<std::string>& names)
{
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// One help line per option: the option and its value, then what it does from a fixed column,
// wrapped to stay within a terminal's width.
std::string HelpLine(const std::string& head, const std::string& help)
{
  constexpr size_t kColumn = 29, kWidth = 100;
  std::string text = "  " + head;
  text += head.size() + 2 < kColumn ? std::string(kColumn - head.size() - 2, ' ')
                                    : "\n" + std::string(kColumn, ' ');
  size_t width = kColumn;
  for (size_t at = 0; at < help.size();)
  {
    size_t end = help.find(' ', at);
    end = end == std::string::npos ? help.size() : end;
    if (width > kColumn && width + 1 + (end - at) > kWidth)
    {
      text += "\n" + std::string(kColumn, ' ');
      width = kColumn;
    }
    else if (width > kColumn)
    {
      text += ' ';
      width++;
    }
    text += help.substr(at, end - at);
    width += end - at;
    at = end + 1;
  }
  return text + "\n";
}

// The plug-in a host loads when none is named is looked for beside it (in its build folder, or
// where it is installed): the help names the one it found, or says that there is none.
std::string DefaultPluginText(const std::string& path)
{
  const std::string printed = files::PrintablePath(path);
  return access(path.c_str(), F_OK) == 0 ? printed : printed + " (missing)";
}

std::string CommandHelp(const CommandRow& command, const std::string& defaultPlugin)
{
  std::string summary = command.summary;
  summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
  std::string text = std::string("usage:\n  quillotron-host ") + command.usage + "\n\n" + summary +
                     ".\n\noptions:\n";
  for (EOption id : command.options)
  {
    const OptionRow& o = RowOf(id);
    const bool required =
        std::find(command.required.begin(), command.required.end(), id) != command.required.end();
    std::string help = o.help;
    if (o.value == EValue::kWhole || o.value == EValue::kNumber)
      help += ": " + ValueText(o);
    std::string notes;
    auto note = [&](const std::string& n) { notes += (notes.empty() ? "" : "; ") + n; };
    if (o.fallback)
      note(std::string("default ") + o.fallback);
    if (id == EOption::kPlugin)
      note("default " + DefaultPluginText(defaultPlugin));
    if (required)
      note("required");
    if (o.repeatable)
      note("repeatable");
    text += HelpLine(std::string(o.name) + (*o.placeholder ? " " : "") + o.placeholder,
                     (o.needs ? std::string("with ") + o.needs + ": " : std::string()) + help +
                         (notes.empty() ? "" : " (" + notes + ")"));
  }
  return text + HelpLine("-h, --help", "prints this help");
}

std::string GeneralHelp(const std::string& defaultPlugin)
{
  std::string text =
      "usage:\n"
      "  quillotron-host COMMAND [OPTION]...\n"
      "  quillotron-host COMMAND --help        the command's options, with their defaults\n"
      "  quillotron-host --version [--plugin PATH]\n"
      "  quillotron-host --help | -h | help\n"
      "\ncommands:\n";
  for (const CommandRow& c : kCommands)
    if (c.name[0] != '-')
      text += "  " + std::string(c.name) + std::string(10 - std::strlen(c.name), ' ') + c.summary +
              "\n";
  return text +
         "\n--version prints the host's version and the plug-in's.\n"
         "PATH is a plug-in's .component bundle folder or the module in it; by default\n"
         "the one beside this host: " +
         DefaultPluginText(defaultPlugin) + "\n";
}

}  // namespace

std::string HostUsage(const std::string& command, const std::string& defaultPlugin)
{
  const CommandRow* row = command.empty() ? nullptr : FindCommand(command);
  return row ? CommandHelp(*row, defaultPlugin) : GeneralHelp(defaultPlugin);
}

std::string DefaultPluginPath(const char* argv0)
{
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  const std::string path =
      n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string(argv0 ? argv0 : "");
  // Built, the host lives in <build>/host/ and the bundle folder in <build>/; installed, the host
  // lives in <prefix>/bin/ and the bundle folder in <prefix>/lib/quillotron/. The host's folder
  // says which of the two it looks in, so a missing bundle is named where it belongs.
  auto parent = [](const std::string& p)
  {
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
  };
  const std::string folder = parent(path);
  const bool installed = folder.substr(folder.rfind('/') + 1) == "bin";
  const std::string bundle = "/Quillotron.component";
  return parent(folder) + (installed ? "/lib/quillotron" : "") + bundle;
}

bool IsHelpFlag(const char* arg) { return !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"); }

bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error)
{
  if (argc < 2)
  {
    error = "no command given";
    return false;
  }
  const std::string first = argv[1];
  if (IsHelpFlag(argv[1]) || first == "help")
  {
    options.mHelp = true;
    return true;
  }
  const CommandRow* command = FindCommand(first);
  if (!command)
  {
    error = first[0] == '-' ? "unknown option " + Excerpt(first)
                            : "unknown command '" + Excerpt(first) + "'";
    return false;
  }
  options.mVersion = first == "--version";
  if (!options.mVersion)
    options.mCommand = first;
  // A command's own --help wins over everything else on its line.
  for (int k = 2; k < argc; k++)
    if (IsHelpFlag(argv[k]))
    {
      options.mHelp = true;
      return true;
    }
  int i = 2;
  if (first == "state")
  {
    if (argc < 4 || std::strcmp(argv[2], "save") != 0 || argv[3][0] == '-')
    {
      error = "expected: state save FILE";
      return false;
    }
    options.mSubCommand = argv[2];
    options.mPositional = argv[3];
    i = 4;
  }

  std::vector<EOption> given;
  auto wasGiven = [&](EOption id)
  { return std::find(given.begin(), given.end(), id) != given.end(); };
  for (; i < argc; i++)
  {
    const std::string arg = argv[i];
    const OptionRow* option = FindOption(arg);
    if (!option)
    {
      error = (arg[0] == '-' ? "unknown option " + Excerpt(arg)
                             : "unexpected argument '" + Excerpt(arg) + "'") +
              " for " + std::string(command->name);
      return false;
    }
    if (!Takes(*command, option->id))
    {
      error = std::string(command->name) + " does not take " + arg;
      return false;
    }
    // A second value would silently replace the first: the user meant one of them.
    if (!option->repeatable && option->value != EValue::kFlag && wasGiven(option->id))
    {
      error = arg + " given twice";
      return false;
    }
    given.push_back(option->id);
    const char* value = "";
    if (option->value != EValue::kFlag)
    {
      if (i + 1 >= argc)
      {
        error = "option " + arg + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    double number = 0;
    if (!ParseValue(*option, value, number) || !Store(option->id, value, number, options))
    {
      error = arg + " takes " + ValueText(*option) + ", not '" + Excerpt(value) + "'";
      return false;
    }
  }

  std::vector<std::string> missing;
  for (EOption id : command->required)
    if (!wasGiven(id))
      missing.push_back(RowOf(id).name);
  if (!missing.empty())
  {
    error = std::string(command->name) + " needs " + Joined(missing);
    return false;
  }
  // An option that works only beside another is refused without it, not ignored: a script, its
  // shots and its log drive the headless window (a person drives the real one), and only a MIDI
  // file loops. One line names those that lack the first option missing.
  const char* missingPartner = nullptr;
  std::vector<std::string> lacking;
  for (EOption id : given)
  {
    const OptionRow& o = RowOf(id);
    if (!o.needs || wasGiven(FindOption(o.needs)->id))
      continue;
    missingPartner = missingPartner ? missingPartner : o.needs;
    if (!std::strcmp(o.needs, missingPartner) &&
        std::find(lacking.begin(), lacking.end(), o.name) == lacking.end())
      lacking.push_back(o.name);
  }
  if (!lacking.empty())
  {
    error = Joined(lacking) + (lacking.size() == 1 ? " needs " : " need ") + missingPartner;
    return false;
  }
  if (options.mPluginPath.empty())
    options.mPluginPath = DefaultPluginPath(argv[0]);
  return true;
}

}  // namespace host
