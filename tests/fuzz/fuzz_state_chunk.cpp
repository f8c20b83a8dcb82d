// The state chunk reader (one little-endian double per parameter) on any bytes from any start.

#include "FuzzCorePlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::FuzzInput input(data, size);
  auto plugin = fuzz::MakeCorePlugin(input.Byte() & 1);
  const int startPos = static_cast<int8_t>(input.Byte());  // negative starts included
  const std::span<const uint8_t> bytes = input.Rest();
  iplug::IDataChunk chunk;
  chunk.AppendBytes(bytes.data(), static_cast<int>(bytes.size()));

  const fuzz::CorePluginState before(*plugin);
  const int end = plugin->ReadState(chunk, startPos);
  if (end < 0)
  {
    FUZZ_CHECK(fuzz::CorePluginState(*plugin) == before);
    FUZZ_CHECK(plugin->log.empty());  // nobody was told of a change
    return 0;
  }
  FUZZ_CHECK(end == startPos + 8 * plugin->NParams());
  fuzz::CheckValuesInRange(*plugin);
  // What was read writes out as a state that reads back to the same values.
  const std::vector<double> values = plugin->Values();
  iplug::IDataChunk again;
  FUZZ_CHECK(plugin->WriteState(again));
  FUZZ_CHECK(plugin->ReadState(again, 0) == 8 * plugin->NParams());
  FUZZ_CHECK(plugin->Values() == values);
  return 0;
}
