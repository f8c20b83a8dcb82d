// fontconfig keeps its configuration and application fonts behind encoded pointers that
// LeakSanitizer cannot follow; freeing them once all tests are done keeps leak reports to ours.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace
{
class FontconfigTeardown : public testing::Environment
{
public:
  void TearDown() override { FcFini(); }
};

const testing::Environment* const kTeardown =
    testing::AddGlobalTestEnvironment(new FontconfigTeardown);
}  // namespace
