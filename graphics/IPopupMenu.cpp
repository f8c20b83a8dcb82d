/*
 * Builds menu trees, places and prunes their entries, and turns a reported choice into a callback.
 * Every route that adds an entry ends in InsertEntry, which settles both the position and the
 * ownership. A choice enters through Choose, which records the index before the callback runs.
 * Destruction runs down the tree from menu to entry to submenu, so a submenu must come from new
 * and belong to one entry only.
 */
#include "IPopupMenu.h"

#include <strings.h>

namespace iplug::igraphics
{

// ---- Entries ------------------------------------------------------------------------------

IPopupMenuEntry::IPopupMenuEntry(const char* text, int flags, int tag)
    : mLabel(text ? text : ""), mStateFlags(flags), mUserTag(tag)
{
}

IPopupMenuEntry::IPopupMenuEntry(const char* text, IPopupMenu* submenu)
    : mLabel(text ? text : ""), mChildMenu(submenu)
{
}

IPopupMenuEntry::~IPopupMenuEntry() { delete mChildMenu; }

bool IPopupMenuEntry::IsChoosable() const
{
  // The title flag is not tested here, so a title entry counts as choosable; the canvas control
  // rejects titles itself before it calls Choose.
  return !(mStateFlags & (kDisabled | kSeparator)) && !mChildMenu;
}

// ---- Menus --------------------------------------------------------------------------------

IPopupMenu::IPopupMenu(const char* title, int prefix, bool multiCheck,
                       std::initializer_list<const char*> texts)
    : mNumberPrefix(prefix), mMultiCheck(multiCheck), mTitle(title ? title : "")
{
  for (const char* text : texts)
    AddItem(text);
}

IPopupMenu::IPopupMenu(const char* title, std::initializer_list<const char*> texts,
                       ChoiceFunction onChoice)
    : IPopupMenu(title, 0, false, texts)
{
  mOnChoice = std::move(onChoice);
}

IPopupMenu::~IPopupMenu() { mEntries.DeleteAllItems(true); }

IPopupMenuEntry* IPopupMenu::InsertEntry(IPopupMenuEntry* entry, int index)
{
  if (!entry)
    return nullptr;
  // The two special values are negative, so they must be turned into real positions before the
  // list sees them.
  if (index == kAppend)
    index = NEntries();
  else if (index == kAlphabetical)
    index = AlphabeticalPosition(entry->GetText());
  if (!mEntries.Insert(index, entry))
  {
    delete entry;
    return nullptr;
  }
  return entry;
}

IPopupMenuEntry* IPopupMenu::AddItem(const char* text, int index, int flags, int tag)
{
  return InsertEntry(new IPopupMenuEntry(text, flags, tag), index);
}

IPopupMenuEntry* IPopupMenu::InsertSubmenuEntry(const char* text, int index, IPopupMenu* submenu)
{
  // The function is copied at this moment and one level deep: a later SetFunction on this menu, or
  // submenus already inside the new one, are not covered.
  if (submenu && mOnChoice)
    submenu->mOnChoice = mOnChoice;
  return InsertEntry(new IPopupMenuEntry(text, submenu), index);
}

IPopupMenuEntry* IPopupMenu::InsertSubmenuEntry(const char* text, IPopupMenu* submenu, int index)
{
  return InsertSubmenuEntry(text, index, submenu);
}

void IPopupMenu::PruneEmptySubmenus()
{
  // Running backwards keeps the indices still to be visited valid after a deletion.
  for (int i = NEntries() - 1; i >= 0; --i)
  {
    const IPopupMenu* submenu = GetEntry(i)->GetSubmenu();
    if (submenu && submenu->NEntries() == 0)
      mEntries.Delete(i, true);
  }
}

void IPopupMenu::Clear()
{
  mNumberPrefix = 0;
  mChosenIndex = -1;
  mMultiCheck = false;
  mEntries.DeleteAllItems(true);
}

IPopupMenu* IPopupMenu::Choose(int index)
{
  const IPopupMenuEntry* entry = GetEntry(index);
  if (!entry || !entry->IsChoosable())
    return nullptr;
  // The index is stored first so that the callback can read it with GetChosenIndex.
  mChosenIndex = index;
  ExecFunction();
  return this;
}

void IPopupMenu::GetDisplayText(int index, WDL_StringBuf& out) const
{
  out.Set("");
  const IPopupMenuEntry* entry = GetEntry(index);
  if (!entry)
    return;
  // The width is a minimum: the twelfth entry of style 1 reads "12: ".
  static const char* const formats[] = {"%1d: ", "%02d: ", "%03d: "};
  // Any other prefix value means no number. Index 4 in style 2 gives "05: " before the label.
  if (mNumberPrefix >= 1 && mNumberPrefix <= 3)
    out.SetPrintf(16, formats[mNumberPrefix - 1], index + 1);
  out.Append(entry->GetText());
}

void IPopupMenu::ExecFunction()
{
  if (mOnChoice)
    mOnChoice(this);
}

// Binary search over the current entries; on a menu that is not sorted it lands where the search
// stops, which is what callers of alphabetical insertion into such a menu get.
int IPopupMenu::AlphabeticalPosition(const char* text) const
{
  int low = 0;
  int high = NEntries();
  while (low != high)
  {
    const int middle = (low + high) / 2;
    // Inserting "banana" among Apple, Cherry, Fig compares with Cherry (high becomes 1), then
    // Apple (low becomes 1) and returns 1. An equal label ends the search early, and the new entry
    // goes in front of the one found.
    const int order = strcasecmp(text, GetEntry(middle)->GetText());
    if (order > 0)
      low = middle + 1;
    else if (order < 0)
      high = middle;
    else
      return middle;
  }
  return low;
}

}  // namespace iplug::igraphics
