// The Mac graphics object's cursor shapes and cursor control, the system appearance, the file
// browser and file drops.

#include <cstdlib>

#include "EditorFixture.h"
#include "IControl.h"

namespace iplug::igraphics::test
{
namespace
{

// Walks one table of kinds on a single open editor, so each change also checks what the one before
// it left behind.
TEST_F(EditorFixture, CursorKindsShowTheirShapes)
{
  ASSERT_NE(Open(), nullptr);
  struct Case
  {
    int kind;
    compat::ECursorShape shape;
  };
  const Case cases[] = {
      {kCursorArrow, compat::ECursorShape::kArrow},
      {kCursorIBeam, compat::ECursorShape::kIBeam},
      {kCursorWait, compat::ECursorShape::kBusyButClickable},
      {kCursorCross, compat::ECursorShape::kCrosshair},
      {kCursorUpArrow, compat::ECursorShape::kResizeNorth},
      {kCursorSizeNWSE, compat::ECursorShape::kResizeNorthWestSouthEast},
      {kCursorSizeNESW, compat::ECursorShape::kResizeNorthEastSouthWest},
      {kCursorSizeWE, compat::ECursorShape::kResizeEastWest},
      {kCursorSizeNS, compat::ECursorShape::kResizeNorthSouth},
      {kCursorSizeAll, compat::ECursorShape::kMove},
      {kCursorNo, compat::ECursorShape::kNotAllowed},
      {kCursorHand, compat::ECursorShape::kPointingHand},
      {kCursorAppStarting, compat::ECursorShape::kBusyButClickable},
      {kCursorHelp, compat::ECursorShape::kHelp},
      {42, compat::ECursorShape::kArrow},
  };
  // The first change is compared with whatever kind the opened editor holds. After that each call
  // must return the kind last asked for, so 42 has to come last or be handed on as 42 itself.
  int previous = Graphics()->mCursorKind;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(Graphics()->ChangeCursorShape(c.kind), previous);
    EXPECT_EQ(driver.Cursor(), c.shape);
    previous = c.kind;
  }
  // Entering the view sets the current kind again.
  driver.MouseMove(199, 99);
  // The content is 200 points wide, so x = 250 is outside the view and the move to x = 100 enters
  // it again.
  driver.MouseMove(250, 50);
  NSCursor::arrowCursor()->set();
  driver.MouseMove(100, 50);
  EXPECT_EQ(driver.Cursor(), compat::ECursorShape::kArrow) << "kind 42 shows the arrow";
  // The arrow is set behind the editor's back here, so the hand can only return if entering the
  // view applies the stored kind.
  Graphics()->ChangeCursorShape(kCursorHand);
  NSCursor::arrowCursor()->set();
  driver.MouseMove(250, 50);
  driver.MouseMove(100, 50);
  EXPECT_EQ(driver.Cursor(), compat::ECursorShape::kPointingHand);
}

// Hiding shows the cursor again where it was; an extension host (an "XPC" process) keeps its
// cursor; a warp does nothing after a pen event.
TEST_F(EditorFixture, CursorControl)
{
  ASSERT_NE(Open(), nullptr);
  IGraphicsMac* g = Graphics();
  driver.MouseMove(50, 40);
  // The hidden pointer's position is recorded at this call, here (50, 40) from the move above.
  g->SetCursorHidden(true, true);
  EXPECT_TRUE(driver.CursorHidden());
  EXPECT_EQ(g->mHiddenPointerX, 50.f);
  EXPECT_EQ(g->mHiddenPointerY, 40.f);
  g->SetCursorHidden(false, false);
  EXPECT_FALSE(driver.CursorHidden());
  EXPECT_FALSE(g->mPointerLocked);

  g->WarpCursor(20, 30);
  float x = 0, y = 0;
  g->QueryPointerPosition(x, y);
  EXPECT_EQ(x, 20.f);
  EXPECT_EQ(y, 30.f);
  // Setting the flag directly takes the place of a pen event. The pointer must stay at x = 20 from
  // the earlier warp instead of going to 80.
  g->mPenTablet = true;
  g->WarpCursor(80, 80);
  g->QueryPointerPosition(x, y);
  EXPECT_EQ(x, 20.f);
  g->mPenTablet = false;

  // The environment belongs to the whole process, so the name is set for this one call and removed
  // before anything is checked.
  setenv("QUILLOTRON_PROCESS_NAME", "AUHostingServiceXPC", 1);
  g->SetCursorHidden(true, true);
  unsetenv("QUILLOTRON_PROCESS_NAME");
  EXPECT_FALSE(driver.CursorHidden());
  EXPECT_FALSE(g->mPointerHidden);
}

TEST_F(EditorFixture, DarkAppearanceReachesTheEditor)
{
  ASSERT_NE(Open(), nullptr);
  std::vector<int> heard;
  // The callback holds the local list by reference, so no appearance change may be sent once the
  // test body has ended.
  Graphics()->mAppearanceChanged = [&](int appearance) { heard.push_back(appearance); };
  EXPECT_EQ(Graphics()->SystemAppearance(), 0);
  driver.SetDarkAppearance(true);
  EXPECT_EQ(Graphics()->SystemAppearance(), 1);
  driver.SetDarkAppearance(false);
  // One entry per switch, in order: nothing is reported for the initial 0, and nothing twice.
  EXPECT_EQ(heard, (std::vector<int>{1, 0}));
}

TEST_F(EditorFixture, FileBrowserNeedsAnExistingPath)
{
  ASSERT_NE(Open(), nullptr);
  WDL_StringBuf missing("/no/such/file");
  EXPECT_FALSE(Graphics()->ShowInFileBrowser(missing, true));
  WDL_StringBuf empty("");
  EXPECT_FALSE(Graphics()->ShowInFileBrowser(empty, false));
  WDL_StringBuf tmp("/tmp");
  EXPECT_TRUE(Graphics()->ShowInFileBrowser(tmp, true));
  EXPECT_FALSE(driver.LogOf("reveal").empty());
}

// Keeps only the latest path, so a second delivery would overwrite the first.
class DropRecorder : public IControl
{
public:
  explicit DropRecorder(const IRECT& r) : IControl(r) {}
  void DrawSelf(IGraphics&) override {}
  void OnFileDropped(const char* path) override { dropped = path; }
  std::string dropped;
};

// A file dropped at view point (200, 100) with draw scale 2 lands at (100, 50) of the editor.
TEST_F(EditorFixture, DropsAreDispatchedInEditorUnits)
{
  DropRecorder* target = nullptr;
  // The layout has to be replaced before the editor opens, as opening builds the controls and
  // fills in the target.
  plug->mLayoutBuilder = [&](IGraphics* g)
  {
    g->AddControl(new DropRecorder(IRECT(0, 0, 99, 49)));
    // A square of 2 by 2 units around (100, 50). The neighbour ends at (99, 49), so a drop that is
    // scaled wrongly misses the target.
    target = static_cast<DropRecorder*>(g->AddControl(new DropRecorder(IRECT(99, 49, 101, 51))));
  };
  plug->mSavedWidth = EditorTestPlugin::kWidth;
  plug->mSavedHeight = EditorTestPlugin::kHeight;
  plug->mSavedScale = 2.f;
  // At scale 2 the 200 x 100 editor takes 400 x 200 points, and the drop point would lie on the
  // corner of the fixture's smaller window.
  window->setContentSize(NSMakeSize(400, 200));
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(driver.DropFiles(200, 100, {"/tmp/a.wav", "/tmp/b.wav"}));
  EXPECT_EQ(target->dropped, "/tmp/a.wav");
}

}  // namespace
}  // namespace iplug::igraphics::test
