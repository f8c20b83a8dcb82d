/*
 * Exercises the popup menu through its public calls: building, inserting, choosing, pruning and
 * clearing. Results are mostly compared as a vector of entry texts read by Labels, so a failure
 * shows order as well as count. Entries and submenus are allocated with new, handed to a menu and
 * not deleted here, because the menu they go into owns them. Choice functions write to local
 * variables captured by reference, which shows which function ran and for which menu.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "IPopupMenu.h"

using namespace iplug::igraphics;

namespace
{
// Builds a std::string from each text, which must not be null, so this also relies on a null item
// text being stored as "".
std::vector<std::string> Labels(const IPopupMenu& menu)
{
  std::vector<std::string> labels;
  for (int i = 0; i < menu.NEntries(); ++i)
    labels.push_back(menu.GetEntry(i)->GetText());
  return labels;
}
}  // namespace

TEST(IPopupMenu, ConstructorsMakeOnePlainEntryPerText)
{
  const IPopupMenu menu(nullptr, 2, true, {"a", nullptr, "c"});
  EXPECT_STREQ(menu.GetTitle(), "");
  EXPECT_EQ(menu.GetPrefix(), 2);
  EXPECT_TRUE(menu.GetMultiCheck());
  EXPECT_EQ(menu.GetChosenIndex(), -1);
  EXPECT_EQ(Labels(menu), (std::vector<std::string>{"a", "", "c"}));
  for (int i = 0; i < menu.NEntries(); ++i)
  {
    EXPECT_EQ(menu.GetEntry(i)->GetFlags(), 0);
    EXPECT_EQ(menu.GetEntry(i)->GetTag(), -1);
    EXPECT_EQ(menu.GetEntry(i)->GetSubmenu(), nullptr);
  }
  // With three entries, index 3 is the first one past the end; it and -1 must give null.
  EXPECT_EQ(menu.GetEntry(3), nullptr);
  EXPECT_EQ(menu.GetEntry(-1), nullptr);

  int calls = 0;
  IPopupMenu withFunction("T", {"x"}, [&](IPopupMenu*) { ++calls; });
  EXPECT_STREQ(withFunction.GetTitle(), "T");
  EXPECT_EQ(withFunction.GetPrefix(), 0);
  EXPECT_FALSE(withFunction.GetMultiCheck());
  withFunction.ExecFunction();
  EXPECT_EQ(calls, 1);
}

TEST(IPopupMenu, InsertEntryPlacesByIndex)
{
  struct Case
  {
    int index;
    std::vector<std::string> expected;
  };
  // The menu holds three entries, so 3 and 7 both append, while -5 goes to the front.
  const Case cases[] = {
      {IPopupMenu::kAppend, {"a", "b", "c", "new"}},
      {7, {"a", "b", "c", "new"}},
      {3, {"a", "b", "c", "new"}},
      {1, {"a", "new", "b", "c"}},
      {0, {"new", "a", "b", "c"}},
      {-5, {"new", "a", "b", "c"}},
  };
  for (const Case& c : cases)
  {
    IPopupMenu menu(nullptr, 0, false, {"a", "b", "c"});
    IPopupMenuEntry* entry = new IPopupMenuEntry("new");
    // The same pointer comes back, so a caller can go on using the entry it has just handed over.
    EXPECT_EQ(menu.InsertEntry(entry, c.index), entry);
    EXPECT_EQ(Labels(menu), c.expected) << "index " << c.index;
  }
  IPopupMenu menu;
  EXPECT_EQ(menu.InsertEntry(nullptr, 0), nullptr);
  EXPECT_EQ(menu.NEntries(), 0);
}

TEST(IPopupMenu, AlphabeticalInsertionIgnoresCase)
{
  // "Delta" shows the case rule: comparing raw characters would put it before "beta", since
  // capitals sort first in ASCII. The empty text sorts ahead of everything.
  IPopupMenu menu;
  for (const char* text : {"beta", "Alpha", "gamma", "ALPHA", "Delta", ""})
    menu.AddItem(text, IPopupMenu::kAlphabetical);
  const std::vector<std::string> labels = Labels(menu);
  ASSERT_EQ(labels.size(), 6u);
  // Equal texts land on the equal entry's place, so the later "ALPHA" goes before "Alpha".
  EXPECT_EQ(labels, (std::vector<std::string>{"", "ALPHA", "Alpha", "beta", "Delta", "gamma"}));
}

TEST(IPopupMenu, SubmenuTakesTheParentsChoiceFunctionOnlyWhenThereIsOne)
{
  std::vector<std::string> calls;
  IPopupMenu parent(
      "p", {}, [&](IPopupMenu* m) { calls.push_back("parent:" + std::string(m->GetTitle())); });
  IPopupMenu* sub = new IPopupMenu("sub", {"x"}, [&](IPopupMenu*) { calls.push_back("own"); });
  parent.InsertSubmenuEntry("Sub", IPopupMenu::kAppend, sub);
  // Insertion has replaced the submenu's own function with the parent's, yet the menu passed to it
  // is the submenu, hence "parent:sub".
  sub->ExecFunction();
  EXPECT_EQ(calls, (std::vector<std::string>{"parent:sub"}));

  calls.clear();
  // This parent has no function to hand down, and copying its empty one would silence the submenu.
  IPopupMenu plain;
  IPopupMenu* keeps = new IPopupMenu("keeps", {"x"}, [&](IPopupMenu*) { calls.push_back("own"); });
  plain.InsertSubmenuEntry("Keeps", keeps, 0);
  keeps->ExecFunction();
  EXPECT_EQ(calls, (std::vector<std::string>{"own"}));
}

TEST(IPopupMenu, PruneEmptySubmenusRemovesOneLevelOnly)
{
  IPopupMenu menu;
  menu.AddItem("1");
  menu.InsertSubmenuEntry("2", IPopupMenu::kAppend, new IPopupMenu());
  menu.AddItem("3");
  menu.InsertSubmenuEntry("4", IPopupMenu::kAppend, new IPopupMenu());
  menu.AddItem("5");
  // Has one entry, so it does not count as empty although that entry leads to an empty menu. Entry
  // "6" therefore stays, and so does the entry inside it.
  IPopupMenu* holdsOnlyEmpty = new IPopupMenu();
  holdsOnlyEmpty->InsertSubmenuEntry("empty", IPopupMenu::kAppend, new IPopupMenu());
  menu.InsertSubmenuEntry("6", IPopupMenu::kAppend, holdsOnlyEmpty);

  menu.PruneEmptySubmenus();
  EXPECT_EQ(Labels(menu), (std::vector<std::string>{"1", "3", "5", "6"}));
  EXPECT_EQ(holdsOnlyEmpty->NEntries(), 1);
}

TEST(IPopupMenu, DeletingAMenuReleasesEveryLevel)
{
  // Every menu's choice function holds a copy of the token, so the count shows the live menus.
  auto token = std::make_shared<int>(0);
  {
    // Declared inside the block so that its own copy of the token is gone before the final count.
    auto holdToken = [token](IPopupMenu*) {};
    auto* level2 = new IPopupMenu("2", {"leaf"}, holdToken);
    auto* level1 = new IPopupMenu("1", {"x"}, holdToken);
    level1->InsertSubmenuEntry("to 2", IPopupMenu::kAppend, level2);
    IPopupMenu root("0", {"y"}, holdToken);
    root.InsertSubmenuEntry("to 1", 0, level1);
    EXPECT_GE(token.use_count(), 4);
  }
  // Only the local token is left. A submenu that outlived root at either level would keep the
  // count above 1.
  EXPECT_EQ(token.use_count(), 1);
}

TEST(IPopupMenu, ChooseReportsTheMenuTheChoiceWasMadeIn)
{
  std::vector<IPopupMenu*> reported;
  IPopupMenu root("root", {"a", "b"}, [&](IPopupMenu* m) { reported.push_back(m); });
  // Has no function of its own; it reports through the one it takes from root on insertion.
  IPopupMenu* sub = new IPopupMenu(nullptr, 0, false, {"s0", "s1"});
  root.InsertSubmenuEntry("sub", IPopupMenu::kAppend, sub);
  root.AddItem("off", IPopupMenu::kAppend, IPopupMenuEntry::kDisabled);
  root.AddItem("", IPopupMenu::kAppend, IPopupMenuEntry::kSeparator);

  EXPECT_EQ(sub->Choose(1), sub);
  EXPECT_EQ(sub->GetChosenIndex(), 1);
  EXPECT_EQ(root.GetChosenIndex(), -1);
  EXPECT_EQ(reported, std::vector<IPopupMenu*>{sub});

  // Entries that cannot be chosen are refused and leave the menu as it was.
  for (int index : {2, 3, 4, 5, -1})
  {
    // Indices 2, 3 and 4 are the submenu, the disabled entry and the separator; 5 and -1 lie
    // outside the menu.
    EXPECT_EQ(root.Choose(index), nullptr) << "index " << index;
    EXPECT_EQ(root.GetChosenIndex(), -1);
  }
  EXPECT_EQ(reported.size(), 1u);

  EXPECT_EQ(root.Choose(0), &root);
  EXPECT_EQ(root.GetChosenIndex(), 0);
  EXPECT_EQ(reported.back(), &root);
}

TEST(IPopupMenu, DisplayTextCarriesTheNumberPrefix)
{
  IPopupMenu menu;
  for (int i = 0; i < 12; ++i)
    menu.AddItem("item");
  struct Case
  {
    int prefix, index;
    const char* expected;
  };
  // The number shown is the index plus one, and the prefix is its least number of digits: index 8
  // gives "9", "09" with prefix 2, and index 11 gives "012" with prefix 3. Prefix 1 does not cut
  // "12", and prefix 0 shows no number.
  const Case cases[] = {
      {0, 8, "item"},     {1, 8, "9: item"},    {1, 11, "12: item"},
      {2, 8, "09: item"}, {3, 11, "012: item"}, {2, 12, ""},
  };
  // Shared by all cases, so the last one, past the end, passes only if the earlier "012: item" is
  // wiped.
  WDL_StringBuf text;
  for (const Case& c : cases)
  {
    menu.SetPrefix(c.prefix);
    menu.GetDisplayText(c.index, text);
    EXPECT_STREQ(text.Get(), c.expected) << "prefix " << c.prefix << " index " << c.index;
  }
}

TEST(IPopupMenu, ClearReadiesTheMenuForRefilling)
{
  IPopupMenu menu("title", 2, true, {"a", "b"});
  menu.InsertSubmenuEntry("sub", IPopupMenu::kAppend, new IPopupMenu(nullptr, 0, false, {"x"}));
  // Makes the chosen index 1, so that its return to -1 below proves a reset.
  menu.Choose(1);
  menu.Clear();
  EXPECT_EQ(menu.NEntries(), 0);
  EXPECT_EQ(menu.GetChosenIndex(), -1);
  EXPECT_EQ(menu.GetPrefix(), 0);
  EXPECT_FALSE(menu.GetMultiCheck());
  EXPECT_STREQ(menu.GetTitle(), "title");
}
