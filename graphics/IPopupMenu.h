#pragma once
// The platform-neutral description of a popup menu: a title, entries that may open submenus, a
// numbering style, the index the user chose and a function to call with the menu the choice was
// made in. A menu owns its entries and each entry owns its submenu, so deleting a menu deletes
// the whole tree.
//
// Presenting (the canvas menu control and the platform's native menu): separators and disabled
// entries cannot be chosen, an entry with a submenu opens it instead of being chosen. A choice
// goes through IPopupMenu::Choose on the (sub)menu the entry belongs to, and the presenter hands
// back what Choose returns; a dismissed menu hands back null.
//
// All operations run on the main thread.

#include <functional>

#include "WDLPointerList.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{

class IPopupMenu;

class IPopupMenuEntry
{
public:
  // State flags, combined bit by bit.
  enum EFlags : int
  {
    kNoFlags = 0,
    kDisabled = 1,   // shown dimmed, cannot be chosen
    kTitle = 2,      // indented by the native presenter, never chosen in the canvas presenter
    kChecked = 4,    // shows a check mark
    kSeparator = 8,  // a line: no text, cannot be chosen
  };

  // [main-thread] A null text gives an empty label. The entry owns the submenu.
  explicit IPopupMenuEntry(const char* text, int flags = kNoFlags, int tag = -1);
  IPopupMenuEntry(const char* text, IPopupMenu* submenu);
  ~IPopupMenuEntry();
  IPopupMenuEntry(const IPopupMenuEntry&) = delete;
  IPopupMenuEntry& operator=(const IPopupMenuEntry&) = delete;

  const char* GetText() const { return mLabel.Get(); }              // [main-thread]
  void SetText(const char* text) { mLabel.Set(text ? text : ""); }  // [main-thread]
  IPopupMenu* GetSubmenu() const { return mChildMenu; }             // [main-thread]
  bool GetEnabled() const { return !(mStateFlags & kDisabled); }    // [main-thread]
  bool GetChecked() const { return mStateFlags & kChecked; }        // [main-thread]
  bool GetIsTitle() const { return mStateFlags & kTitle; }          // [main-thread]
  bool GetIsSeparator() const { return mStateFlags & kSeparator; }  // [main-thread]
  int GetFlags() const { return mStateFlags; }                      // [main-thread]
  int GetTag() const { return mUserTag; }                           // [main-thread]
  void SetEnabled(bool enabled) { SetFlag(kDisabled, !enabled); }   // [main-thread]
  void SetChecked(bool checked) { SetFlag(kChecked, checked); }     // [main-thread]
  void SetTitle(bool title) { SetFlag(kTitle, title); }             // [main-thread]
  void SetTag(int tag) { mUserTag = tag; }                          // [main-thread]
  // [main-thread] Separators, disabled entries and entries that open a submenu are not chosen.
  bool IsChoosable() const;

  WDL_StringBuf mLabel;
  IPopupMenu* mChildMenu = nullptr;  // owned
  int mStateFlags = kNoFlags;
  int mUserTag = -1;

private:
  void SetFlag(int flag, bool on)
  {
    mStateFlags = on ? (mStateFlags | flag) : (mStateFlags & ~flag);
  }
};

class IPopupMenu
{
public:
  using ChoiceFunction = std::function<void(IPopupMenu*)>;

  // Where InsertEntry places an entry besides a plain position.
  static constexpr int kAppend = -1;
  static constexpr int kAlphabetical = -2;  // case-insensitive order among the current entries

  // [main-thread] One entry per text, in order, without submenu, flags 0 and tag -1. A null title
  // leaves the title empty. prefix: 0 no numbering, 1 "%1d: ", 2 "%02d: ", 3 "%03d: ".
  explicit IPopupMenu(const char* title = nullptr, int prefix = 0, bool multiCheck = false,
                      std::initializer_list<const char*> texts = {});
  IPopupMenu(const char* title, std::initializer_list<const char*> texts, ChoiceFunction onChoice);
  ~IPopupMenu();
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;

  // [main-thread] Takes ownership of the entry and places it: kAppend, kAlphabetical, or a
  // position (negative ones insert at the front, ones past the end append). Returns the entry;
  // null (nothing inserted) for a null entry or when the list cannot grow, in which case the
  // entry is deleted, since it was handed over.
  IPopupMenuEntry* InsertEntry(IPopupMenuEntry* entry, int index);
  // [main-thread] A new entry (text, flags, tag) through InsertEntry.
  IPopupMenuEntry* AddItem(const char* text, int index = kAppend, int flags = 0, int tag = -1);
  // [main-thread] Takes ownership of the submenu. When this menu has a choice function, the
  // submenu's becomes a copy of it.
  IPopupMenuEntry* InsertSubmenuEntry(const char* text, int index, IPopupMenu* submenu);
  IPopupMenuEntry* InsertSubmenuEntry(const char* text, IPopupMenu* submenu, int index);
  // [main-thread] Deletes the entries (with their submenus) whose submenu has no entries, keeping
  // the order of the others. One level only.
  void PruneEmptySubmenus();
  // [main-thread] Ready for refilling: no numbering, nothing chosen, multi-check off, no entries.
  // The title stays.
  void Clear();

  // [main-thread] The presenter's report of a choice made in this menu: sets the chosen index,
  // calls the choice function and returns this menu. An index that names no choosable entry is
  // refused: null, and the menu stays as it was.
  IPopupMenu* Choose(int index);

  // [main-thread] The text a presenter shows for an entry: the number prefix (entry index + 1)
  // followed by the label; empty for an index outside the list.
  void GetDisplayText(int index, WDL_StringBuf& out) const;

  int NEntries() const { return mEntries.GetSize(); }                             // [main-thread]
  IPopupMenuEntry* GetEntry(int index) const { return mEntries.Get(index); }      // [main-thread]
  int GetChosenIndex() const { return mChosenIndex; }                             // [main-thread]
  void SetChosenIndex(int index) { mChosenIndex = index; }                        // [main-thread]
  int GetPrefix() const { return mNumberPrefix; }                                 // [main-thread]
  void SetPrefix(int prefix) { mNumberPrefix = prefix; }                          // [main-thread]
  bool GetMultiCheck() const { return mMultiCheck; }                              // [main-thread]
  void SetMultiCheck(bool multiCheck) { mMultiCheck = multiCheck; }               // [main-thread]
  const char* GetTitle() const { return mTitle.Get(); }                           // [main-thread]
  void SetTitle(const char* title) { mTitle.Set(title ? title : ""); }            // [main-thread]
  void SetFunction(ChoiceFunction onChoice) { mOnChoice = std::move(onChoice); }  // [main-thread]
  const ChoiceFunction& GetFunction() const { return mOnChoice; }                 // [main-thread]
  // [main-thread] Calls the choice function with this menu, when there is one.
  void ExecFunction();

  int mNumberPrefix = 0;
  int mChosenIndex = -1;
  bool mMultiCheck = false;
  WDL_PointerList<IPopupMenuEntry> mEntries;  // owned, in display order
  ChoiceFunction mOnChoice;
  WDL_StringBuf mTitle;

private:
  int AlphabeticalPosition(const char* text) const;
};

}  // namespace iplug::igraphics
