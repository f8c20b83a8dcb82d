// Replays the image fuzz corpus (tests/fuzz/images/corpus: damaged PNG, JPEG and SVG files)
// through the fuzz target's own entry point, so every build checks them, under the sanitizers
// too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{

TEST(ImageCorpus, EveryKeptInputLoadsWithinItsBytes)
{
  const char* source = std::getenv("QUILLOTRON_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::filesystem::path corpus = std::filesystem::path(source) / "tests/fuzz/images/corpus";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus))
  {
    std::ifstream in(entry.path(), std::ios::binary);
    // An exact-size heap block, so that AddressSanitizer sees a read past the input.
    const std::vector<char> text{std::istreambuf_iterator<char>(in), {}};
    const auto bytes = std::make_unique<uint8_t[]>(text.size());
    std::copy(text.begin(), text.end(), bytes.get());
    LLVMFuzzerTestOneInput(bytes.get(), text.size());
    ++replayed;
  }
  EXPECT_GE(replayed, 20);
}

}  // namespace
