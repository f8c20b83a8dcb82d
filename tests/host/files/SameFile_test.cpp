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

// A path, and whether it is the file a case compares it with.
struct Spelling
{
  std::string other;
  bool same;
};

void ExpectSameEitherWay(const std::string& file, const Spelling& c)
{
  EXPECT_EQ(IsSameFile(c.other, file), c.same) << c.other;
  EXPECT_EQ(IsSameFile(file, c.other), c.same) << c.other;
}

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

  const Spelling cases[] = {
      {song, true},
      {folder / "sub" / ".." / "song.mid", true},
      {folder / "." / "song.mid", true},
      {folder / "link.mid", true},
      {folder / "hard.mid", true},
      {folder / "other.mid", false},
      {folder / "missing.mid", false},
      {"", false},
  };
  for (const Spelling& c : cases)
    ExpectSameEitherWay(song, c);

  // Two spellings of a file not written yet are one file, a link to it too; another name in the
  // folder, or a folder that does not exist, is not.
  std::filesystem::create_symlink("new.wav", folder / "to-new.wav");
  const std::string fresh = folder / "new.wav";
  const Spelling unwritten[] = {
      {fresh, true},
      {folder / "sub" / ".." / "new.wav", true},
      {folder / "to-new.wav", true},
      {folder / "new.wav.tmp", false},
      {folder / "none" / "new.wav", false},
      {song, false},
  };
  for (const Spelling& c : unwritten)
    ExpectSameEitherWay(fresh, c);
  {
    const std::string here = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    EXPECT_TRUE(IsSameFile("new.wav", "./new.wav"));
    EXPECT_TRUE(IsSameFile("song.mid", "sub/../song.mid"));
    std::filesystem::current_path(here);
  }

  EXPECT_EQ(OutputOverInput({{"--out", folder / "new.wav"}}, {{"--midi", song}, {"--state", ""}}),
            "");
  EXPECT_EQ(OutputOverInput({{"--out", fresh}, {"--shot", folder / "." / "new.wav"}}, {}),
            "--shot " + (folder / "." / "new.wav").string() + " is the file --out " + fresh +
                " writes; one would overwrite the other");
  EXPECT_EQ(OutputOverInput({{"--out", folder / "new.wav"}, {"--log", folder / "link.mid"}},
                            {{"--midi", song}}),
            "--log " + (folder / "link.mid").string() + " is the file --midi " + song +
                " reads; it would be overwritten");
  std::filesystem::remove_all(folder);
}

// A file in a folder the run reads (a plug-in's bundle), at any depth and by any spelling, lies in
// it; the folder's neighbours do not.
TEST(SameFile, AFileInAFolderAtAnyDepthIsInIt)
{
  const auto folder = std::filesystem::temp_directory_path() /
                      ("quillotron-" + std::to_string(::getpid()) + "-folder");
  std::filesystem::remove_all(folder);
  const auto bundle = folder / "Copy.component";
  std::filesystem::create_directories(bundle / "Contents" / "MacOS");
  std::ofstream(bundle / "Contents" / "MacOS" / "Copy") << "module";
  std::filesystem::create_symlink(bundle / "Contents", folder / "contents-link");
  std::filesystem::create_symlink(bundle / "Contents" / "new.txt", folder / "into-bundle");

  const struct
  {
    std::filesystem::path path;
    bool in;
  } cases[] = {
      {bundle / "Contents" / "MacOS" / "Copy", true},
      {bundle / "Contents" / "Resources-to-be.wav", true},
      {bundle / "x" / ".." / "Contents" / "MacOS" / "Copy", false},  // no folder x to pass
      {folder / "contents-link" / "MacOS" / "Copy", true},
      {folder / "into-bundle", true},
      {bundle, true},
      {folder / "Copy.component.wav", false},
      {folder / "out.wav", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(host::files::IsInFolder(c.path, bundle), c.in) << c.path;
  EXPECT_EQ(OutputOverInput({{"--out", bundle / "Contents" / "MacOS" / "Copy"}}, {},
                            {{"--plugin", bundle}}),
            "--out " + (bundle / "Contents" / "MacOS" / "Copy").string() + " is in the folder " +
                bundle.string() + " that --plugin loads; it would be overwritten");
  std::filesystem::remove_all(folder);
}

}  // namespace
