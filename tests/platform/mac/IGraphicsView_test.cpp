// The editor view: key and mouse translation, the locked-cursor drag, the frame clock and the
// drawable sizes at each backing scale and whatever frame the host gives the view.

#include "EditorFixture.h"
#include "EventTranslation.h"
#include "IControl.h"

namespace iplug::igraphics::test
{
namespace
{

// ---- Keys ---------------------------------------------------------------------------------------

struct KeyCase
{
  const char* what;
  unsigned short keyCode;
  std::u16string chars;  // charactersIgnoringModifiers
  NSUInteger flags;
  int vk;
  const char* text;
  bool shift, command;
};

constexpr NSUInteger kShift = NSEventModifierFlagShift;
constexpr NSUInteger kCmd = NSEventModifierFlagCommand;

const KeyCase kKeyCases[] = {
    {"keypad enter from the table", 76, u"\x03", 0, 0x800D, "\x03", false, false},
    {"return through its character", 36, u"\r", 0, 13, "\r", false, false},
    {"backspace from the table", 51, u"\x7f", 0, 8, "\x7f", false, false},
    {"letter raised to upper case", 0, u"a", 0, 65, "a", false, false},
    {"shifted letter keeps shift", 0, u"A", kShift, 65, "A", true, false},
    {"punctuation is no virtual key", 43, u",", 0, 0, ",", false, false},
    {"shifted punctuation drops shift", 43, u"<", kShift, 0, "<", false, false},
    {"F17 through its function character", 64, u"\uF714", 0, 128, "\xEF\x9C\x94", false, false},
    {"escape through its character", 53, u"\x1b", 0, 27, "\x1b", false, false},
    {"back-tab is no virtual key", 48, u"\x19", kShift, 0, "\x19", false, false},
    {"back-tab with command is tab", 48, u"\x19", kShift | kCmd, 9, "\x19", true, true},
    {"no characters: key code + 1024", 10, u"", 0, 1034, "", false, false},
    {"letter beyond ASCII", 0x7F, u"\u00e9", 0, 0xE9, "\xC3\xA9", false, false},
    {"two UTF-16 units give no text", 0x7F, u"\U0001F600", 0, 0, "", false, false},
};

TEST(KeyTranslation, MacKeyEventsBecomeKeyRecords)
{
  for (const KeyCase& c : kKeyCases)
  {
    SCOPED_TRACE(c.what);
    const IKeyPress key = KeyPressOf(c.keyCode, c.chars, c.flags);
    EXPECT_EQ(key.VK, c.vk);
    EXPECT_STREQ(key.utf8, c.text);
    EXPECT_EQ(key.S, c.shift);
    EXPECT_EQ(key.C, c.command);
  }
}

// Keys typed through the driver reach the graphics object with the key table's codes; a key the
// editor does not take goes on to the host.
TEST_F(EditorFixture, KeysReachTheEditorAndUnhandledOnesTheHost)
{
  ASSERT_NE(Open(), nullptr);
  std::vector<IKeyPress> keys;
  bool take = true;
  Graphics()->mKeyHandler = [&](const IKeyPress& key, bool isUp)
  {
    if (!isUp)
      keys.push_back(key);
    return take;
  };
  driver.Key("F5");
  driver.Key("Left", kShift);
  driver.Key("q", NSEventModifierFlagOption);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].VK, 116);
  EXPECT_EQ(keys[1].VK, 37);
  EXPECT_TRUE(keys[1].S);
  EXPECT_EQ(keys[2].VK, 'Q');
  EXPECT_TRUE(keys[2].A);
  EXPECT_TRUE(driver.LogOf("key").empty());

  take = false;
  driver.Key("Escape");
  EXPECT_EQ(driver.LogOf("key").size(), 2u)
      << "the host hears the key the editor left, down and up";
}

// ---- Mouse --------------------------------------------------------------------------------------

// A control over the whole editor that notes every pointer event with its position and flags.
class PointerRecorder : public IControl
{
public:
  explicit PointerRecorder(const IRECT& r) : IControl(r) {}
  void DrawSelf(IGraphics&) override {}
  void OnMouseDown(float x, float y, const IMouseMod& m) override { Note("down", x, y, m); }
  void OnMouseReleased(float x, float y, const IMouseMod& m) override { Note("up", x, y, m); }
  void OnMouseDoubleClicked(float x, float y, const IMouseMod& m) override { Note("dbl", x, y, m); }
  void OnMouseDragged(float x, float y, float dX, float dY, const IMouseMod& m) override
  {
    Note("drag", x, y, m, dX, dY);
  }
  void OnScrollWheel(float x, float y, const IMouseMod& m, float d) override
  {
    Note("wheel", x, y, m, d);
  }
  void OnMouseExited() override
  {
    IControl::OnMouseExited();
    events.push_back("exit");
  }
  void OnMouseHover(float x, float y, const IMouseMod& m) override
  {
    IControl::OnMouseHover(x, y, m);
  }

  std::vector<std::string> events;

private:
  void Note(const char* what, float x, float y, const IMouseMod& m, float a = 0, float b = 0)
  {
    char text[96];
    std::snprintf(text, sizeof text, "%s %g %g%s%s%s%s%s %g %g", what, x, y, m.L ? " L" : "",
                  m.R ? " R" : "", m.S ? " S" : "", m.C ? " C" : "", m.A ? " A" : "", a, b);
    events.push_back(text);
  }
};

class PointerTest : public EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    plug->mLayoutBuilder = [this](IGraphics* g)
    {
      recorder = new PointerRecorder(IRECT(0, 0, 150, 100));
      g->AddControl(recorder);
    };
  }
  PointerRecorder* recorder = nullptr;
};

TEST_F(PointerTest, PressesCarryPositionFlagsAndClickCounts)
{
  ASSERT_NE(Open(), nullptr);
  driver.MouseDown(10, 20, compat::HeadlessDriver::EButton::kLeft, kCmd);
  driver.MouseUp(10, 20);
  driver.MouseDown(10, 20);  // the second click of a double click
  driver.MouseUp(10, 20);
  driver.MouseDown(10, 20);  // a third click presses again
  driver.MouseUp(10, 20);
  driver.MouseDown(40, 70, compat::HeadlessDriver::EButton::kRight,
                   kShift | NSEventModifierFlagControl | NSEventModifierFlagOption, 1);
  driver.MouseUp(40, 70);
  driver.Wheel(5, 6, 1.5);
  const std::vector<std::string> expected = {
      // The release after a double click finds no pressed control.
      "down 10 20 L R 0 0", "up 10 20 L 0 0",         "dbl 10 20 L 0 0", "down 10 20 L 0 0",
      "up 10 20 L 0 0",     "down 40 70 R S C A 0 0", "up 40 70 R 0 0",  "wheel 5 6 L 1.5 0"};
  EXPECT_EQ(recorder->events, expected);
}

TEST_F(PointerTest, DrawScaleDividesWindowPoints)
{
  plug->mSavedWidth = EditorTestPlugin::kWidth;
  plug->mSavedHeight = EditorTestPlugin::kHeight;
  plug->mSavedScale = 2.f;
  window->setContentSize(NSMakeSize(400, 200));
  IGraphicsView* view = Open();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->frame().size.width, 400);
  driver.MouseDown(200, 100);
  driver.MouseDrag(210, 90);
  ASSERT_EQ(recorder->events.size(), 2u);
  EXPECT_EQ(recorder->events[0], "down 100 50 L 0 0");
  EXPECT_EQ(recorder->events[1], "drag 105 45 L 5 -5");
}

// The mouse-out of a drag that ends outside the view comes after the release, for either button.
TEST_F(PointerTest, MouseOutAfterADragOutsideComesWithTheRelease)
{
  ASSERT_NE(Open(), nullptr);
  for (auto button :
       {compat::HeadlessDriver::EButton::kLeft, compat::HeadlessDriver::EButton::kRight})
  {
    recorder->events.clear();
    driver.MouseMove(20, 20);
    driver.MouseDown(20, 20, button, 0, 1);
    driver.MouseDrag(175, 20);  // over the window, off the view
    driver.MouseDrag(260, 20);  // off the window
    driver.MouseUp(260, 20);
    ASSERT_GE(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events.back(), "exit");
    EXPECT_EQ(recorder->events[recorder->events.size() - 2].rfind("up ", 0), 0u);
  }
}

// ---- Locked cursor ------------------------------------------------------------------------------

// Each drag step of a knob whose cursor is hidden and held moves the value by the pointer's
// movement since it was warped back, and the pointer stays where it was pressed.
TEST_F(EditorFixture, LockedCursorDragMovesTheKnobFromTheHeldPoint)
{
  ASSERT_NE(Open(), nullptr);
  const double before = Normalized(TestEffect::kGain);
  const float x = CentreX(EditorTestPlugin::kKnob);
  const float y = CentreY(EditorTestPlugin::kKnob);
  driver.MouseDown(x, y);
  EXPECT_TRUE(driver.CursorHidden());
  const NSPoint held = driver.Pointer();
  driver.MouseDrag(x, y + 10);
  driver.MouseDrag(x, y + 10);  // from the held point again: ten more
  driver.MouseDrag(x, y + 5);
  EXPECT_NEAR(Normalized(TestEffect::kGain), before - 0.25, 1e-6);
  EXPECT_EQ(driver.Pointer().x, held.x);
  EXPECT_EQ(driver.Pointer().y, held.y);
  driver.MouseUp(x, y + 5);
  EXPECT_FALSE(driver.CursorHidden());
}

// ---- Frames -------------------------------------------------------------------------------------

TEST_F(EditorFixture, TimerPresentsOneFramePerTickOnlyWhenSomethingIsDirty)
{
  auto presented = [this] { return driver.LogOf("frame").size(); };
  ASSERT_NE(Open(), nullptr);
  Ticks(1);
  EXPECT_EQ(presented(), 1u) << "the first tick draws the new editor";
  Ticks(5);
  EXPECT_EQ(presented(), 1u) << "nothing dirty, nothing drawn";

  Graphics()->GetControl(1)->ApplyDelegateValue(1.0, 0);
  Ticks(1);
  EXPECT_EQ(presented(), 2u);
  Graphics()->GetControl(0)->ApplyDelegateValue(0.0, 0);
  Graphics()->GetControl(2)->ApplyDelegateValue(1.0, 0);
  Ticks(1);
  EXPECT_EQ(presented(), 3u) << "two dirty controls, one frame";
  Ticks(3);
  EXPECT_EQ(presented(), 3u);
  // Only the last one is kept: a session presenting for hours keeps one frame's memory.
  ASSERT_EQ(driver.Frames().size(), 1u);
  EXPECT_EQ(driver.Frames().back().timeMs, driver.LogOf("frame").back().timeMs);
}

TEST_F(EditorFixture, FramesHaveThePixelSizeOfEachBackingScale)
{
  struct Case
  {
    double backing;
    int w, h;
  };
  for (const Case& c : {Case{1.0, 200, 100}, Case{1.5, 300, 150}, Case{2.0, 400, 200}})
  {
    SCOPED_TRACE(c.backing);
    driver.SetBackingScale(c.backing);
    driver.ClearFrames();
    ASSERT_NE(Open(), nullptr);
    Ticks(1);
    ASSERT_EQ(driver.Frames().size(), 1u);
    EXPECT_EQ(driver.Frames().back().image.width, c.w);
    EXPECT_EQ(driver.Frames().back().image.height, c.h);
    EXPECT_EQ(Graphics()->GetScreenScale(), static_cast<float>(c.backing));
    ShownView()->removeFromSuperview();
  }
}

// A window moving to a screen of another scale doubles the drawable and the screen scale.
TEST_F(EditorFixture, MovingToADoubleScaleScreenDoublesTheDrawable)
{
  IGraphicsView* view = Open();
  ASSERT_NE(view, nullptr);
  driver.SetScreens({{NSMakeRect(0, 0, 1920, 1080), 1.0}, {NSMakeRect(1920, 0, 1920, 1080), 2.0}});
  driver.MoveWindowToScreen(window, 1);
  EXPECT_EQ(Graphics()->GetScreenScale(), 2.f);
  auto* layer = static_cast<CAMetalLayer*>(view->layer());
  EXPECT_EQ(layer->drawableSize().width, 400);
  EXPECT_EQ(layer->drawableSize().height, 200);
}

// The host may give the view any frame (a script's resize, a window it sizes itself) and its
// screen any scale. A frame resizes the editor as its corner grip does, within its limits (the
// test editor's grip changes the draw scale, from half to twice), and the view then takes the
// size the editor settled on; the drawable covers the editor at the screen's scale, never a frame
// taken as given, and a screen's scale beyond the largest reaches the editor as the largest.
TEST_F(EditorFixture, AFrameTheHostGivesResizesTheEditorWithinItsLimits)
{
  struct Case
  {
    const char* what;
    NSSize frame;
    double screenScale;  // as a driver reports it
    double editorScale;  // as the editor takes it
    double drawScale;    // the editor's, after the frame
  };
  const Case cases[] = {
      {"a frame far beyond the editor", {100000, 100000}, 1, 1, 2},
      {"a larger frame", {5000, 5000}, 2, 2, 2},
      {"a smaller frame", {10, 10}, 1, 1, 0.5},
      {"a frame of other proportions", {300, 200}, 1, 1, 1.5},
      {"a screen scale beyond the largest", {200, 100}, 100, compat::kMaxBackingScale, 1},
  };
  IGraphicsView* view = Open();
  ASSERT_NE(view, nullptr);
  auto* layer = static_cast<CAMetalLayer*>(view->layer());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    driver.SetScreens({{NSMakeRect(0, 0, 1920, 1080), c.screenScale}});
    view->setFrameSize(c.frame);
    EXPECT_EQ(Graphics()->GetScreenScale(), static_cast<float>(c.editorScale));
    EXPECT_EQ(Graphics()->GetDrawScale(), static_cast<float>(c.drawScale));
    const double width = EditorTestPlugin::kWidth * c.drawScale;
    const double height = EditorTestPlugin::kHeight * c.drawScale;
    EXPECT_EQ(view->frame().size.width, width);
    EXPECT_EQ(view->frame().size.height, height);
    EXPECT_EQ(layer->drawableSize().width, width * c.editorScale);
    EXPECT_EQ(layer->drawableSize().height, height * c.editorScale);
    // And the editor is shown at that size.
    Graphics()->GetControl(1)->ApplyDelegateValue(c.editorScale / 10, 0);
    Ticks(1);
    ASSERT_FALSE(driver.Frames().empty());
    EXPECT_EQ(driver.Frames().back().image.width, width * c.editorScale);
    EXPECT_EQ(driver.Frames().back().image.height, height * c.editorScale);
    driver.ClearFrames();
  }
}

}  // namespace
}  // namespace iplug::igraphics::test
