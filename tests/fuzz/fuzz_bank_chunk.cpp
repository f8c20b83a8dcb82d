// The bank chunk reader (every preset slot: name, stored flag, state) on any bytes.

#include "FuzzCorePlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::FuzzInput input(data, size);
  auto plugin = fuzz::MakeCorePlugin(true);
  const int startPos = static_cast<int8_t>(input.Byte());
  const std::span<const uint8_t> bytes = input.Rest();
  iplug::IDataChunk chunk;
  chunk.AppendBytes(bytes.data(), static_cast<int>(bytes.size()));

  const fuzz::CorePluginState before(*plugin);
  const int end = plugin->ReadBankChunk(chunk, startPos);
  if (end < 0)
  {
    FUZZ_CHECK(fuzz::CorePluginState(*plugin) == before);
    return 0;
  }
  FUZZ_CHECK(end >= startPos && end <= chunk.ByteCount());
  fuzz::CheckValuesInRange(*plugin);
  // Every stored slot holds a whole state, and the bank writes out and reads back unchanged.
  for (const auto& [name, stored, state] : plugin->Slots())
    FUZZ_CHECK(!stored || state.size() == 8u * plugin->NParams());
  const auto slots = plugin->Slots();
  iplug::IDataChunk again;
  FUZZ_CHECK(plugin->WriteBankChunk(again));
  FUZZ_CHECK(plugin->ReadBankChunk(again, 0) == again.ByteCount());
  FUZZ_CHECK(plugin->Slots() == slots);
  return 0;
}
