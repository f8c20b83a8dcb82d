#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SameFile.h"

#include "PrintablePath.h"

namespace
{

using host::files::IsSameFile;
using host::files::OptionPath;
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

// Among a long script's outputs, one that is a file named before is refused, naming the first
// name it had (an input named twice by its first); outputs that lead nowhere (none given, a
// missing folder) are no file, so never the same one.
TEST(SameFile, AnOutputAmongManyIsRefusedByTheFirstNameOfItsFile)
{
  namespace fs = std::filesystem;
  const auto folder =
      fs::temp_directory_path() / ("quillotron-" + std::to_string(::getpid()) + "-many");
  fs::remove_all(folder);
  fs::create_directories(folder / "out");
  const std::string song = folder / "song.mid", kept = folder / "kept.wav";
  std::ofstream(song) << "MThd";
  std::ofstream(kept) << "RIFF";
  fs::create_hard_link(kept, folder / "kept-too.wav");
  const std::vector<OptionPath> inputs = {
      {"--midi", song}, {"--state", ""}, {"--script", folder / "." / "song.mid"}};

  std::vector<OptionPath> many;
  for (int i = 0; i < 1000; ++i)
    many.push_back({"script.txt:" + std::to_string(i + 1) + ": params",
                    folder / "out" / (std::to_string(i) + ".json")});
  const auto manyThen = [&](const OptionPath& last)
  {
    std::vector<OptionPath> outputs = many;
    outputs.push_back(last);
    return outputs;
  };
  const auto refused = [](const OptionPath& output, const OptionPath& earlier, const char* does)
  {
    return output.option + " " + output.path + " is the file " + earlier.option + " " +
           earlier.path + does;
  };
  const OptionPath again = {"--out", folder / "out" / "." / "500.json"};
  const OptionPath read = {"--out", folder / "out" / ".." / "song.mid"};
  const OptionPath keptToo = {"--shot", folder / "kept-too.wav"};
  const char* writes = " writes; one would overwrite the other";
  const char* reads = " reads; it would be overwritten";

  const struct
  {
    std::vector<OptionPath> outputs;
    std::string message;
  } cases[] = {
      {many, ""},
      {manyThen(again), refused(again, many[500], writes)},
      {manyThen(read), refused(read, inputs[0], reads)},
      {{{"--out", kept}, keptToo}, refused(keptToo, {"--out", kept}, writes)},
      {{{"--out", ""},
        {"--shot", ""},
        {"--log", folder / "none" / "a.wav"},
        {"script.txt:1: shot", folder / "none" / "a.wav"}},
       ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OutputOverInput(c.outputs, inputs), c.message) << c.outputs.back().path;
  fs::remove_all(folder);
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
                            host::files::FindPluginFiles(
                                "--plugin", bundle / "Contents" / "MacOS" / "Copy", bundle)),
            "--out " + (bundle / "Contents" / "MacOS" / "Copy").string() + " is in the folder " +
                bundle.string() + " that --plugin loads; it would be overwritten");
  std::filesystem::remove_all(folder);
}

// Another name of a file the plug-in loads (a hard link outside its bundle, a link to it) is that
// file, whether the module is in a bundle, bare or a link; a file it does not load is not.
TEST(SameFile, AnyNameOfAFileThePluginLoadsIsThatFile)
{
  namespace fs = std::filesystem;
  const auto folder =
      fs::temp_directory_path() / ("quillotron-" + std::to_string(::getpid()) + "-loads");
  fs::remove_all(folder);
  const auto bundle = folder / "Copy.component";
  const auto module = bundle / "Contents" / "MacOS" / "Copy";
  const auto plist = bundle / "Contents" / "Info.plist";
  const auto resource = bundle / "Contents" / "Resources" / "font.ttf";
  fs::create_directories(module.parent_path());
  fs::create_directories(resource.parent_path());
  for (const fs::path& file :
       {module, plist, resource, folder / "bare.so", folder / "shared.txt", folder / "other.wav"})
    std::ofstream(file) << file.filename().string();
  // The bundle reads shared.txt through a link; bare-link.so is a module that is a link.
  fs::create_symlink(folder / "shared.txt", resource.parent_path() / "shared.txt");
  fs::create_symlink("bare.so", folder / "bare-link.so");
  const fs::path named = folder / "m\x1b[2J\xff.wav";
  for (const auto& [file, link] : {std::pair{module, folder / "mod.wav"},
                                   {module, named},
                                   {plist, folder / "plist.png"},
                                   {resource, folder / "font.json"},
                                   {folder / "bare.so", folder / "bare.wav"}})
    fs::create_hard_link(file, link);

  const host::files::PluginFiles inBundle =
      host::files::FindPluginFiles("--plugin", module, bundle);
  const host::files::PluginFiles bare =
      host::files::FindPluginFiles("--plugin", folder / "bare-link.so", "");
  const auto refused = [](const fs::path& out, const char* what, const fs::path& file)
  {
    return "--out " + host::files::PrintablePath(out) + " is the " + what + " " +
           host::files::PrintablePath(file) + " that --plugin loads; it would be overwritten";
  };
  const struct
  {
    const host::files::PluginFiles& plugin;
    fs::path out;
    std::string message;
  } cases[] = {
      {inBundle, folder / "mod.wav", refused(folder / "mod.wav", "module", module)},
      {inBundle, named, refused(named, "module", module)},
      {inBundle, folder / "plist.png", refused(folder / "plist.png", "file", plist)},
      {inBundle, folder / "font.json", refused(folder / "font.json", "file", resource)},
      {inBundle, folder / "shared.txt",
       refused(folder / "shared.txt", "file", resource.parent_path() / "shared.txt")},
      {inBundle, folder / "other.wav", ""},
      {inBundle, folder / "new.wav", ""},
      {inBundle, folder / "bare.wav", ""},
      {bare, folder / "bare.wav", refused(folder / "bare.wav", "module", folder / "bare-link.so")},
      {bare, folder / "bare.so", refused(folder / "bare.so", "module", folder / "bare-link.so")},
      {bare, folder / "mod.wav", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OutputOverInput({{"--out", c.out}}, {}, c.plugin), c.message) << c.out;
  EXPECT_EQ(host::files::PrintablePath(named), (folder / "m\\x1B[2J\\xFF.wav").string());

  // Past its bound the walk stops, and the module and Info.plist are still known.
  for (size_t i = 0; i <= host::files::kMaxBundleEntries; ++i)
    std::ofstream(resource.parent_path() / std::to_string(i));
  const host::files::PluginFiles large = host::files::FindPluginFiles("--plugin", module, bundle);
  EXPECT_LE(large.files.size(), host::files::kMaxBundleEntries + 2);
  EXPECT_EQ(OutputOverInput({{"--out", folder / "mod.wav"}}, {}, large),
            refused(folder / "mod.wav", "module", module));
  EXPECT_EQ(OutputOverInput({{"--out", folder / "plist.png"}}, {}, large),
            refused(folder / "plist.png", "file", plist));
  fs::remove_all(folder);
}

}  // namespace
