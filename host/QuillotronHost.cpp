// quillotron-host: a stand-in for a digital audio workstation. It loads a plug-in module and
// reaches it only through the module's exported entry points.

#include <cstdio>
#include <cstring>
#include <string>

#include "HostCommands.h"
#include "HostEditor.h"

int main(int argc, char** argv)
{
  if (argc >= 2 && std::strcmp(argv[1], "editor") == 0)
    return host::RunEditor(argc, argv);
  host::HostOptions options;
  std::string error;
  if (!host::ParseHostOptions(argc, argv, options, error))
  {
    std::fprintf(stderr, "quillotron-host: %s\n%s", error.c_str(), host::HostUsage());
    return 2;
  }
  if (options.mCommand == "render")
    return host::RunRender(options);
  if (options.mCommand == "info")
    return host::RunInfo(options);
  if (options.mCommand == "state")
    return host::RunStateSave(options);
  return host::RunValidate(options);
}
