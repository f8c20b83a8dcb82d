// quillotron-host: a stand-in for a digital audio workstation. It loads a plug-in module and
// reaches it only through the module's exported entry points.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "CallerDescriptors.h"
#include "HostCommands.h"
#include "HostEditorWindow.h"
#include "HostInterrupt.h"

// Runs one command per process: secures the standard streams, parses the command line and hands
// the options to the chosen command's function, whose result becomes the exit status. A failed
// start exits with 1, a refused command line with 2 and the usage on stderr.
int main(int argc, char** argv)
{
  if (!host::files::TakeCallerDescriptors())
  {
    std::fprintf(stderr,
                 "quillotron-host: cannot open /dev/null for a closed standard stream: %s\n",
                 std::strerror(errno));
    return 1;
  }
  host::IgnoreFileSizeSignal();
  host::HostOptions options;
  std::string error;
  if (!host::ParseHostOptions(argc, argv, options, error))
  {
    std::fprintf(stderr, "quillotron-host: %s\n%s", error.c_str(),
                 host::HostUsage(options.mCommand, host::DefaultPluginPath(argv[0])).c_str());
    return 2;
  }
  if (options.mHelp)
  {
    std::fputs(host::HostUsage(options.mCommand, host::DefaultPluginPath(argv[0])).c_str(), stdout);
    return 0;
  }
  host::SayRenderPathChoice();
  // Tested before the command, so a version request wins over it, as help wins over both.
  if (options.mVersion)
    return host::RunVersion(options);
  if (options.mCommand == "editor")
  {
    if (!options.mHeadless)
      host::TitleEditorWindows(host::PluginNameOf(options) + " (quillotron-host)");
    return host::RunEditor(options);
  }
  if (options.mCommand == "render")
    return host::RunRender(options);
  if (options.mCommand == "info")
    return host::RunInfo(options);
  if (options.mCommand == "state")
    return host::RunStateSave(options);
  // Takes whatever command matched no test above, so a new command needs its own test before this
  // line.
  return host::RunValidate(options);
}
