#include "IPopupMenuControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CanvasTestGraphics.h"

namespace iplug::igraphics::test
{
namespace
{

// Editor 400 x 400; text 16 high, so rows are 16 high with a gap of 2; shadow 10, padding 5.
constexpr float kEditor = 400.f;
const IRECT kCentre(180.f, 180.f, 220.f, 200.f);

IMouseMod LeftButton()
{
  IMouseMod mod;
  mod.L = true;
  return mod;
}

std::unique_ptr<IPopupMenu> MakeMenu(int n, const char* prefix = "Item ")
{
  auto menu = std::make_unique<IPopupMenu>();
  for (int i = 0; i < n; ++i)
    menu->AddItem((prefix + std::to_string(i)).c_str());
  return menu;
}

class PopupMenuTest : public ::testing::Test
{
protected:
  PopupMenuTest()
  {
    IText style = kTextDefault;
    style.mSize = 16.f;
    mGraphics.AddPopupMenuControl(style, IRECT());
    mTarget = new TestControl("target", IRECT(0, 0, 10, 10));
    mTarget->mEvents = &mEvents;
    mGraphics.AddControl(mTarget);
  }

  IPopupMenuControl* Menu()
  {
    return static_cast<IPopupMenuControl*>(mGraphics.SpecialControl(ESpecialControl::kPopupMenu));
  }
  PopupPanel& Panel(int i) { return *Menu()->GetPanel(i); }
  void Open(IPopupMenu& menu, const IRECT& anchor = kCentre)
  {
    mGraphics.OpenPopupMenu(*mTarget, menu, anchor, 0);
  }
  // Runs the frames of the running fade until it is over.
  void Settle()
  {
    mClock.AdvanceMs(201);
    mGraphics.Frame();
  }
  void Move(float x, float y) { mGraphics.DispatchMouseOver(x, y, IMouseMod()); }
  void MoveTo(const IRECT& cell) { Move(cell.MW(), cell.MH()); }
  void Click(float x, float y)
  {
    mGraphics.DispatchMouseDown({IMouseInfo{x, y, 0.f, 0.f, LeftButton()}});
    mGraphics.DispatchMouseUp({IMouseInfo{x, y, 0.f, 0.f, LeftButton()}});
  }
  void Click(const IRECT& cell) { Click(cell.MW(), cell.MH()); }
  const IRECT& Cell(int panel, int row) { return Panel(panel).mCells[static_cast<size_t>(row)]; }

  ScriptedClock mClock;
  std::vector<std::string> mEvents;
  TestDelegate mDelegate;
  CanvasTestGraphics mGraphics{mDelegate, static_cast<int>(kEditor), static_cast<int>(kEditor)};
  TestControl* mTarget = nullptr;
};

TEST_F(PopupMenuTest, ContentHeightCountsSeparatorsAndGaps)
{
  IPopupMenu menu;
  for (int i = 0; i < 10; ++i)
    menu.AddItem(i % 3 == 1 ? "" : "Entry", -1, i % 3 == 1 ? IPopupMenuEntry::kSeparator : 0);
  const IPopupMenuControl::IMenuMeasures m = Menu()->Measure(menu);
  EXPECT_EQ(m.rowHeight, 16.f);
  EXPECT_EQ(m.contentHeight, 136.f);  // 9 gaps of 2, 3 separators of 2, 7 rows of 16
  EXPECT_EQ(m.rowWidth, 30.f + 2 * 5 + 10 + 8);
}

// Wherever the anchor lies, the root panel's rows stay inside the editor shrunk by the shadow;
// with room below the anchor the panel opens there, centred on it.
TEST_F(PopupMenuTest, RootPanelPlacementAtTheEditorsEdges)
{
  auto menu = MakeMenu(5);
  const IRECT limits = IRECT(0, 0, kEditor, kEditor).GetPadded(-10.f);
  const IRECT anchors[] = {kCentre,
                           IRECT(2, 2, 22, 12),
                           IRECT(378, 2, 398, 12),
                           IRECT(2, 388, 22, 398),
                           IRECT(378, 388, 398, 398),
                           IRECT(150, 350, 250, 370),
                           IRECT(-50, -50, 450, 450)};
  for (const IRECT& anchor : anchors)
  {
    ASSERT_TRUE(Menu()->OpenMenu(*menu, anchor)) << Rect(anchor);
    const PopupPanel& root = Panel(0);
    EXPECT_TRUE(limits.Contains(root.mHitRect)) << Rect(anchor) << " -> " << Rect(root.mHitRect);
    EXPECT_EQ(Menu()->mBounds, root.mPanelRect);
    Menu()->mMenuState = IPopupMenuControl::kIdle;  // ready for the next placement
  }

  ASSERT_TRUE(Menu()->OpenMenu(*menu, kCentre));
  EXPECT_EQ(Menu()->mPointerDirection, IPopupMenuControl::kPanelBelow);
  const float width = Menu()->Measure(*menu).rowWidth;
  EXPECT_EQ(Panel(0).mCellTemplate, IRECT(200.f - width / 2.f, 200.f, 200.f + width / 2.f, 216.f));
  Menu()->mMenuState = IPopupMenuControl::kIdle;
  // No room below nor beside: above the anchor.
  ASSERT_TRUE(Menu()->OpenMenu(*menu, IRECT(150, 380, 250, 398)));
  EXPECT_EQ(Menu()->mPointerDirection, IPopupMenuControl::kPanelAbove);
  EXPECT_LE(Panel(0).mHitRect.B, 380.f);
}

// A menu taller than the editor starts at the top of the limits and scrolls; resting on the down
// arrow shows one more entry per move until the last; a press on an arrow chooses nothing.
TEST_F(PopupMenuTest, LongMenuScrollsByTheArrowRows)
{
  auto menu = MakeMenu(200);
  menu->GetEntry(20)->SetEnabled(false);  // hidden under the first down arrow
  Open(*menu);
  Settle();
  const PopupPanel& root = Panel(0);
  ASSERT_TRUE(root.mScrolls);
  const int rows = root.NRows();
  EXPECT_EQ(rows, 21);  // (400 - 5 - (5 + 10)) / 18
  EXPECT_GE(root.mCells.front().T, 10.f);
  EXPECT_LE(root.mCells.back().B, kEditor);
  EXPECT_TRUE(root.RowIsDownArrow(rows - 1));
  EXPECT_FALSE(root.RowIsUpArrow(0));

  const IRECT last = root.mCells.back();
  for (int i = 1; i <= 200; ++i)
  {
    MoveTo(last);
    EXPECT_EQ(root.mScrollOffset, std::min(i, 200 - rows)) << i;
  }
  EXPECT_FALSE(root.RowIsDownArrow(rows - 1));
  EXPECT_EQ(root.EntryOfRow(rows - 1), menu->GetEntry(199));
  EXPECT_TRUE(root.RowIsUpArrow(0));
  MoveTo(root.mCells.front());
  EXPECT_EQ(root.mScrollOffset, 200 - rows - 1);

  Click(root.mCells.front());  // the up arrow
  EXPECT_EQ(mEvents, std::vector<std::string>{"target menu null 0"});
}

// The literal layout would restart its column break for ever; and without scrolling the break
// makes columns.
TEST_F(PopupMenuTest, ColumnBreaksEndTheLayout)
{
  auto menu = MakeMenu(7);
  Menu()->mMaxColumnItems = 3;
  ASSERT_TRUE(Menu()->OpenMenu(*menu, kCentre));
  EXPECT_EQ(Panel(0).NRows(), 7);
  EXPECT_FALSE(Panel(0).mScrolls);
  Menu()->mMenuState = IPopupMenuControl::kIdle;

  Menu()->mScrollIfTooTall = false;
  ASSERT_TRUE(Menu()->OpenMenu(*menu, kCentre));
  const PopupPanel& root = Panel(0);
  const float column = Menu()->Measure(*menu).rowWidth + 2.f;
  for (int i = 0; i < 7; ++i)
  {
    EXPECT_EQ(root.mCells[static_cast<size_t>(i)].L, root.mCells[0].L + (i / 3) * column) << i;
    EXPECT_EQ(root.mCells[static_cast<size_t>(i)].T, root.mCells[0].T + (i % 3) * 18.f) << i;
  }
}

// A restart forced by a column break lays the rows out from the panel's origin, so a menu opened
// at the top edge keeps them inside the editor.
TEST_F(PopupMenuTest, ColumnBreakRestartKeepsTheRowsInside)
{
  auto menu = MakeMenu(7);
  Menu()->mMaxColumnItems = 3;
  const IRECT limits = IRECT(0, 0, kEditor, kEditor).GetPadded(-10.f);
  for (const IRECT& anchor : {IRECT(2, 2, 22, 12), IRECT(2, 388, 22, 398), kCentre})
  {
    ASSERT_TRUE(Menu()->OpenMenu(*menu, anchor)) << Rect(anchor);
    const PopupPanel& root = Panel(0);
    ASSERT_EQ(root.NRows(), 7);
    EXPECT_TRUE(limits.Contains(root.mHitRect)) << Rect(anchor) << " -> " << Rect(root.mHitRect);
    for (int i = 1; i < 7; ++i)
      EXPECT_EQ(root.mCells[static_cast<size_t>(i)].T, root.mCells[0].T + i * 18.f) << i;
    Menu()->mMenuState = IPopupMenuControl::kIdle;
  }
}

// Limits a caller sets are kept; limits taken from the editor follow it to its new size.
TEST_F(PopupMenuTest, MaxBoundsOfTheCallerAreKept)
{
  auto menu = MakeMenu(3);
  ASSERT_TRUE(Menu()->OpenMenu(*menu, kCentre));
  EXPECT_EQ(Menu()->mMaxBounds, IRECT(0, 0, kEditor, kEditor));
  Menu()->mMenuState = IPopupMenuControl::kIdle;

  mGraphics.SetSizeAndScale(300, 200, 1.f, false);
  ASSERT_TRUE(Menu()->OpenMenu(*menu, kCentre));
  EXPECT_EQ(Menu()->mMaxBounds, IRECT(0, 0, 300, 200));
  Menu()->mMenuState = IPopupMenuControl::kIdle;

  const IRECT own(100, 100, 300, 300);
  Menu()->mMaxBounds = own;
  for (int i = 0; i < 2; ++i)
  {
    ASSERT_TRUE(Menu()->OpenMenu(*menu, kCentre));
    EXPECT_EQ(Menu()->mMaxBounds, own) << i;
    EXPECT_TRUE(own.Contains(Panel(0).mHitRect)) << Rect(Panel(0).mHitRect);
    Menu()->mMenuState = IPopupMenuControl::kIdle;
  }
}

TEST_F(PopupMenuTest, ChoiceAndDismissal)
{
  IPopupMenu menu("", 0, false, {"Zero", "Title", "", "Disabled", "Four"});
  menu.GetEntry(1)->SetTitle(true);
  menu.GetEntry(2)->mStateFlags = IPopupMenuEntry::kSeparator;
  menu.GetEntry(3)->SetEnabled(false);
  int calls = 0;
  menu.SetFunction([&](IPopupMenu* chosen) { calls += chosen == &menu; });

  struct Case
  {
    int row;  // -1: a press outside every row
    const char* result;
  };
  const Case cases[] = {{4, "target menu 4 0"},     {1, "target menu null 0"},
                        {2, "target menu null 0"},  {3, "target menu null 0"},
                        {-1, "target menu null 0"}, {0, "target menu 0 0"}};
  for (const Case& c : cases)
  {
    mEvents.clear();
    Open(menu);
    Settle();
    const IRECT cell = c.row >= 0 ? Cell(0, c.row) : IRECT(390, 390, 391, 391);
    MoveTo(cell);
    Click(cell);
    EXPECT_EQ(mEvents, std::vector<std::string>{c.result}) << c.row;
    EXPECT_TRUE(Menu()->mIsHidden);
    for (int i = 0; i < 3; ++i)
      Settle();
  }
  EXPECT_EQ(calls, 2);  // only for the choices
  EXPECT_EQ(mGraphics.OpenGestureCount(), 0);

  // A press quick enough to count as a double click chooses as well.
  mEvents.clear();
  Open(menu);
  Settle();
  EXPECT_TRUE(mGraphics.DispatchDoubleClick(Cell(0, 4).MW(), Cell(0, 4).MH(), LeftButton()));
  EXPECT_EQ(mEvents, std::vector<std::string>{"target menu 4 0"});
}

// The chosen menu runs 300 ms of hidden states; a menu asked for meanwhile is refused at once
// (its prompt ends as dismissed) and changes nothing of the closing one.
TEST_F(PopupMenuTest, ReopenLockOnTheClock)
{
  auto plain = MakeMenu(3);
  IPopupMenu withSub("", 0, false, {"a"});
  withSub.InsertSubmenuEntry("sub", -1, MakeMenu(2).release());
  Open(*plain);
  EXPECT_EQ(mGraphics.mTooltipUpdates, 1);
  Settle();
  Click(Cell(0, 1));
  ASSERT_EQ(mEvents, std::vector<std::string>{"target menu 1 0"});

  for (int step = 0; step < 3; ++step)
  {
    mEvents.clear();
    Open(withSub);
    EXPECT_EQ(mEvents, std::vector<std::string>{"target menu null 0"}) << step;
    EXPECT_EQ(Menu()->mMenu, plain.get());
    EXPECT_FALSE(Menu()->mHasSubmenus);
    mClock.AdvanceMs(101);
    mGraphics.Frame();
  }
  EXPECT_FALSE(mGraphics.CanvasMenuIsOpen());
  EXPECT_EQ(Menu()->NPanels(), 0);
  EXPECT_EQ(mGraphics.mTooltipUpdates, 2);
  EXPECT_FALSE(mGraphics.Frame());  // idle: nothing more to draw

  mEvents.clear();
  Open(withSub);
  EXPECT_TRUE(mGraphics.CanvasMenuIsOpen());
  EXPECT_TRUE(Menu()->mHasSubmenus);
  EXPECT_TRUE(mEvents.empty());
}

// Submenus open beside their row, a level deeper from theirs; going back to a plain entry of the
// root hides every level below it; a choice deep down reaches the target with the deepest menu.
TEST_F(PopupMenuTest, SubmenuChain)
{
  IPopupMenu root("", 0, false, {"Alpha"});
  auto* sub = new IPopupMenu("", 0, false, {"One"});
  auto* deeper = new IPopupMenu("", 0, false, {"Deep0", "Deep1"});
  sub->InsertSubmenuEntry("Deeper", -1, deeper);
  root.InsertSubmenuEntry("Sub", -1, sub);
  Open(root);
  Settle();
  ASSERT_EQ(Menu()->mPointerDirection, IPopupMenuControl::kPanelBelow);

  MoveTo(Cell(0, 1));
  ASSERT_EQ(Menu()->NPanels(), 2);
  EXPECT_EQ(Panel(1).mMenu, sub);
  EXPECT_EQ(Panel(1).mCellTemplate.T, Cell(0, 1).T - 5.f);
  EXPECT_GE(Panel(1).mCellTemplate.L, Cell(0, 1).R + 5.f);
  EXPECT_EQ(Panel(0).mHighlightedCell, 1);
  EXPECT_EQ(Menu()->mMenuState, IPopupMenuControl::kSubmenuAppearing);
  Settle();
  MoveTo(Cell(1, 1));
  ASSERT_EQ(Menu()->NPanels(), 3);
  EXPECT_EQ(Panel(2).mParentIndex, 1);
  Settle();

  MoveTo(Cell(0, 0));
  EXPECT_TRUE(Panel(0).mVisible);
  EXPECT_FALSE(Panel(1).mVisible);
  EXPECT_FALSE(Panel(2).mVisible);
  EXPECT_EQ(Panel(0).mHighlightedCell, -1);

  MoveTo(Cell(0, 1));
  Settle();
  MoveTo(Cell(1, 1));
  Settle();
  EXPECT_EQ(Menu()->NPanels(), 3);  // the panels made before are shown again
  EXPECT_TRUE(Panel(2).mVisible);
  MoveTo(Cell(2, 1));
  Click(Cell(2, 1));
  EXPECT_EQ(mEvents, std::vector<std::string>{"target menu 1 0"});
  EXPECT_EQ(deeper->GetChosenIndex(), 1);
  EXPECT_EQ(root.GetChosenIndex(), -1);
}

TEST_F(PopupMenuTest, MenusOfNoEntriesAndOfFiveHundred)
{
  IPopupMenu empty;
  Open(empty);
  Settle();
  EXPECT_EQ(Panel(0).NRows(), 0);
  EXPECT_TRUE(IRECT(0, 0, kEditor, kEditor).Contains(Panel(0).mHitRect));
  Click(200, 200);
  EXPECT_EQ(mEvents, std::vector<std::string>{"target menu null 0"});
  for (int i = 0; i < 3; ++i)
    Settle();

  auto huge = MakeMenu(500);
  ASSERT_TRUE(Menu()->OpenMenu(*huge, kCentre));
  EXPECT_EQ(Panel(0).NRows(), 21);
  Menu()->mMenuState = IPopupMenuControl::kIdle;
  // Without scrolling every entry gets a row, in columns of what fits.
  Menu()->mScrollIfTooTall = false;
  ASSERT_TRUE(Menu()->OpenMenu(*huge, kCentre));
  EXPECT_EQ(Panel(0).NRows(), 500);
  EXPECT_LE(Panel(0).mCells.back().B, kEditor);
}

// What an open panel asks of the backend: shadow, fill, the hovered row highlighted, labels in
// their colours, check mark, submenu mark, and separators only once the panel is fully shown.
TEST_F(PopupMenuTest, DrawsAPanelThroughItsHooks)
{
  IPopupMenu menu("", 0, false, {"Zero", "", "Two", "Off"});
  menu.GetEntry(1)->mStateFlags = IPopupMenuEntry::kSeparator;
  menu.GetEntry(2)->SetChecked(true);
  menu.GetEntry(3)->SetEnabled(false);
  menu.InsertSubmenuEntry("More", -1, MakeMenu(1).release());
  Open(menu);
  mGraphics.mLog.clear();
  mClock.AdvanceMs(50);
  mGraphics.Frame();
  EXPECT_TRUE(mGraphics.LogOf("rect").empty()) << "no separator while fading in";
  Settle();
  MoveTo(Cell(0, 0));
  mGraphics.mLog.clear();
  mGraphics.Frame();

  const PopupPanel& root = Panel(0);
  const IRECT& zero = Cell(0, 0);
  EXPECT_EQ(mGraphics.LogOf("quick shadow"),
            std::vector<std::string>{"quick shadow " + Rect(root.mPanelRect.GetPadded(-10.f)) +
                                     " " + Rect(root.mPanelRect) + " 2 5 10 b0.95"});
  const std::string fill = "rrect 255,255,255,255 " + Rect(root.mHitRect);
  EXPECT_EQ(mGraphics.LogOf(fill), std::vector<std::string>{fill + " r5,5,5,5 b0.95"});
  const std::string highlight = "rect 255,0,0,255 " + Rect(zero.GetPadded(5.f, 0.f, 5.f, 0.f));
  EXPECT_EQ(mGraphics.LogOf(highlight).size(), 1u);
  const std::string separator = "rect 255,200,200,200 " + Rect(Cell(0, 1));
  EXPECT_EQ(mGraphics.LogOf(separator), std::vector<std::string>{separator + " b0.25"});
  const std::vector<std::string> labels = mGraphics.LogOf("text");
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_NE(labels[0].find("'Zero'"), std::string::npos);
  EXPECT_NE(labels[0].find("255,255,255,255"), std::string::npos);  // highlighted
  EXPECT_NE(labels[2].find("255,127,127,127"), std::string::npos);  // disabled
  EXPECT_NE(labels[3].find("255,0,0,0"), std::string::npos);
  EXPECT_EQ(mGraphics.LogOf("rrect").size(), 2u);     // fill and the check of "Two"
  EXPECT_EQ(mGraphics.LogOf("triangle").size(), 1u);  // the submenu mark of "More"
}

// The prompt of a menu removed while it shows ends as dismissed: the gestures of the press that
// opened it end with the host, and the target waits no more.
TEST_F(PopupMenuTest, RemovedWhileOpen)
{
  auto menu = MakeMenu(3);
  auto* knob = new TestControl("knob", IRECT(50, 50, 90, 90), 1);
  knob->mEvents = &mEvents;
  knob->mAfter = [&](TestControl* control, const std::string& what)
  {
    if (what.rfind("down", 0) == 0)
      mGraphics.OpenPopupMenu(*control, *menu, kCentre, 0);
  };
  mGraphics.AddControl(knob);
  mGraphics.DispatchMouseDown({IMouseInfo{60, 60, 0.f, 0.f, LeftButton()}});
  mGraphics.DispatchMouseUp({IMouseInfo{60, 60, 0.f, 0.f, LeftButton()}});
  ASSERT_TRUE(mGraphics.CanvasMenuIsOpen());
  ASSERT_EQ(mDelegate.OpenGestures(), 1);
  mEvents.clear();

  mGraphics.RemovePopupMenuControl();
  EXPECT_FALSE(mGraphics.CanvasMenuIsOpen());
  EXPECT_EQ(mEvents, std::vector<std::string>{"knob menu null 0"});
  EXPECT_EQ(mGraphics.mMenuTarget, nullptr);
  EXPECT_EQ(mGraphics.OpenGestureCount(), 0);
  EXPECT_EQ(mDelegate.OpenGestures(), 0);
  mGraphics.Frame();
  // Menus are native again.
  mGraphics.mMenuChoice = 2;
  Open(*menu);
  EXPECT_EQ(mEvents.back(), "target menu 2 0");
}

}  // namespace
}  // namespace iplug::igraphics::test
