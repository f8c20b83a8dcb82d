// Program and bank files (chunk and value forms) loaded from any bytes, into a plug-in that keeps
// its state in chunks or in values.

#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "FuzzCorePlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::FuzzInput input(data, size);
  const uint8_t choice = input.Byte();
  auto plugin = fuzz::MakeCorePlugin(choice & 1);
  const bool bank = choice & 2;
  const std::span<const uint8_t> bytes = input.Rest();

  // The file lives in memory: the loaders take a path.
  const int fd = memfd_create("preset", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  const fuzz::CorePluginState before(*plugin);
  const bool loaded =
      bank ? plugin->LoadBankFile(path.c_str()) : plugin->LoadProgramFile(path.c_str());
  close(fd);
  if (!loaded)
  {
    FUZZ_CHECK(fuzz::CorePluginState(*plugin) == before);
    return 0;
  }
  fuzz::CheckValuesInRange(*plugin);
  FUZZ_CHECK(plugin->mActivePreset >= 0 && plugin->mActivePreset < plugin->NPresets());
  return 0;
}
