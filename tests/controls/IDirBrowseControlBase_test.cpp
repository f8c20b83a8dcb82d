#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FolderReader.h"
#include "IDirBrowseControlBase.h"

using namespace iplug::igraphics;
namespace fs = std::filesystem;

namespace
{
class Browser : public IDirBrowseControlBase
{
public:
  using IDirBrowseControlBase::IDirBrowseControlBase;
  void DrawSelf(IGraphics&) override {}
};

// Menu texts depth first, submenus as "name/".
void Flatten(const IPopupMenu& menu, const std::string& prefix, std::vector<std::string>& out)
{
  for (int i = 0; i < menu.NEntries(); ++i)
  {
    const IPopupMenuEntry* e = menu.GetEntry(i);
    if (e->GetSubmenu())
    {
      out.push_back(prefix + e->GetText() + "/");
      Flatten(*e->GetSubmenu(), prefix + e->GetText() + "/", out);
    }
    else
    {
      out.push_back(prefix + e->GetText());
    }
  }
}

class FolderMenuTest : public ::testing::Test
{
protected:
  FolderMenuTest()
  {
    char pattern[] = "/tmp/quillotron-folders-XXXXXX";
    mRoot = mkdtemp(pattern);
  }
  ~FolderMenuTest() override { fs::remove_all(mRoot); }
  void File(const std::string& path) { std::ofstream(mRoot / path) << "x"; }
  std::vector<std::string> Menu(Browser& b)
  {
    b.BuildMenu();
    std::vector<std::string> out;
    Flatten(b.mFileMenu, "", out);
    return out;
  }

  fs::path mRoot;
};

TEST_F(FolderMenuTest, ListsMatchingFilesSortedWithTheirEndingsDropped)
{
  File("Patch.fxp");
  File("b.fxp");
  File("A.FXB");
  File("fxp");     // the ending must come after the first character
  File("Xfxp");    // the ending at the second character: the whole name
  File(".h.fxp");  // hidden
  File("fxpfxp");  // the first occurrence starts the name
  fs::create_directory(mRoot / "empty");
  fs::create_directory(mRoot / "Sub");
  File("Sub/Inner.fxp");
  Browser browser(IRECT(), "fxp");
  browser.AddSearchPath(mRoot.c_str(), "Presets");
  EXPECT_EQ(Menu(browser), (std::vector<std::string>{"b", "Patch", "Sub/", "Sub/Inner", "Xfxp"}));
  ASSERT_EQ(browser.ItemCount(), 4);
  // Tags index the full paths in the order the items were made.
  const IPopupMenuEntry* inner = browser.mFileItems.Get(2);
  EXPECT_STREQ(inner->GetText(), "Inner");
  EXPECT_EQ(fs::path(browser.mFilePaths.Get(inner->GetTag())->Get()), mRoot / "Sub/Inner.fxp");

  browser.mKeepExtensions = true;
  browser.mKeepEmptyFolders = true;
  EXPECT_EQ(Menu(browser), (std::vector<std::string>{"b.fxp", "empty/", "Patch.fxp", "Sub/",
                                                     "Sub/Inner.fxp", "Xfxp"}));
}

TEST_F(FolderMenuTest, SeveralSearchPathsGetATitledSubmenuEach)
{
  fs::create_directory(mRoot / "one");
  fs::create_directory(mRoot / "two");
  File("one/a.fxp");
  File("two/b.fxp");
  Browser browser(IRECT(), "fxp");
  browser.AddSearchPath((mRoot / "one").c_str(), "First");
  browser.AddSearchPath((mRoot / "two").c_str(), "Second");
  browser.AddSearchPath((mRoot / "missing").c_str(), "Gone");
  EXPECT_EQ(Menu(browser),
            (std::vector<std::string>{"First/", "First/a", "Second/", "Second/b", "Gone/"}));
  EXPECT_EQ(browser.ItemCount(), 2);
}

TEST_F(FolderMenuTest, LinksBackIntoTheTreeAreNotFollowed)
{
  fs::create_directories(mRoot / "a/b");
  File("a/b/deep.fxp");
  fs::create_directory_symlink(mRoot, mRoot / "a/b/up");        // an ancestor
  fs::create_directory_symlink(mRoot / "a", mRoot / "a/self");  // an ancestor, from a
  fs::create_directory(mRoot / "c");
  File("c/other.fxp");
  // Two folders linking to each other are not ancestors of one another.
  fs::create_directory_symlink(mRoot / "c", mRoot / "a/toC");
  fs::create_directory_symlink(mRoot / "a", mRoot / "c/toA");
  Browser browser(IRECT(), "fxp");
  browser.AddSearchPath((mRoot / "a").c_str(), "A");
  const std::vector<std::string> menu = Menu(browser);
  EXPECT_EQ(menu, (std::vector<std::string>{"b/", "b/deep", "toC/", "toC/other"}));

  FolderReader reader;
  ASSERT_EQ(reader.Open((mRoot / "a/b").c_str()), 0);
  int ancestors = 0;
  do
  {
    if (std::string(reader.EntryName()) == "up")
    {
      EXPECT_EQ(reader.EntryIsFolder(), FolderReader::kLinkToAncestor);
      ++ancestors;
    }
  } while (reader.Advance());
  EXPECT_EQ(ancestors, 1);
}

// Lowers the process's descriptor limit so that exactly one more descriptor can be opened; puts
// it back when it goes.
class OneDescriptorLeft
{
public:
  OneDescriptorLeft()
  {
    getrlimit(RLIMIT_NOFILE, &mSaved);
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ::close(lowestFree);
    rlimit limit = mSaved;
    limit.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  ~OneDescriptorLeft() { setrlimit(RLIMIT_NOFILE, &mSaved); }
  OneDescriptorLeft(const OneDescriptorLeft&) = delete;
  OneDescriptorLeft& operator=(const OneDescriptorLeft&) = delete;

private:
  rlimit mSaved{};
};

// A folder is a folder even when it cannot be opened, whatever its name ends in: an empty
// submenu, dropped unless empty folders are kept, never an item pointing at a folder. Without a
// descriptor left for it any user fails to open it (the scan takes the last one for the search
// path); without permission, any user but root.
TEST_F(FolderMenuTest, AFolderThatCannotBeOpenedIsAnEmptySubmenuNotAFile)
{
  fs::create_directory(mRoot / "Locked.fxp");
  File("Locked.fxp/Inner.fxp");
  File("Open.fxp");
  Browser browser(IRECT(), "fxp");
  browser.AddSearchPath(mRoot.c_str(), "Presets");
  const auto noItemIsAFolder = [&browser]
  {
    for (int i = 0; i < browser.mFilePaths.GetSize(); ++i)
      EXPECT_FALSE(fs::is_directory(browser.mFilePaths.Get(i)->Get()))
          << browser.mFilePaths.Get(i)->Get();
  };

  std::vector<std::string> dropped, kept;
  {
    OneDescriptorLeft limit;
    const int first = ::open("/dev/null", O_RDONLY);
    const int second = ::open("/dev/null", O_RDONLY);
    EXPECT_EQ(second, -1) << "the limit left more than one descriptor";
    ::close(first);
    dropped = Menu(browser);
    noItemIsAFolder();
    browser.mKeepEmptyFolders = true;
    kept = Menu(browser);
    noItemIsAFolder();
    browser.mKeepEmptyFolders = false;
  }
  EXPECT_EQ(dropped, std::vector<std::string>{"Open"});
  EXPECT_EQ(kept, (std::vector<std::string>{"Locked.fxp/", "Open"}));
  EXPECT_EQ(Menu(browser), (std::vector<std::string>{"Locked.fxp/", "Locked.fxp/Inner", "Open"}));

  if (geteuid() != 0)
  {
    fs::permissions(mRoot / "Locked.fxp", fs::perms::none);
    EXPECT_EQ(Menu(browser), std::vector<std::string>{"Open"});
    noItemIsAFolder();
    fs::permissions(mRoot / "Locked.fxp", fs::perms::owner_all);
  }
}

TEST_F(FolderMenuTest, ReaderRefusesBadFoldersAndPathsTooLongForIt)
{
  FolderReader reader;
  EXPECT_EQ(reader.Open(nullptr), -1);
  EXPECT_EQ(reader.Open(""), -1);
  EXPECT_EQ(reader.Open((mRoot / "missing").c_str()), 1);

  // A folder whose "folder/name" passes the reader's limit: the entry is skipped, not cut.
  fs::path deep = mRoot;
  while (deep.string().size() < FolderReader::kMaxPath - 100)
    deep /= std::string(200, 'd');
  fs::create_directories(deep);
  const std::string longName = std::string(150, 'n') + ".fxp";
  std::ofstream(deep / longName) << "x";
  File("short.fxp");
  ASSERT_EQ(reader.Open(deep.c_str()), 0);
  WDL_StringBuf path;
  bool refused = false;
  do
  {
    if (std::string(reader.EntryName()) == longName)
      refused = !reader.EntryFullPath(path);
  } while (reader.Advance());
  EXPECT_TRUE(refused);

  Browser browser(IRECT(), "fxp");
  browser.AddSearchPath(mRoot.c_str(), "Root");
  browser.mKeepEmptyFolders = false;
  EXPECT_EQ(Menu(browser), std::vector<std::string>{"short"});
}

}  // namespace
