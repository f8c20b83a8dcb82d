/*
 * Shows a popup menu on the canvas as a list of panels, the root first and one more for each
 * submenu the pointer has opened. OpenMenu places the root, hovering picks the active panel and
 * row and adds submenu panels, and a press ends in CommitChoice. The state runs from idle through
 * opening to open, with detours while a submenu appears, then through chosen, closing and cleared
 * back to idle. FinishAnimation makes the timed transitions, so a new menu is accepted only after
 * the last of them. Panels refer to the caller's menus without owning them, and parents are named
 * by their index in the panel list.
 */
#include "IPopupMenuControl.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"
#include "IPopupMenu.h"

namespace iplug::igraphics
{
namespace
{

constexpr int kStateMs = 100;
constexpr int kSubmenuAppearMs = 200;
constexpr float kShadowOffset = 2.f;
constexpr float kShadowBlur = 10.f;
constexpr float kCheckRadius = 2.f;
constexpr float kScrollMarkSize = 0.6f;

bool IsSeparator(const IPopupMenuEntry* entry) { return entry && entry->GetIsSeparator(); }

// Whether the pointer may rest on the entry: anything but a disabled one.
bool IsHoverable(const IPopupMenuEntry* entry) { return entry && entry->GetEnabled(); }

// The right and bottom edges are excluded, so a point on an edge shared by two touching cells
// belongs to one of them only.
bool ContainsLeftTopInclusive(const IRECT& r, float x, float y)
{
  return !r.Empty() && x >= r.L && x < r.R && y >= r.T && y < r.B;
}

// A triangle inscribed in the square with its base on one side and its tip at the middle of the
// opposite side; side: 0 top, 1 right, 2 bottom, 3 left (the base's side).
void PaintPointer(IGraphics& g, const IColor& color, const IRECT& sq, int baseSide,
                  const IBlendSpec* blend)
{
  switch (baseSide)
  {
    case 0:
      g.PaintTriangle(color, sq.L, sq.T, sq.R, sq.T, sq.MW(), sq.B, blend);
      break;
    case 1:
      g.PaintTriangle(color, sq.R, sq.T, sq.R, sq.B, sq.L, sq.MH(), blend);
      break;
    case 2:
      g.PaintTriangle(color, sq.L, sq.B, sq.R, sq.B, sq.MW(), sq.T, blend);
      break;
    default:
      g.PaintTriangle(color, sq.L, sq.T, sq.L, sq.B, sq.R, sq.MH(), blend);
      break;
  }
}

}  // namespace

// ---- Panels -------------------------------------------------------------------------------------

PopupPanel::PopupPanel(IPopupMenuControl& control, IPopupMenu& menu, int parentIndex, float x,
                       float y)
    : mMenu(&menu), mParentIndex(parentIndex)
{
  // The rows are laid out downwards from the origin first. If they reach the bottom limit or the
  // column length, the panel either starts another column or, with mScrollIfTooTall, drops the
  // cells and lays them out again as one column.
  const IPopupMenuControl::IMenuMeasures m = control.Measure(menu);
  const float pad = control.mPanelPadding;
  const float gap = control.mCellGap;
  const float shadow = control.mShadowSize;
  const IRECT& limits = control.mMaxBounds;
  const int n = menu.NEntries();
  auto rowHeight = [&](int entry)
  { return IsSeparator(menu.GetEntry(entry)) ? control.mSeparatorHeight : m.rowHeight; };

  // Keeps the panel's origin, from which each further column takes its top.
  mCellTemplate = IRECT(x, y, x + m.rowWidth, y + m.rowHeight);
  float cx = x + pad;
  float cy = y + pad;
  bool overflow = false;
  for (int i = 0; i < n; ++i)
  {
    const float h = rowHeight(i);
    // With a limit of 4, breaks fall due before rows 4, 8 and so on.
    const bool breakDue = control.mMaxColumnItems > 0 && i > 1 && i % control.mMaxColumnItems == 0;
    if (cy + h + pad > limits.B || breakDue)
    {
      if (control.mScrollIfTooTall)
      {
        const float step = m.rowHeight + gap;
        // The height left for rows once the padding at both ends and the shadow at the top are
        // taken off. With limits from 0 to 200, padding 5, shadow 8, row height 18 and gap 2, the
        // room is 182 and the step 20, so 9 rows fit. A step of zero would divide by zero, hence
        // the fallback to all entries.
        const float room = limits.B - pad - (pad + limits.T + shadow);
        mMaxCells = step > 0.f ? std::max(0, static_cast<int>(room / step)) : n;
        mCells.clear();
        overflow = true;
        break;
      }
      cx += m.rowWidth + gap;
      cy = mCellTemplate.T + pad;
    }
    mCells.emplace_back(cx, cy, cx + m.rowWidth, cy + h);
    cy += h + gap;
  }

  if (overflow)
  {
    // The rows are placed without the overflow and column tests this time, which would fire
    // again and never end.
    int rows = n;
    if (n < mMaxCells)
    {
      // One column from the origin, lifted only as far as the bottom limit asks and never above
      // the top one: a break at the editor's top edge must not push the rows out of it.
      cy = IPopupMenuControl::ClampToLimits(y + pad, limits.T + shadow + pad,
                                            limits.B - pad - m.contentHeight);
    }
    else
    {
      // This branch also takes a menu with exactly mMaxCells entries. All its rows are then
      // present, the offset can only be 0 and neither arrow appears.
      mScrolls = true;
      rows = mMaxCells;
      cy = limits.T + shadow + pad;
    }
    for (int i = 0; i < rows; ++i)
    {
      const float h = rowHeight(i);
      mCells.emplace_back(cx, cy, cx + m.rowWidth, cy + h);
      cy += h + gap;
    }
  }

  // Without rows the panel keeps a zero-size content at its origin instead of the editor's corner.
  IRECT content = IRECT(x + pad, y + pad, x + pad, y + pad);
  if (!mCells.empty())
  {
    content = mCells.front();
    for (const IRECT& cell : mCells)
      content = content.Union(cell);
  }
  // Given bounds replace the extent of the rows for the fill, shadow and hit area; the cells
  // themselves stay where they were laid out.
  if (control.mExpandedBounds.W() != 0.f)
    content = control.mExpandedBounds;
  // The hit rectangle is the visible body of the panel. The panel rectangle adds the margin in
  // which the shadow is drawn.
  mHitRect = content.GetPadded(pad);
  mPanelRect = content.GetPadded(pad + shadow);
}

// Rows are a window onto the menu that starts at mScrollOffset: with offset 3, row 2 shows entry
// 5. An arrow row gives null although an entry lies under it, which keeps that entry from being
// chosen or opened.
IPopupMenuEntry* PopupPanel::EntryOfRow(int row) const
{
  if (row < 0 || row >= NRows() || RowIsArrow(row))
    return nullptr;
  return mMenu->GetEntry(mScrollOffset + row);
}

bool PopupPanel::RowIsUpArrow(int row) const { return mScrolls && row == 0 && mScrollOffset >= 1; }

bool PopupPanel::RowIsDownArrow(int row) const
{
  // With 20 entries and 9 rows the arrow shows for offsets 0 to 10. At 11 the last row shows entry
  // 19 and nothing is left below.
  return mScrolls && row == NRows() - 1 && mScrollOffset < mMenu->NEntries() - NRows();
}

// ---- The control --------------------------------------------------------------------------------

IPopupMenuControl::IPopupMenuControl(int paramIdx, const IText& style, const IRECT& collapsedBounds,
                                     const IRECT& expandedBounds)
    : IControl(collapsedBounds, paramIdx), mCollapsedBounds(collapsedBounds),
      mExpandedBounds(expandedBounds)
{
  mTextStyle = style;
  // The action function is what starts the timing of a state, so replacing it would leave the menu
  // without its transitions. The cast holds because the function is installed on this control.
  mOnAction = [](IControl* control) { static_cast<IPopupMenuControl*>(control)->StartAnimation(); };
  mIsHidden = true;
  // A quick press on an entry after the press that opened the menu counts as a double click;
  // the menu has nothing of its own for one, so it is the press that chooses.
  mDoubleClickIsClick = true;
}

IPopupMenuControl::~IPopupMenuControl() = default;

PopupPanel* IPopupMenuControl::GetPanel(int index) const
{
  // An index of -1, the parent of the root, gives null; the walk up the parents in
  // ExpandHoveredSubmenu ends on that.
  return index >= 0 && index < NPanels() ? mPanels[static_cast<size_t>(index)].get() : nullptr;
}

int IPopupMenuControl::PanelIndex(const PopupPanel* panel) const
{
  for (int i = 0; i < NPanels(); ++i)
  {
    if (mPanels[static_cast<size_t>(i)].get() == panel)
      return i;
  }
  return -1;
}

// When a menu is larger than the space, max falls below min. The minimum then wins, so the top or
// left edge stays in view, and std::clamp could not be used because it requires ordered limits.
float IPopupMenuControl::ClampToLimits(float v, float min, float max)
{
  if (max < min)
    return min;
  return std::min(std::max(v, min), max);
}

// Derives one row size for the whole menu from the union of its text bounds, so the widest and
// tallest labels set it. PlaceRootPanel, ExpandHoveredSubmenu and the panel constructor all use
// these measures, which keeps placement and layout in agreement.
IPopupMenuControl::IMenuMeasures IPopupMenuControl::Measure(const IPopupMenu& menu)
{
  IMenuMeasures m;
  IRECT united;
  int separators = 0;
  const int n = menu.NEntries();
  for (int i = 0; i < n; ++i)
  {
    const IPopupMenuEntry* entry = menu.GetEntry(i);
    if (IsSeparator(entry))
      ++separators;
    IRECT r;
    if (GetUI() && entry)
      GetUI()->MeasureTextBounds(mTextStyle, entry->GetText(), r);
    united = united.Union(r);
  }
  m.rowWidth = united.W() + 2.f * mTextPadding + mTickWidth + mArrowWidth;
  m.rowHeight = united.H();
  // Assumes a single column. Five entries with one separator, gap 2, separator height 2 and row
  // height 18 give 4 * 2 + 1 * 2 + 4 * 18 = 82.
  m.contentHeight =
      n > 0 ? (n - 1) * mCellGap + separators * mSeparatorHeight + (n - separators) * m.rowHeight
            : 0.f;
  // The limits below are for the panel's origin, not its far edge, so the panel's own size is
  // already subtracted from the right and bottom ones.
  const float s = mShadowSize;
  m.minX = mMaxBounds.L + s;
  m.maxX = mMaxBounds.R - m.rowWidth - 2.f * s;
  m.minY = mMaxBounds.T + s;
  m.maxY = mMaxBounds.B - m.contentHeight - 2.f * s;
  return m;
}

// ---- Opening ------------------------------------------------------------------------------------

bool IPopupMenuControl::OpenMenu(IPopupMenu& menu, const IRECT& anchor)
{
  // A menu that comes while another one is still showing or closing changes nothing.
  if (mMenuState != kIdle)
    return false;
  // The menu is borrowed: the caller must keep it and its submenus alive until a choice or
  // dismissal has been reported.
  mMenu = &menu;
  mHasSubmenus = false;
  for (int i = 0; i < menu.NEntries(); ++i)
    mHasSubmenus = mHasSubmenus || menu.GetEntry(i)->GetSubmenu() != nullptr;
  // Limits taken from the editor are taken again at every opening, so a resized editor keeps its
  // menus inside; limits the caller has set since are the caller's and kept.
  const bool followsEditor =
      mMaxBounds.W() == 0.f || (mTakenEditorBounds.W() != 0.f && mMaxBounds == mTakenEditorBounds);
  if (followsEditor && GetUI())
  {
    mMaxBounds = IRECT(0.f, 0.f, static_cast<float>(GetUI()->Width()),
                       static_cast<float>(GetUI()->Height()));
    mTakenEditorBounds = mMaxBounds;
  }

  SetHidden(false);
  mMenuState = kOpening;
  if (GetUI())
    GetUI()->UpdateTooltips();
  DeleteAllPanels();
  mHoverCell = -1;
  mShowSubmenuPointer = false;
  mAnchorArea = anchor;

  float x = 0.f, y = 0.f;
  PlaceRootPanel(anchor, x, y);
  mPanels.push_back(std::make_unique<PopupPanel>(*this, menu, -1, x, y));
  PopupPanel* root = mPanels.back().get();
  mAppearingPanel = root;
  mActivePanel = root;
  // Both areas start again from the root alone; opening submenus only enlarges them by union.
  mHitArea = root->mHitRect;
  mBounds = root->mPanelRect;
  mHovered = false;
  OnBoundsChanged();
  MarkDirty(true, -1);  // the opening fade
  return true;
}

// Tries positions in order of preference, where each placing helper sets the origin together with
// the pointer's direction and square, so the last helper called decides how the pointer is drawn.
// The order is beside the anchor, then below or above it, then beside again at the limit. A
// preference for below may replace that result, and a menu with submenus replaces it in any case.
void IPopupMenuControl::PlaceRootPanel(const IRECT& anchor, float& x, float& y)
{
  const IMenuMeasures m = Measure(*mMenu);
  const float p = mShowPointer ? mPointerSize : 0.f;
  const float s = mShadowSize;
  const float w = m.rowWidth;
  const float h = m.contentHeight;
  const float cxA = anchor.MW(), cyA = anchor.MH();
  const float cxB = mMaxBounds.MW(), cyB = mMaxBounds.MH();
  const float textSize = mTextStyle.mSize;

  auto placeBelow = [&]
  {
    mPointerDirection = kPanelBelow;
    mPointerRect = IRECT(cxA - p / 2.f, anchor.B, cxA + p / 2.f, anchor.B + p);
    y = anchor.B + p;
    x = cxA - w / 2.f;
  };
  auto placeAbove = [&]
  {
    mPointerDirection = kPanelAbove;
    mPointerRect = IRECT(cxA - p / 2.f, anchor.T - p, cxA + p / 2.f, anchor.T);
    y = anchor.T - p - h - s;
    x = cxA - w / 2.f;
  };
  auto placeBeside = [&]
  {
    // The panel goes to the side facing the middle of the limits, where there is more room.
    if (cxA <= cxB)
    {
      x = anchor.R + p;
      mPointerDirection = kPanelRight;
      mPointerRect = IRECT(anchor.R, cyA - p / 2.f, anchor.R + p, cyA + p / 2.f);
    }
    else
    {
      x = anchor.L - p - w - s;
      mPointerDirection = kPanelLeft;
      mPointerRect = IRECT(anchor.L - p, cyA - p / 2.f, anchor.L, cyA + p / 2.f);
    }
  };
  // Resting exactly on the left limit already counts as outside, while the right limit itself is
  // still accepted.
  auto xOutside = [&] { return x <= m.minX || x > m.maxX; };

  // An anchor in the upper half lets the menu grow downwards, one in the lower half upwards. With
  // text size 14 and pointer 10, a centre at 100 gives y = 76; a centre at 300 with content height
  // 120 gives y = 204, so the content ends at 324, 24 past the centre.
  y = cyA <= cyB ? cyA - (textSize + p) : textSize + p + cyA - h;
  placeBeside();
  if (y <= m.minY || y > m.maxY || xOutside())
  {
    // The two blocks exclude each other through the anchor's half: an upper anchor is tried below,
    // a lower one above. If that does not fit vertically either, the panel returns to the side and
    // is set against the far limit.
    if ((y <= m.minY || xOutside()) && cyA <= cyB)
    {
      placeBelow();
      if (y > m.maxY)
      {
        placeBeside();
        y = m.maxY;
      }
    }
    if ((y > m.maxY || xOutside()) && cyA > cyB)
    {
      placeAbove();
      if (y <= m.minY)
      {
        placeBeside();
        y = m.minY;
      }
    }
  }
  // Only the panel is moved; the pointer square stays attached to the anchor.
  x = ClampToLimits(x, m.minX, m.maxX);
  y = ClampToLimits(y, m.minY, m.maxY);

  // The condition has already established that y lies within the bottom limit, so only x needs
  // clamping again.
  if (mPreferBelow && anchor.B + p <= m.maxY)
  {
    placeBelow();
    x = ClampToLimits(x, m.minX, m.maxX);
  }

  // A menu with submenus always hangs below or above its anchor, whichever side has more room,
  // which leaves the sides to the submenus.
  if (mHasSubmenus)
  {
    mSubmenusRight = cxA <= cxB;
    if (anchor.T - mMaxBounds.T <= mMaxBounds.B - anchor.B)
      placeBelow();
    else
      placeAbove();
    // The root is shifted away from the side on which its submenus open, left when they open to
    // the right, to give them more width.
    x += cxA <= cxB ? -mRootOffsetX : mRootOffsetX;
    x = ClampToLimits(x, m.minX, m.maxX);
    y = ClampToLimits(y, m.minY, m.maxY);
  }
}

// ---- Pointer ------------------------------------------------------------------------------------

int IPopupMenuControl::RowAt(const PopupPanel& panel, float x, float y) const
{
  for (int i = 0; i < panel.NRows(); ++i)
  {
    if (!ContainsLeftTopInclusive(panel.mCells[static_cast<size_t>(i)], x, y))
      continue;
    // An arrow row is always there to rest on, whatever entry lies hidden under it.
    if (panel.RowIsArrow(i) || IsHoverable(panel.EntryOfRow(i)))
      return i;
    // The cell under the point settles the search, so a disabled entry gives -1 just as empty
    // space does.
    return -1;
  }
  return -1;
}

void IPopupMenuControl::OnMouseHover(float x, float y, const IMouseMod&)
{
  // After the press the menus are the caller's again (they may be gone): only a showing menu
  // follows the pointer.
  if (mMenuState != kOpening && mMenuState != kOpen && mMenuState != kSubmenuAppearing)
    return;
  // The active panel is asked first, so where panels overlap, a row of the active one keeps the
  // pointer even if another panel lies over it.
  mHoverCell = mActivePanel ? RowAt(*mActivePanel, x, y) : -1;
  if (mHoverCell < 0)
  {
    // Later panels are drawn over earlier ones, so going backwards finds the topmost. The test
    // includes padding and shadow, so a panel can become active with no row hovered.
    for (int i = NPanels() - 1; i >= 0; --i)
    {
      PopupPanel& panel = *mPanels[static_cast<size_t>(i)];
      if (panel.mVisible && ContainsLeftTopInclusive(panel.mPanelRect, x, y))
      {
        mActivePanel = &panel;
        mHoverCell = RowAt(panel, x, y);
        break;
      }
    }
  }
  // This must come before scrolling, because it looks up the entry through the current offset.
  ExpandHoveredSubmenu();

  if (mActivePanel && mActivePanel->mScrolls && mHoverCell >= 0)
  {
    PopupPanel& panel = *mActivePanel;
    const int rows = panel.NRows();
    const int lastOffset = std::max(0, panel.mMenu->NEntries() - rows);
    // Each hover event on the first or last row scrolls by one entry. The clamping makes this
    // harmless at either end, where the row holds an ordinary entry instead of an arrow.
    if (mHoverCell == 0)
      panel.mScrollOffset = std::clamp(panel.mScrollOffset - 1, 0, lastOffset);
    else if (mHoverCell == rows - 1)
      panel.mScrollOffset = std::min(panel.mScrollOffset + 1, lastOffset);
  }
  MarkDirty(false, -1);
}

void IPopupMenuControl::HideDescendants(int index)
{
  // Panels are only ever added after their parent, so one pass in list order finds every level.
  std::vector<bool> below(mPanels.size(), false);
  for (int i = 0; i < NPanels(); ++i)
  {
    const int parent = mPanels[static_cast<size_t>(i)]->mParentIndex;
    // With parents -1, 0, 1, 0 an index of 0 hides panels 1, 2 and 3, while an index of 1 hides
    // panel 2 only.
    if (parent == index || (parent >= 0 && parent < i && below[static_cast<size_t>(parent)]))
    {
      below[static_cast<size_t>(i)] = true;
      mPanels[static_cast<size_t>(i)]->mVisible = false;
    }
  }
}

// Brings the visible panels in line with the hovered row. A row without a submenu closes whatever
// was open below its panel; a row with one shows its panel, building it on first use, and keeps
// the chain of parents visible.
void IPopupMenuControl::ExpandHoveredSubmenu()
{
  PopupPanel* active = mActivePanel;
  if (!active || mHoverCell < 0)
  {
    MarkDirty(false, -1);
    return;
  }
  const IRECT row = active->mCells[static_cast<size_t>(mHoverCell)];
  IPopupMenuEntry* entry = active->EntryOfRow(mHoverCell);
  IPopupMenu* submenu = entry ? entry->GetSubmenu() : nullptr;
  if (!submenu)
  {
    HideDescendants(PanelIndex(active));
    active->mHighlightedCell = -1;
    mShowSubmenuPointer = false;
    MarkDirty(false, -1);
    return;
  }

  PopupPanel* shown = nullptr;
  for (auto& panel : mPanels)
  {
    // This hides all other panels for the moment, the active one included; the walk up the parents
    // below shows the needed ones again. Hidden panels stay in the list, so a submenu visited
    // again is found here and not rebuilt.
    panel->mVisible = panel->mMenu == submenu;
    if (panel->mVisible && !shown)
      shown = panel.get();
  }
  // Keeps the parent row highlighted after the pointer has moved on into the submenu.
  active->mHighlightedCell = entry->GetEnabled() ? mHoverCell : -1;
  const float pad = mPanelPadding;
  const float p = mShowPointer ? mPointerSize : 0.f;
  if (!shown)
  {
    const IMenuMeasures m = Measure(*submenu);
    float x = mSubmenusRight ? row.R + pad + p : row.L - pad - p - m.rowWidth - mShadowSize;
    // When the root stands above its anchor, the submenu grows upwards from the row; otherwise its
    // first row lines up with the row that opened it, before clamping.
    float y = mPointerDirection == kPanelAbove
                  ? row.T - pad / 2.f - m.contentHeight + 2.f * mCellGap + mShadowSize
                  : row.T - pad;
    x = ClampToLimits(x, m.minX, m.maxX);
    y = ClampToLimits(y, m.minY, m.maxY);
    const int activeIndex = PanelIndex(active);
    // The list holds owning pointers, so the active panel stays where it is when the vector grows,
    // and its address remains usable.
    mPanels.push_back(std::make_unique<PopupPanel>(*this, *submenu, activeIndex, x, y));
    shown = mPanels.back().get();
  }

  const float side = mSubmenusRight ? row.R + pad : row.L - pad - p;
  mSubmenuPointerRect = IRECT(side, row.MH() - p / 2.f, side + p, row.MH() + p / 2.f);
  mShowSubmenuPointer = true;
  for (PopupPanel* panel = shown; panel; panel = GetPanel(panel->mParentIndex))
  {
    panel->mVisible = true;
    mHitArea = mHitArea.Union(panel->mHitRect);
    mBounds = mBounds.Union(panel->mPanelRect);
  }
  // Hover events keep coming while the pointer rests on the row; without this test each one would
  // restart the delay and the submenu would never appear.
  if (shown != mAppearingPanel)
  {
    mAppearingPanel = shown;
    mMenuState = kSubmenuAppearing;
    MarkDirty(true, -1);
  }
  MarkDirty(false, -1);
}

void IPopupMenuControl::OnMouseDragged(float x, float y, float, float, const IMouseMod&)
{
  if (mMenuState != kOpening && mMenuState != kOpen && mMenuState != kSubmenuAppearing)
    return;
  // Dragging moves the highlight within the active panel only. It neither changes panels nor
  // scrolls nor opens submenus.
  mHoverCell = mActivePanel ? RowAt(*mActivePanel, x, y) : -1;
  MarkDirty(false, -1);
}

void IPopupMenuControl::OnMouseExited()
{
  mHoverCell = -1;
  IControl::OnMouseExited();
}

void IPopupMenuControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // Presses during the opening fade or a submenu's delay choose nothing and leave the menu
  // showing.
  if (mMenuState != kOpen)
  {
    IControl::OnMouseDown(x, y, mod);
    return;
  }
  // The row is taken from the press itself, so a press that no hover event preceded still finds
  // its entry. A press off the rows gives -1 and dismisses the menu.
  mHoverCell = mActivePanel ? RowAt(*mActivePanel, x, y) : -1;
  CommitChoice();
}

// Ends the menu with or without a choice. Everything this control needs to change is changed
// before Choose runs, because that call hands control to the caller's code. A press on a title, a
// separator or an entry with a submenu also closes the menu and reports null.
void IPopupMenuControl::CommitChoice()
{
  PopupPanel* panel = mActivePanel;
  IPopupMenu* menu = panel ? panel->mMenu : mMenu;
  int chosen = -1;
  if (panel && mHoverCell >= 0)
  {
    // Arrow rows show no entry, so a press on one chooses nothing.
    const IPopupMenuEntry* entry = panel->EntryOfRow(mHoverCell);
    if (entry && !entry->GetIsTitle() && entry->IsChoosable())
    {
      // The entry index includes the scroll offset, while the clicked cell remains a row for
      // drawing: row 2 at offset 3 chooses entry 5.
      chosen = panel->mScrollOffset + mHoverCell;
      panel->mClickedCell = mHoverCell;
    }
  }
  // Clears a choice left from an earlier opening, so a dismissed menu does not still report it.
  if (menu)
    menu->SetChosenIndex(-1);

  // Fetched now because this control may no longer exist after Choose; from that call on, only
  // locals are used.
  IGraphics* ui = GetUI();
  mShowSubmenuPointer = false;
  mActivePanel = nullptr;
  mMenuState = kChosen;
  SetHidden(true);
  MarkDirty(true, -1);
  // Last: the receiver may open another menu (refused until idle) or remove this control.
  IPopupMenu* result = menu && chosen >= 0 ? menu->Choose(chosen) : nullptr;
  if (ui)
    ui->ApplyMenuResult(result);
}

// ---- Animation ----------------------------------------------------------------------------------

void IPopupMenuControl::StartAnimation()
{
  mAnimationStep = AnimationStep;
  // The duration depends on the state, so the state must be set before the action function runs.
  SetAnimationTiming(mMenuState == kSubmenuAppearing ? kSubmenuAppearMs : kStateMs);
}

void IPopupMenuControl::SetAllWeights(float weight)
{
  for (auto& panel : mPanels)
    panel->mBlend.mWeight = weight;
}

void IPopupMenuControl::AnimationStep(IControl* control)
{
  // Sets the panel weights for the current state until the elapsed fraction passes 1, then lets
  // FinishAnimation move on. The chosen state has no case, so the panels hold their weights before
  // the closing fade.
  auto* self = static_cast<IPopupMenuControl*>(control);
  const double f = self->AnimationElapsedFraction();
  if (f > 1.0)
  {
    self->FinishAnimation();
    return;
  }
  const float opacity = self->mPanelOpacity;
  switch (self->mMenuState)
  {
    case kOpening:
      if (self->mAppearingPanel)
        self->mAppearingPanel->mBlend.mWeight = static_cast<float>(f) * opacity;
      break;
    case kClosing:
      // A quarter of the way through, the panels stand at 0.75 of their full opacity.
      self->SetAllWeights(static_cast<float>(1.0 - f) * opacity);
      break;
    case kSubmenuAppearing:
      if (self->mAppearingPanel)
        self->mAppearingPanel->mBlend.mWeight = f > 0.9 ? opacity : 0.f;
      break;
    case kCleared:
      self->SetAllWeights(0.f);
      break;
    default:
      break;
  }
}

void IPopupMenuControl::FinishAnimation()
{
  // The steps that lead to another timed state start it with MarkDirty and return, skipping the
  // base class's ending. Opening, a submenu's appearance and the final clearing reach the base
  // call, since no timed state follows them.
  switch (mMenuState)
  {
    case kOpening:
    case kSubmenuAppearing:
      SetAllWeights(mPanelOpacity);
      mMenuState = kOpen;
      break;
    case kChosen:
      mMenuState = kClosing;
      MarkDirty(true, -1);
      return;
    case kClosing:
      // Gives the space back to the controls beneath before the panels are deleted, which happens
      // one state later.
      mHitArea = mCollapsedBounds;
      SetAllWeights(0.f);
      mHoverCell = -1;
      mAnchorArea = IRECT();
      mMenuState = kCleared;
      MarkDirty(true, -1);
      return;
    case kCleared:
      if (GetUI())
        GetUI()->UpdateTooltips();
      DeleteAllPanels();
      mBounds = mCollapsedBounds;
      mMenu = nullptr;
      // Going idle is what lets OpenMenu accept a menu again, so it comes after the panels and the
      // menu pointer are gone.
      mMenuState = kIdle;
      break;
    default:
      break;
  }
  IControl::FinishAnimation();
}

void IPopupMenuControl::DeleteAllPanels()
{
  // Both pointers refer to panels owned by the list and must not outlive them.
  mActivePanel = nullptr;
  mAppearingPanel = nullptr;
  mPanels.clear();
}

// ---- Drawing ------------------------------------------------------------------------------------

void IPopupMenuControl::DrawSelf(IGraphics& g)
{
  // List order puts submenus over their parents; OnMouseHover searches in reverse to match.
  for (auto& owned : mPanels)
  {
    const PopupPanel& panel = *owned;
    if (!panel.mVisible)
      continue;
    const IBlendSpec* blend = &panel.mBlend;
    DrawPanelDropShadow(g, panel);
    DrawPanelFill(g, panel);
    for (int i = 0; i < panel.NRows(); ++i)
    {
      const IRECT& cell = panel.mCells[static_cast<size_t>(i)];
      // A row is highlighted either under the pointer or because its submenu is open, so two
      // panels can each show one.
      const bool highlighted =
          (&panel == mActivePanel && i == mHoverCell) || i == panel.mHighlightedCell;
      if (panel.RowIsUpArrow(i) || panel.RowIsDownArrow(i))
      {
        DrawItemBackground(g, cell, nullptr, highlighted, blend);
        if (panel.RowIsUpArrow(i))
          DrawScrollUpMark(g, cell, highlighted, blend);
        else
          DrawScrollDownMark(g, cell, highlighted, blend);
        continue;
      }
      const IPopupMenuEntry* entry = panel.EntryOfRow(i);
      // Arrow rows were handled above, so a null entry means the menu has run out, and later rows
      // would find nothing either.
      if (!entry)
        break;
      if (entry->GetIsSeparator())
      {
        DrawItemSeparator(g, cell, blend);
        continue;
      }
      // Once a choice is made, the panel that was pressed drops its row highlights while the
      // labels stay.
      if (!(mMenuState == kChosen && panel.mClickedCell >= 0))
        DrawItemBackground(g, cell, entry, highlighted, blend);
      DrawItemLabel(g, cell, entry, highlighted, blend);
      if (entry->GetChecked())
        DrawItemCheck(g, cell, entry, highlighted, blend);
      if (entry->GetSubmenu())
        DrawItemSubmenuMark(g, cell, entry, highlighted, blend);
    }
  }
  if (mShowPointer && !mPanels.empty())
  {
    // Both pointers take the root panel's blend, so they fade in and out together with it.
    DrawAnchorPointer(g, mPointerRect, &mPanels.front()->mBlend);
    if (mHasSubmenus && mShowSubmenuPointer)
      DrawSubmenuPointer(g, mSubmenuPointerRect, &mPanels.front()->mBlend);
  }
}

void IPopupMenuControl::DrawAnchorPointer(IGraphics& g, const IRECT& square,
                                          const IBlendSpec* blend)
{
  // The base lies on the side next to the panel: the top one for a panel above, and so on
  // round the square, as the directions are numbered.
  PaintPointer(g, mPanelColor, square, std::clamp(mPointerDirection, 0, 3), blend);
}

void IPopupMenuControl::DrawSubmenuPointer(IGraphics& g, const IRECT& square,
                                           const IBlendSpec* blend)
{
  // The base lies against the submenu and the tip points back at the row that opened it.
  PaintPointer(g, mPanelColor, square, mSubmenusRight ? 1 : 3, blend);
}

void IPopupMenuControl::DrawPanelFill(IGraphics& g, const PopupPanel& panel)
{
  g.PaintRoundRect(mPanelColor, panel.mHitRect, mRoundness, &panel.mBlend);
}

void IPopupMenuControl::DrawPanelDropShadow(IGraphics& g, const PopupPanel& panel)
{
  // Taking the shadow margin off the panel rectangle gives the body's rectangle back, so the
  // shadow follows the same outline as the fill.
  g.DrawQuickShadow(panel.mPanelRect.GetPadded(-mShadowSize), panel.mPanelRect, kShadowOffset,
                    mRoundness, kShadowBlur, &panel.mBlend);
}

void IPopupMenuControl::DrawItemBackground(IGraphics& g, const IRECT& cell, const IPopupMenuEntry*,
                                           bool highlighted, const IBlendSpec* blend)
{
  // Cells stop short of the panel's edge by the padding; widening by it makes the bar span a
  // single-column panel from edge to edge.
  if (highlighted)
    g.PaintRect(mHighlightColor,
                IRECT(cell.L - mPanelPadding, cell.T, cell.R + mPanelPadding, cell.B), blend);
}

void IPopupMenuControl::DrawItemLabel(IGraphics& g, const IRECT& cell, const IPopupMenuEntry* entry,
                                      bool highlighted, const IBlendSpec* blend)
{
  // A highlighted row takes the selected colour even if its entry is disabled. The shared text
  // style is overwritten for each label, so no colour carries over from the row before.
  mTextStyle.mFGColor = highlighted                       ? mSelectedTextColor
                        : (entry && !entry->GetEnabled()) ? mDisabledTextColor
                                                          : mTextColor;
  mTextStyle.mAlign = kAlignNear;
  // Leaves the tick column free in every row, so labels align whether checked or not. A tick width
  // of 10 with padding 2 starts the text 12 past the cell's edge; a width of 0 still leaves 2.5.
  const float left = cell.L + mTickWidth / 2.f + std::max(1.f, mTickWidth) / 2.f + mTextPadding;
  g.DrawTextInRect(mTextStyle, entry ? entry->GetText() : "",
                   IRECT(left, cell.T, cell.R - mTextPadding, cell.B), blend);
}

void IPopupMenuControl::DrawItemCheck(IGraphics& g, const IRECT& cell, const IPopupMenuEntry*,
                                      bool highlighted, const IBlendSpec* blend)
{
  // The mark is a rounded square half as wide as the tick column and centred in it, at least one
  // unit wide so that it does not vanish.
  const float side = std::max(1.f, mTickWidth / 2.f);
  const float cx = cell.L + mTickWidth / 2.f;
  const float cy = cell.MH();
  g.PaintRoundRect(highlighted ? mSelectedTextColor : mTextColor,
                   IRECT(cx - side / 2.f, cy - side / 2.f, cx + side / 2.f, cy + side / 2.f),
                   kCheckRadius, blend);
}

void IPopupMenuControl::DrawItemSubmenuMark(IGraphics& g, const IRECT& cell, const IPopupMenuEntry*,
                                            bool highlighted, const IBlendSpec* blend)
{
  // The triangle points to the side on which submenus open, and its tip reaches half the padding
  // beyond the cell. A cell 20 high with padding 6 puts the tip 3 outside and the base 7 inside.
  const float size = cell.H() / 2.f;
  const float cy = cell.MH();
  const IColor& color = highlighted ? mSelectedTextColor : mTextColor;
  if (mSubmenusRight)
  {
    const float tip = cell.R + mPanelPadding / 2.f;
    g.PaintTriangle(color, tip - size, cy - size / 2.f, tip - size, cy + size / 2.f, tip, cy,
                    blend);
  }
  else
  {
    const float tip = cell.L - mPanelPadding / 2.f;
    g.PaintTriangle(color, tip + size, cy - size / 2.f, tip + size, cy + size / 2.f, tip, cy,
                    blend);
  }
}

void IPopupMenuControl::DrawScrollUpMark(IGraphics& g, const IRECT& cell, bool highlighted,
                                         const IBlendSpec* blend)
{
  const float size = kScrollMarkSize * cell.H();
  // The base is at the bottom, so the tip points up.
  PaintPointer(g, highlighted ? mSelectedTextColor : mTextColor, cell.GetCentredInside(size, size),
               2, blend);
}

void IPopupMenuControl::DrawScrollDownMark(IGraphics& g, const IRECT& cell, bool highlighted,
                                           const IBlendSpec* blend)
{
  const float size = kScrollMarkSize * cell.H();
  // The base is at the top, so the tip points down.
  PaintPointer(g, highlighted ? mSelectedTextColor : mTextColor, cell.GetCentredInside(size, size),
               0, blend);
}

void IPopupMenuControl::DrawItemSeparator(IGraphics& g, const IRECT& cell, const IBlendSpec* blend)
{
  // The line is painted with a fixed blend that ignores the panel's weight. The threshold
  // therefore keeps it from standing out during a fade: it comes in near the end of the opening
  // and goes early in the closing.
  if (blend && blend->mWeight > 0.9f)
    g.PaintRect(mSeparatorColor, cell, &kBlendOpacity25);
}

// ---- The graphics object's operations -----------------------------------------------------------

void IGraphics::AddPopupMenuControl(const IText& style, const IRECT& bounds)
{
  // A second call keeps the control already there, along with its style and bounds.
  if (mMenuControl)
    return;
  // The control has no parameter and collapses to an empty rectangle. Bounds with a width become
  // the fixed content area of its panels; empty ones let each panel follow its rows.
  auto* menu = static_cast<IPopupMenuControl*>(AttachSpecialControl(
      ESpecialControl::kPopupMenu, new IPopupMenuControl(-1, style, IRECT(), bounds)));
  if (!menu)
    return;
  mCanvasMenuIsOpen = [menu] { return menu->IsOpen(); };
  mCanvasMenuOpen = [menu](IPopupMenu& shown, const IRECT& anchor)
  { return menu->OpenMenu(shown, anchor); };
}

void IGraphics::RemovePopupMenuControl() { DeleteSpecialControl(ESpecialControl::kPopupMenu); }

}  // namespace iplug::igraphics
