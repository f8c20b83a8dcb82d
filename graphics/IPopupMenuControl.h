#pragma once
// The canvas popup menu: presents an IPopupMenu drawn on the editor's canvas in place of the
// platform's native menu, once an editor adds it (IGraphics::AddPopupMenuControl).
//
// The menu is laid out as a panel of rows (cells) near the area that asked for it and kept inside
// the editor (or mMaxBounds); a menu too tall for it scrolls (or, without mScrollIfTooTall, takes
// more columns). Resting on an entry with a submenu opens that submenu as a further panel beside
// the row. A press chooses the entry under it (or nothing) and ends the menu: the control hides at
// once and runs its closing states unseen.
//
// States: idle (0, hidden) -> OpenMenu -> opening (1, 100 ms fade in) -> open (2) -> [submenu
// appearing (5, 200 ms) -> open] -> press -> chosen (4, 100 ms) -> closing (3, 100 ms) -> cleared
// (6, 100 ms) -> idle. The menu counts as open, and takes every event, in every state but idle; a
// new menu is refused until idle, 300 ms after a choice.
//
// Row i of a panel shows entry mScrollOffset + i of its menu. While a panel scrolls, its first row
// is an up arrow when entries are hidden above, and its last row a down arrow when entries are
// hidden below; resting on an arrow row scrolls by one entry per move, and a press on it chooses
// nothing.
//
// The menus shown are the caller's (borrowed): they must outlive the choice. After the press the
// control reads them no more.
//
// Everything runs on the main thread.

#include <memory>
#include <vector>

#include "IControl.h"

namespace iplug::igraphics
{

class IPopupMenu;
class IPopupMenuEntry;
class IPopupMenuControl;

// One open menu level on screen.
class PopupPanel
{
public:
  // [main-thread] Lays out the rows of menu from the panel origin (x, y), with the control's
  // measures and limits.
  PopupPanel(IPopupMenuControl& control, IPopupMenu& menu, int parentIndex, float x, float y);

  int NRows() const { return static_cast<int>(mCells.size()); }
  // [main-thread] The entry row i shows: null past the end of the menu or on an arrow row.
  IPopupMenuEntry* EntryOfRow(int row) const;
  bool RowIsUpArrow(int row) const;
  bool RowIsDownArrow(int row) const;
  bool RowIsArrow(int row) const { return RowIsUpArrow(row) || RowIsDownArrow(row); }

  IPopupMenu* mMenu;          // borrowed, the caller's
  std::vector<IRECT> mCells;  // one per visible row, top to bottom, column by column
  IRECT mPanelRect;           // drawn, shadow margin included
  IRECT mHitRect;             // the rows plus padding
  int mMaxCells = 0;          // rows that fit when the panel scrolls
  bool mVisible = true;
  IBlendSpec mBlend{kSourceOver, 0.f};  // weight: the panel's current opacity
  IRECT mCellTemplate;                  // one full-height row at the panel origin
  int mHighlightedCell = -1;            // row whose submenu is open
  int mClickedCell = -1;                // row chosen by the last press
  int mParentIndex;                     // in the control's panels; -1 for the root
  bool mScrolls = false;                // the menu has more entries than rows
  int mScrollOffset = 0;                // entry shown in the first row
};

class IPopupMenuControl : public IControl
{
public:
  enum EMenuState : int
  {
    kIdle = 0,
    kOpening = 1,
    kOpen = 2,
    kClosing = 3,
    kChosen = 4,
    kSubmenuAppearing = 5,
    kCleared = 6,
  };

  // Where the root panel lies from its anchor area, so where its pointer points.
  enum EPointerDirection : int
  {
    kPanelAbove = 0,
    kPanelRight = 1,
    kPanelBelow = 2,
    kPanelLeft = 3,
  };

  // [main-thread] Hidden and idle. collapsedBounds: bounds while no menu shows; expandedBounds:
  // when not of zero width, every panel takes this rectangle.
  IPopupMenuControl(int paramIdx, const IText& style, const IRECT& collapsedBounds,
                    const IRECT& expandedBounds);
  ~IPopupMenuControl() override;

  // ---- Presenting [main-thread] -----------------------------------------------------------------
  // Shows menu next to anchor. Refused (false, nothing changes) unless idle.
  bool OpenMenu(IPopupMenu& menu, const IRECT& anchor);
  bool IsOpen() const { return mMenuState != kIdle; }
  // Opens the submenu of the hovered entry, or hides what hangs below the active panel.
  void ExpandHoveredSubmenu();

  // ---- Events [main-thread] -----------------------------------------------------------------------
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDragged(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnScrollWheel(float, float, const IMouseMod&, float) override {}
  void OnMouseHover(float x, float y, const IMouseMod& mod) override;
  void OnMouseExited() override;
  void DrawSelf(IGraphics& g) override;
  void FinishAnimation() override;

  // ---- Drawing hooks [main-thread & drawing] ----------------------------------------------------
  virtual void DrawAnchorPointer(IGraphics& g, const IRECT& square, const IBlendSpec* blend);
  virtual void DrawSubmenuPointer(IGraphics& g, const IRECT& square, const IBlendSpec* blend);
  virtual void DrawPanelFill(IGraphics& g, const PopupPanel& panel);
  virtual void DrawPanelDropShadow(IGraphics& g, const PopupPanel& panel);
  virtual void DrawItemBackground(IGraphics& g, const IRECT& cell, const IPopupMenuEntry* entry,
                                  bool highlighted, const IBlendSpec* blend);
  virtual void DrawItemLabel(IGraphics& g, const IRECT& cell, const IPopupMenuEntry* entry,
                             bool highlighted, const IBlendSpec* blend);
  virtual void DrawItemCheck(IGraphics& g, const IRECT& cell, const IPopupMenuEntry* entry,
                             bool highlighted, const IBlendSpec* blend);
  virtual void DrawItemSubmenuMark(IGraphics& g, const IRECT& cell, const IPopupMenuEntry* entry,
                                   bool highlighted, const IBlendSpec* blend);
  virtual void DrawScrollUpMark(IGraphics& g, const IRECT& cell, bool highlighted,
                                const IBlendSpec* blend);
  virtual void DrawScrollDownMark(IGraphics& g, const IRECT& cell, bool highlighted,
                                  const IBlendSpec* blend);
  virtual void DrawItemSeparator(IGraphics& g, const IRECT& cell, const IBlendSpec* blend);
  // [main-thread] Ends the menu with the hovered entry chosen, or nothing.
  virtual void CommitChoice();

  // ---- Measures of one menu [main-thread] ---------------------------------------------------------
  struct IMenuMeasures
  {
    float rowWidth = 0.f;       // W
    float rowHeight = 0.f;      // h
    float contentHeight = 0.f;  // H
    float minX = 0.f, maxX = 0.f, minY = 0.f, maxY = 0.f;
  };
  IMenuMeasures Measure(const IPopupMenu& menu);
  // Raised to the minimum, then lowered to the maximum; a range with no room gives its minimum,
  // so a menu taller than the limits starts at their top (and scrolls) instead of above them.
  static float ClampToLimits(float v, float min, float max);

  // ---- Read by tests [main-thread] ----------------------------------------------------------------
  int NPanels() const { return static_cast<int>(mPanels.size()); }
  PopupPanel* GetPanel(int index) const;  // null outside the list
  int HoverCell() const { return mHoverCell; }

  std::vector<std::unique_ptr<PopupPanel>> mPanels;  // owned; index 0 is the root
  PopupPanel* mActivePanel = nullptr;                // borrowed from mPanels
  PopupPanel* mAppearingPanel = nullptr;             // borrowed from mPanels
  int mMenuState = kIdle;
  int mHoverCell = -1;          // enabled row of mActivePanel under the pointer
  IPopupMenu* mMenu = nullptr;  // borrowed, the caller's root menu
  int mMaxColumnItems = 0;      // when > 0, a new column at every multiple (from the third entry)
  bool mScrollIfTooTall = true;
  bool mShowPointer = false;
  bool mHasSubmenus = false;
  bool mPreferBelow = true;
  bool mSubmenusRight = true;
  bool mShowSubmenuPointer = false;
  float mCellGap = 2.f;
  float mSeparatorHeight = 2.f;
  float mRoundness = 5.f;
  float mShadowSize = 10.f;
  float mPanelOpacity = 0.95f;
  float mRootOffsetX = 0.f;
  float mTextPadding = 5.f;
  float mTickWidth = 10.f;
  float mArrowWidth = 8.f;
  float mPanelPadding = 5.f;
  float mPointerSize = 8.f;
  IRECT mAnchorArea;
  int mPointerDirection = kPanelRight;
  IRECT mPointerRect;
  IRECT mSubmenuPointerRect;
  // Panels stay inside. Zero width: the whole editor, taken again at each opening until the caller
  // sets a value of its own, which is kept.
  IRECT mMaxBounds;
  IColor mPanelColor = kColorWhite;
  IColor mHighlightColor = kColorBlue;
  IColor mSelectedTextColor = kColorWhite;
  IColor mTextColor = kColorBlack;
  IColor mDisabledTextColor = kColorGrey;
  IColor mSeparatorColor = kColorSilver;
  IRECT mCollapsedBounds;
  IRECT mExpandedBounds;

private:
  // The enabled row of the panel under the point (arrow rows always count), or -1.
  int RowAt(const PopupPanel& panel, float x, float y) const;
  void PlaceRootPanel(const IRECT& anchor, float& x, float& y);
  void StartAnimation();
  static void AnimationStep(IControl* control);
  void SetAllWeights(float weight);
  void DeleteAllPanels();
  int PanelIndex(const PopupPanel* panel) const;
  // Hides every panel opened, directly or not, from the panel at index.
  void HideDescendants(int index);
  IRECT mTakenEditorBounds;  // the editor's bounds as last taken into mMaxBounds; zero: never
};

}  // namespace iplug::igraphics
