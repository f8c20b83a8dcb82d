#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SameFile.h"

namespace
{

using host::files::IsSameFile;
using host::files::OutputOverInput;

// Any spelling of one file is that file; two files, or a path to nothing, are not.
TEST(SameFile, AnySpellingOfOneFileIsThatFile)
{
  const auto folder = std::filesystem::temp_directory_path() /
                      ("quillotron-" + std::to_string(::getpid()) + "-same");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "sub");
  const std::string song = folder / "song.mid";
  std::ofstream(song) << "MThd";
  std::ofstream(folder / "other.mid") << "MThd";
  std::filesystem::create_symlink("song.mid", folder / "link.mid");
  std::filesystem::create_hard_link(song, folder / "hard.mid");

  const struct
  {
    std::string other;
    bool same;
  } cases[] = {
      {song, true},
      {folder / "sub" / ".." / "song.mid", true},
      {folder / "." / "song.mid", true},
      {folder / "link.mid", true},
      {folder / "hard.mid", true},
      {folder / "other.mid", false},
      {folder / "missing.mid", false},
      {"", false},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(IsSameFile(c.other, song), c.same) << c.other;
    EXPECT_EQ(IsSameFile(song, c.other), c.same) << c.other;
  }

  EXPECT_EQ(OutputOverInput({{"--out", folder / "new.wav"}}, {{"--midi", song}, {"--state", ""}}),
            "");
  EXPECT_EQ(OutputOverInput({{"--out", folder / "new.wav"}, {"--log", folder / "link.mid"}},
                            {{"--midi", song}}),
            "--log " + (folder / "link.mid").string() + " is the file --midi " + song +
                " reads; it would be overwritten");
  std::filesystem::remove_all(folder);
}

}  // namespace
