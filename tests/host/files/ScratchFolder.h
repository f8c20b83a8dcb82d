#pragma once
// A scratch folder of a test's own holding an earlier file at out.wav, so that a test of the
// host's output files sees every file a writer leaves and whether the earlier one changed.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace host::files::testing
{

inline std::filesystem::path TempPath(const std::string& name)
{
  return std::filesystem::temp_directory_path() /
         ("quillotron-" + std::to_string(::getpid()) + "-" + name);
}

class ScratchFolder : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mFolder = TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(mFolder);
    std::filesystem::create_directory(mFolder);
    mPath = mFolder / "out.wav";
    std::ofstream(mPath) << kEarlier;
  }
  void TearDown() override
  {
    ::chmod(mFolder.c_str(), 0755);  // a test may have taken the right to change it
    std::filesystem::remove_all(mFolder);
  }

  // The names in a folder (the scratch folder by default), sorted.
  std::vector<std::string> Files(const std::filesystem::path& folder = {}) const
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? mFolder : folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Contents(const std::filesystem::path& path)
  {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string Contents() const { return Contents(mPath); }

  static constexpr const char* kEarlier = "an earlier file the user keeps";
  std::filesystem::path mFolder, mPath;
};

}  // namespace host::files::testing
