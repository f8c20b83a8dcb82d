// The Mac graphics object: the editor view's lifecycle and teardown, alerts, dialogs, links,
// the colour panel and tooltips.

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "EditorFixture.h"
#include "IControl.h"

namespace iplug::igraphics::test
{
namespace
{

// ---- Lifecycle ----------------------------------------------------------------------------------

TEST_F(EditorFixture, HostRemovingTheViewClosesTheEditor)
{
  IGraphicsView* view = Open();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Graphics()->NControls(), 6);
  EXPECT_TRUE(view->hasTimer());
  view->removeFromSuperview();
  EXPECT_EQ(plug->GetUI(), nullptr);
  EXPECT_EQ(ShownView(), nullptr);
  EXPECT_EQ(plug->mSavedWidth, EditorTestPlugin::kWidth);
}

// Opening again while open tears the first view down (out of the window, its timer stopped) and
// builds every control again, without the old view's removal reaching the delegate.
TEST_F(EditorFixture, OpeningTwiceWhileOpenRebuildsTheEditor)
{
  IGraphicsView* first = Open();
  ASSERT_NE(first, nullptr);
  IGraphics* graphics = Graphics();
  first->retain();  // as a host might still hold it
  auto* second = static_cast<IGraphicsView*>(plug->OpenEditorView(nullptr));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(plug->GetUI(), graphics) << "the same graphics object";
  EXPECT_EQ(ShownView(), nullptr) << "the old view left the window";
  EXPECT_FALSE(first->hasTimer());
  EXPECT_EQ(first->graphics(), nullptr);
  EXPECT_EQ(Graphics()->NControls(), 6);
  window->contentView()->addSubview(second);
  Ticks(1);
  EXPECT_EQ(driver.LogOf("frame").size(), 1u) << "only the second view draws";
  first->release();
  second->removeFromSuperview();
  EXPECT_EQ(plug->GetUI(), nullptr);
}

// The plug-in closing with its editor open: the graphics object goes with the delegate, the view
// leaves the window, and nothing is left alive (the fixture counts).
TEST_F(EditorFixture, ClosingThePluginWithTheEditorOpen)
{
  ASSERT_NE(Open(), nullptr);
  driver.MouseDown(CentreX(EditorTestPlugin::kKnob), CentreY(EditorTestPlugin::kKnob));
  EXPECT_TRUE(driver.CursorHidden());
  plug.reset();
  EXPECT_EQ(ShownView(), nullptr);
  EXPECT_FALSE(driver.CursorHidden()) << "a cursor hidden by a drag shows again";
  driver.MouseUp(30, 30);  // events after the close reach nothing
  driver.MouseDrag(30, 40);
  Ticks(2);
}

// The host disposes of the plug-in from a timer of its own in a native menu's or a panel's loop:
// the view leaves the window at once, the answer is not applied (it would change the mode), the
// cursor a press hid shows again, and the plug-in is destroyed once the press has returned.
TEST_F(EditorFixture, DisposalDuringAMenuOrPanelWaitsForThePressAndDropsTheAnswer)
{
  using WhileOpen = std::function<void()>;
  struct Case
  {
    const char* what;
    const float (&button)[4];
    std::function<void(WhileOpen)> queue;
  };
  const Case cases[] = {
      {"the mode menu, Clean chosen", EditorTestPlugin::kModeButton,
       [&](WhileOpen w) { driver.QueueMenuAnswer({0}, std::move(w)); }},
      {"an alert, OK", EditorTestPlugin::kAlertButton,
       [&](WhileOpen w) { driver.QueueAlertAnswer(compat::kAlertDefault, std::move(w)); }},
      {"a file panel, a file chosen", EditorTestPlugin::kFileButton,
       [&](WhileOpen w) { driver.QueuePanelAnswer("/tmp/take.wav", std::move(w)); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    if (!plug)
      plug = std::make_unique<EditorTestPlugin>(InstanceInfo{});
    ASSERT_NE(Open(), nullptr);
    Graphics()->SetCursorHidden(true, true);
    const double mode = plug->GetParam(TestEffect::kMode)->Value();
    double modeAtDestruction = -1.0;
    bool destroyed = false;
    c.queue(
        [&]
        {
          plug->DisposeAfterEditorCalls(
              [&]
              {
                modeAtDestruction = plug->GetParam(TestEffect::kMode)->Value();
                plug.reset();
                destroyed = true;
              });
          EXPECT_FALSE(destroyed) << "not under the open menu or panel";
          EXPECT_EQ(ShownView(), nullptr) << "the view left the window at once";
          EXPECT_FALSE(driver.CursorHidden());
        });
    const float x = CentreX(c.button);
    const float y = CentreY(c.button);
    driver.MouseDown(x, y, compat::HeadlessDriver::EButton::kLeft, 0, 1);
    EXPECT_TRUE(destroyed) << "once the press has returned";
    EXPECT_EQ(modeAtDestruction, mode) << "the answer went unused";
    driver.MouseUp(x, y);
    Ticks(2);
  }
}

// A view the host still holds after the editor closed keeps no way back to the deleted graphics
// object: not by its events, its timer or the colour panel it opened.
TEST_F(EditorFixture, AClosedViewTheHostStillHoldsReachesNothing)
{
  IGraphicsView* view = Open();
  ASSERT_NE(view, nullptr);
  bool called = false;
  ASSERT_TRUE(
      Graphics()->ChooseColor(IColor(255, 1, 2, 3), "", [&](const IColor&) { called = true; }));
  EXPECT_TRUE(driver.ChooseColor(0.5, 0.5, 0.5, 1));
  EXPECT_TRUE(called);
  called = false;
  view->retain();
  view->removeFromSuperview();
  EXPECT_FALSE(driver.ChooseColor(0.1, 0.2, 0.3, 1)) << "the colour panel closed with the editor";
  EXPECT_FALSE(called);
  window->contentView()->addSubview(view);
  driver.MouseDown(30, 30);
  driver.MouseUp(30, 30);
  driver.Key("a");
  Ticks(2);
  EXPECT_TRUE(driver.Frames().empty());
  view->removeFromSuperview();
  view->release();
}

TEST_F(EditorFixture, ColourPanelAnswersWithTheChosenColour)
{
  ASSERT_NE(Open(), nullptr);
  IColor chosen;
  ASSERT_TRUE(Graphics()->ChooseColor(IColor(255, 10, 20, 30), "ignored",
                                      [&](const IColor& c) { chosen = c; }));
  driver.ChooseColor(1.0, 0.5, 0.0, 0.25);
  EXPECT_EQ(chosen, IColor(63, 255, 127, 0));
}

// ---- Alerts -------------------------------------------------------------------------------------

TEST_F(EditorFixture, AlertButtonSetsAndResults)
{
  ASSERT_NE(Open(), nullptr);
  struct Case
  {
    int type;
    compat::EAlertAnswer answer;
    int result;
    size_t panels;  // alert panels shown
  };
  const Case cases[] = {
      {0, compat::kAlertDefault, 1, 1}, {1, compat::kAlertAlternate, 2, 1},
      {2, compat::kAlertDefault, 2, 0}, {3, compat::kAlertOther, 7, 1},
      {3, compat::kAlertDefault, 6, 1}, {4, compat::kAlertAlternate, 7, 1},
      {5, compat::kAlertDefault, 4, 1}, {9, compat::kAlertDefault, 2, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type);
    const size_t before = driver.LogOf("alert").size();
    if (c.panels)
      driver.QueueAlertAnswer(c.answer);
    int completed = -1;
    EXPECT_EQ(Graphics()->ShowAlert("Title", "Message \xff", c.type, [&](int r) { completed = r; }),
              c.result);
    EXPECT_EQ(completed, c.result);
    EXPECT_EQ(driver.LogOf("alert").size() - before, c.panels);
  }
  EXPECT_NE(driver.LogOf("alert").back().fields.find("\"message\":\"Message \""), std::string::npos)
      << "text that is not UTF-8 is shown by its ASCII characters";
}

// ---- Files, folders, links ----------------------------------------------------------------------

class ScopedHome
{
public:
  explicit ScopedHome(const std::filesystem::path& home)
  {
    if (const char* old = std::getenv("HOME"))
      mOld = old;
    setenv("HOME", home.c_str(), 1);
  }
  ~ScopedHome() { setenv("HOME", mOld.c_str(), 1); }

private:
  std::string mOld;
};

TEST_F(EditorFixture, ChooseDirectoryStartsOnTheDesktopWithTheHomeWrittenOut)
{
  const auto home = std::filesystem::temp_directory_path() / "quillotron-platform-home";
  std::filesystem::create_directories(home / "Desktop");
  ScopedHome scoped(home);
  ASSERT_NE(Open(), nullptr);
  WDL_StringBuf directory;
  Graphics()->ChooseDirectory(directory);  // dismissed: nothing queued
  EXPECT_STREQ(directory.Get(), "");
  ASSERT_FALSE(driver.LogOf("panel").empty());
  const std::string panel = driver.LogOf("panel").back().fields;
  EXPECT_NE(panel.find("\"directory\":\"" + (home / "Desktop").string() + "\""), std::string::npos)
      << panel;
  EXPECT_NE(panel.find("\"type\":\"folder\""), std::string::npos) << panel;

  driver.QueuePanelAnswer("/tmp/chosen");
  Graphics()->ChooseDirectory(directory);
  EXPECT_STREQ(directory.Get(), "/tmp/chosen/");
  std::filesystem::remove_all(home);
}

TEST_F(EditorFixture, ChooseFileAllowsExactlyTheGivenTypes)
{
  ASSERT_NE(Open(), nullptr);
  WDL_StringBuf name("old.wav");
  WDL_StringBuf directory("/tmp");
  driver.QueuePanelAnswer("/tmp/sounds/new.aif");
  Graphics()->ChooseFile(name, directory, 0, "wav aif");
  EXPECT_STREQ(name.Get(), "/tmp/sounds/new.aif");
  EXPECT_STREQ(directory.Get(), "/tmp/sounds/");
  EXPECT_NE(driver.LogOf("panel").back().fields.find("\"types\":[\"wav\",\"aif\"]"),
            std::string::npos);

  Graphics()->ChooseFile(name, directory, 1, "wav");  // cancelled
  EXPECT_STREQ(name.Get(), "");
  EXPECT_STREQ(directory.Get(), "/tmp/sounds/");
}

TEST_F(EditorFixture, OpenLinkReportsWhatHappened)
{
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(Graphics()->OpenLink("https://example.org/"));
  EXPECT_TRUE(Graphics()->OpenLink("/tmp"));  // a path opens as a file URL
  EXPECT_NE(driver.LogOf("open").back().fields.find("file://"), std::string::npos);
  EXPECT_FALSE(Graphics()->OpenLink("http://exa mple"));  // no URL: nothing opened
  driver.SetOpenResult(false);
  EXPECT_FALSE(Graphics()->OpenLink("https://example.org/"));
}

TEST_F(EditorFixture, ClipboardTextGoesBothWays)
{
  ASSERT_NE(Open(), nullptr);
  WDL_StringBuf text;
  driver.SetClipboardText(std::nullopt);
  EXPECT_FALSE(Graphics()->ReadClipboardText(text));
  EXPECT_TRUE(Graphics()->WriteClipboardText("0.5 dB"));
  EXPECT_TRUE(Graphics()->ReadClipboardText(text));
  EXPECT_STREQ(text.Get(), "0.5 dB");
}

// ---- Tooltips -----------------------------------------------------------------------------------

TEST_F(EditorFixture, TooltipsFollowTheHoveredControlAndSurviveAStaleIndex)
{
  ASSERT_NE(Open(), nullptr);
  IGraphicsMac* g = Graphics();
  g->SetTooltipsEnabled(true);
  for (int i = 0; i < g->NControls(); ++i)
    g->GetControl(i)->mTooltipText.Set(i == 2 ? "Steps" : "");
  g->UpdateTooltips();
  EXPECT_EQ(ShownView()->compatToolTipRects().size(), static_cast<size_t>(g->NControls()));
  driver.MouseMove(CentreX(EditorTestPlugin::kStepsButton),
                   CentreY(EditorTestPlugin::kStepsButton));
  EXPECT_EQ(driver.ToolTipAt(CentreX(EditorTestPlugin::kStepsButton), 30), "Steps");
  // An index past the list (as after a removal below the hovered control) gives no text.
  g->mHoverIndex = g->NControls();
  EXPECT_EQ(ShownView()->viewStringForToolTip(ShownView(), 0, NSMakePoint(0, 0), nullptr), "");
}

// ---- Rounding -----------------------------------------------------------------------------------

TEST(RoundedViewRect, ScalesAndRoundsOutwards)
{
  double x, y, w, h;
  IGraphicsMac::RoundedViewRect(IRECT(10.2f, 20.7f, 30.1f, 40.0f), 1.f, x, y, w, h);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(w, 21);
  EXPECT_EQ(h, 20);
  IGraphicsMac::RoundedViewRect(IRECT(10.2f, 20.7f, 30.1f, 40.0f), 2.f, x, y, w, h);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 41);
  EXPECT_EQ(w, 41);
  EXPECT_EQ(h, 39);
}

}  // namespace
}  // namespace iplug::igraphics::test
