// The GTK driver's window: its size, the presented pixels on the X server, and pointer and key
// input arriving as the AppKit events the headless driver makes.
#include "GtkFixture.h"

namespace gtktest
{
namespace
{

using WindowTest = GtkTest;

// The screenshot (`width` x `height` device pixels) shows the presented pattern where the frame
// covers the view, black elsewhere; the number of pixels that differ.
int Mismatches(const std::vector<uint8_t>& shot, int width, int height, int seed, int coveredWidth)
{
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      uint8_t bgra[4] = {0, 0, 0, 255};
      if (x < coveredWidth)
        PatternPixel(x, y, seed, bgra);
      const uint8_t* rgb = &shot[(static_cast<size_t>(y) * width + x) * 3];
      wrong += rgb[0] != bgra[2] || rgb[1] != bgra[1] || rgb[2] != bgra[0];
    }
  return wrong;
}

// Also run with GDK_SCALE=2 (see CMakeLists.txt): one buffer pixel is one device pixel.
TEST_F(WindowTest, OpensAtItsContentSizeAndShowsEachPresentedFramePixelForPixel)
{
  const char* scale = std::getenv("GDK_SCALE");
  EXPECT_EQ(window->backingScaleFactor(), scale ? std::atof(scale) : 1.0);
  EXPECT_EQ(window->frame().size.width, kWidth);
  EXPECT_EQ(window->frame().size.height, kHeight);
  const int width = Device(kWidth), height = Device(kHeight);
  // The window is up; its first frame reaches the X server in its own time.
  std::vector<uint8_t> shot;
  EXPECT_TRUE(RunUntil(
      [&]
      {
        shot = Screenshot();
        return !shot.empty() && Mismatches(shot, width, height, 0, width) == 0;
      }))
      << (shot.empty() ? -1 : Mismatches(shot, width, height, 0, width)) << " pixels differ";
  Screenshot(::testing::TempDir() + "gtk_window.png");

  // A later frame that covers only part of the view: the rest is black, never an old frame.
  view->Present(40, width - 20, height);
  EXPECT_TRUE(RunUntil(
      [&]
      {
        shot = Screenshot();
        return !shot.empty() && Mismatches(shot, width, height, 40, width - 20) == 0;
      }))
      << (shot.empty() ? -1 : Mismatches(shot, width, height, 40, width - 20)) << " pixels differ";

  // A press lands on the view's point, whatever the scale.
  Shell("xdotool " + At(30, 40) + " click 1");
  ASSERT_TRUE(RunUntil([&] { return view->Count("up") == 1; }));
  EXPECT_EQ(view->Last("down")->point.x, 30);
  EXPECT_EQ(view->Last("down")->point.y, 40);
}

// Also run with GDK_SCALE=8 (see CMakeLists.txt): a monitor's scale beyond the model's largest
// reaches the window (and an editor in it) as the largest, never more pixels than an editor can
// take, and the window stretches its buffer to fill itself.
TEST_F(WindowTest, AMonitorScaleBeyondTheLargestReachesTheModelAsTheLargest)
{
  const char* env = std::getenv("GDK_SCALE");
  const int monitor = env ? std::atoi(env) : 1;
  const double model = std::min<double>(monitor, compat::kMaxBackingScale);
  EXPECT_EQ(window->backingScaleFactor(), model);
  for (const compat::ScreenInfo& screen : compat::Driver().Screens())
    EXPECT_EQ(screen.backingScale, model);
  // The window's top-left corner as the X server shows it: each device pixel shows the buffer
  // pixel under it.
  const int side = 16 * monitor;
  const std::vector<uint8_t> shot =
      ScreenRegion(Origin().first * monitor, Origin().second * monitor, side, side);
  ASSERT_FALSE(shot.empty());
  int wrong = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
    {
      uint8_t bgra[4];
      PatternPixel(static_cast<int>(x * model / monitor), static_cast<int>(y * model / monitor), 0,
                   bgra);
      const uint8_t* rgb = &shot[(static_cast<size_t>(y) * side + x) * 3];
      wrong += rgb[0] != bgra[2] || rgb[1] != bgra[1] || rgb[2] != bgra[0];
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(WindowTest, PressesCountClicksByTheDriversOwnRuleAndDragsFollowTheHeldButton)
{
  Shell("xdotool " + At(30, 40) + " click --repeat 2 --delay 80 1");
  ASSERT_TRUE(RunUntil([&] { return view->Count("up") == 2; }));
  // Two presses, counted 1 and 2 (GTK's extra double-press event is not a third press).
  ASSERT_EQ(view->Count("down"), 2u);
  EXPECT_EQ(view->received.front().point.x, 30);
  EXPECT_EQ(view->received.front().point.y, 40);  // the view is flipped: y down, as X's
  std::vector<NSInteger> clicks;
  for (const auto& r : view->received)
    if (r.what == "down")
      clicks.push_back(r.clicks);
  EXPECT_EQ(clicks, (std::vector<NSInteger>{1, 2}));

  // Control is Command; the drag follows the held button outside the window too.
  view->received.clear();
  Shell("xdotool " + At(100, 100) + " keydown ctrl mousedown 1 " + At(110, 90) + " " +
        At(kWidth + 30, 90) + " mouseup 1 keyup ctrl");
  ASSERT_TRUE(RunUntil([&] { return view->Count("up") == 1; }));
  ASSERT_GE(view->Count("drag"), 1u);
  EXPECT_TRUE(view->Last("down")->flags & NSEventModifierFlagCommand);
  EXPECT_EQ(view->Last("drag")->point.x, kWidth + 30);
  EXPECT_EQ(view->Last("up")->point.x, kWidth + 30);

  // A plain move afterwards is a move, not a drag; the right button has events of its own.
  view->received.clear();
  Shell("xdotool " + At(50, 60) + " click 3");
  ASSERT_TRUE(RunUntil([&] { return view->Count("rup") == 1; }));
  EXPECT_EQ(view->Count("drag"), 0u);
  EXPECT_GE(view->Count("move"), 1u);
  EXPECT_EQ(view->Count("rdown"), 1u);
}

TEST_F(WindowTest, WheelStepsArePositiveUpward)
{
  Shell("xdotool " + At(60, 60) + " click 4 click 5");
  ASSERT_TRUE(RunUntil([&] { return view->Count("wheel") >= 2; }));
  double up = 0, down = 0;
  for (const auto& r : view->received)
    if (r.what == "wheel")
      (r.deltaY > 0 ? up : down) += r.deltaY;
  EXPECT_GT(up, 0);
  EXPECT_LT(down, 0);
}

TEST_F(WindowTest, KeysArriveWithMacKeyCodesAndAppKitCharacters)
{
  struct Case
  {
    const char* xdotoolKey;
    unsigned short keyCode;
    std::u16string characters;
    NSUInteger flags;
  };
  const Case cases[] = {
      {"a", 0, u"a", 0},
      {"shift+a", 0, u"A", NSEventModifierFlagShift},
      {"ctrl+c", 8, u"c", NSEventModifierFlagCommand},
      {"alt+x", 7, u"x", NSEventModifierFlagOption},
      {"shift+5", 23, u"%", NSEventModifierFlagShift},
      {"Return", 36, u"\r", 0},
      {"KP_Enter", 76, u"\u0003", 0},
      {"shift+Tab", 48, u"\u0019", NSEventModifierFlagShift},
      {"F1", 122, u"\uF704", 0},
      {"Left", 123, u"\uF702", 0},
      {"BackSpace", 51, u"\u007F", 0},
  };
  window->makeFirstResponder(view);
  Shell("xdotool " + At(20, 20));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.xdotoolKey);
    view->received.clear();
    Shell(std::string("xdotool key ") + c.xdotoolKey);
    ASSERT_TRUE(RunUntil([&] { return view->Count("key") == 1; }));
    const TestView::Received& key = *view->Last("key");
    EXPECT_EQ(key.keyCode, c.keyCode);
    EXPECT_EQ(key.characters, c.characters);
    EXPECT_EQ(key.flags, c.flags);
  }
}

TEST_F(WindowTest, HiddenCursorAndWarpedPointerLeaveNoMotionOfTheirOwn)
{
  Shell("xdotool " + At(40, 40) + " mousedown 1");
  ASSERT_TRUE(RunUntil([&] { return view->Count("down") == 1; }));
  // A locked-cursor drag hides the pointer and puts it back where it was after each move.
  CGDisplayHideCursor(CGMainDisplayID());
  const int x = Origin().first + 40, y = Origin().second + 40;
  Shell("xdotool " + At(40, 70));
  ASSERT_TRUE(RunUntil([&] { return view->Count("drag") >= 1; }));
  const size_t drags = view->Count("drag");
  CGDisplayMoveCursorToPoint(CGMainDisplayID(), CGPointMake(x, y));
  Driver().RunFor(0.2);
  EXPECT_EQ(view->Count("drag"), drags) << "the warp's own motion reached the view";
  const NSPoint at = NSEvent::mouseLocation();
  EXPECT_EQ(at.x, x);
  EXPECT_EQ(at.y, compat::Driver().Screens().front().frame.size.height - y);  // y up
  CGDisplayShowCursor(CGMainDisplayID());
  Shell("xdotool mouseup 1");
  ASSERT_TRUE(RunUntil([&] { return view->Count("up") == 1; }));
}

TEST_F(WindowTest, AskedToCloseTheHostClosesItFromTheMainLoop)
{
  Driver().RequestClose(window);
  EXPECT_NE(window, nullptr) << "closed inside the caller";
  ASSERT_TRUE(RunUntil([&] { return window == nullptr; }));
}

}  // namespace
}  // namespace gtktest
