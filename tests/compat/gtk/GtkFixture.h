#pragma once
// The GTK driver on the private X server the test runs on (xvfb_test.sh), driven with xdotool: a
// shown window whose one view presents a known pixel pattern and records what reaches it, and a
// check that every model object made meanwhile is gone at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppKit.h"
#include "compat/CocoaFixture.h"
#include "CFRunLoop.h"
#include "GtkDriver.h"
#include "QuartzCore.h"

namespace gtktest
{

// The driver of the test process: GTK is initialised once per process.
inline compat::GtkDriver& Driver()
{
  static std::unique_ptr<compat::GtkDriver> driver = []
  {
    std::string error;
    auto opened = compat::GtkDriver::Open(&error);
    if (!opened)
    {
      std::fprintf(stderr, "GTK driver: %s\n", error.c_str());
      std::abort();
    }
    return opened;
  }();
  return *driver;
}

// Runs xdotool (or any shell command) and waits for it; `background` returns at once.
inline void Shell(const std::string& command, bool background = false)
{
  const std::string line = background ? "(" + command + ") >/dev/null 2>&1 &" : command;
  ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

// The pattern a frame shows: every pixel its own colour, varied by `seed`.
inline void PatternPixel(int x, int y, int seed, uint8_t* bgra)
{
  bgra[0] = static_cast<uint8_t>(x * 3 + seed);
  bgra[1] = static_cast<uint8_t>(y * 5 + seed);
  bgra[2] = static_cast<uint8_t>((x ^ y) + seed * 7);
  bgra[3] = 255;
}

// A layer-backed recording view (flipped, taking keys), as the editor view is made.
class TestView : public RecordingView
{
public:
  std::function<void(NSEvent*)> onDown;  // run after a press is recorded

  TestView() { takesKeys = true; }
  CALayer* makeBackingLayer() override
  {
    auto* layer = new CAMetalLayer;
    layer->setDevice(MTLCreateSystemDefaultDevice());
    return layer;
  }
  void viewDidMoveToWindow() override
  {
    if (window())
      window()->setAcceptsMouseMovedEvents(true);
  }
  void mouseDown(NSEvent* e) override
  {
    RecordingView::mouseDown(e);
    if (onDown)
      onDown(e);
  }

  // Presents the pattern over `width` x `height` pixels of the drawable (the rest is not shown).
  void Present(int seed, int width, int height)
  {
    NSAutoreleasePool pool;
    auto* layer = static_cast<CAMetalLayer*>(this->layer());
    CAMetalDrawable* drawable = layer->nextDrawable();
    ASSERT_NE(drawable, nullptr);
    MTLTexture* texture = drawable->texture();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        PatternPixel(x, y, seed, texture->compatBytes() + y * texture->compatBytesPerRow() + x * 4);
    texture->compatSetContentSize(width, height);
    MTLCommandQueue* queue = layer->device()->newCommandQueue();
    MTLCommandBuffer* buffer = queue->commandBuffer();
    buffer->presentDrawable(drawable);
    buffer->commit();
    queue->release();
  }

  size_t Count(const std::string& what) const
  {
    size_t n = 0;
    for (const Received& r : received)
      n += r.what == what;
    return n;
  }
  const Received* Last(const std::string& what) const
  {
    for (auto it = received.rbegin(); it != received.rend(); ++it)
      if (it->what == what)
        return &*it;
    return nullptr;
  }
};

// A run-loop timer calling a function (each tick), as the editor's timers are made.
class Timer
{
public:
  Timer(double interval, std::function<void()> tick) : mTick(std::move(tick))
  {
    CFRunLoopTimerContext context{0, this, nullptr, nullptr, nullptr};
    mTimer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + interval, interval, 0, 0,
                                  &Timer::Fire, &context);
    CFRunLoopAddTimer(CFRunLoopGetMain(), mTimer, kCFRunLoopCommonModes);
  }
  ~Timer()
  {
    CFRunLoopTimerInvalidate(mTimer);
    CFRelease(mTimer);
  }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

private:
  static void Fire(CFRunLoopTimerRef, void* self) { static_cast<Timer*>(self)->mTick(); }
  std::function<void()> mTick;
  CFRunLoopTimerRef mTimer;
};

// Runs xdotool's commands (`key Down Return`, `mousemove 400 60 click 1`) once a menu or a dialog
// has been open for a while: its timer keeps firing inside the nested loop, so the input never
// goes out before the menu is there.
class InNestedLoop
{
public:
  explicit InNestedLoop(const std::string& commands)
      : mTimer(0.05,
               [this, commands]
               {
                 if (compat::Driver().Name() == std::string("gtk") &&
                     static_cast<compat::GtkDriver&>(compat::Driver()).ModalDepth() > 0 &&
                     ++mTicksInside == 4)
                   Shell("xdotool " + commands, true);
               })
  {
  }

private:
  int mTicksInside = 0;
  Timer mTimer;
};

// Presses keys (xdotool's names) in a menu or a dialog.
class KeysInNestedLoop : public InNestedLoop
{
public:
  explicit KeysInNestedLoop(const std::string& keys) : InNestedLoop("key " + keys) {}
};

class GtkTest : public ::testing::Test
{
public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;

protected:
  void SetUp() override
  {
    compat::GtkDriver& gtk = Driver();
    mBaseline = CFCompatLiveObjectCount();
    compat::InstallCocoaDriver(&gtk);
    mPool.emplace();
    window = (new NSWindow)
                 ->initWithContentRect(NSMakeRect(0, 0, kWidth, kHeight), NSWindowStyleMaskTitled,
                                       NSBackingStoreBuffered, false);
    view = static_cast<TestView*>((new TestView)->initWithFrame(NSMakeRect(0, 0, kWidth, kHeight)));
    view->setWantsLayer(true);
    window->contentView()->addSubview(view);
    view->release();
    window->makeKeyAndOrderFront(nullptr);
    gtk.SetCloseHandler([this](NSWindow* closing) { CloseWindow(closing); });
    view->Present(0, Device(kWidth), Device(kHeight));
    // Shown, placed and painted.
    ASSERT_TRUE(RunUntil([&] { return Origin().first >= 0 && Screenshot().size() > 0; }));
    gtk.RunFor(0.2);
  }

  void TearDown() override
  {
    Driver().SetCloseHandler(nullptr);
    CloseWindow(window);
    Driver().RunFor(0.05);
    mPool.reset();
    compat::InstallCocoaDriver(nullptr);
    EXPECT_EQ(CFCompatLiveObjectCount(), mBaseline) << "model objects left alive";
  }

  void CloseWindow(NSWindow* closing)
  {
    if (!closing || closing != window)
      return;
    window->close();
    window->release();
    window = nullptr;
    view = nullptr;
  }

  // Runs the main loop until the condition holds (true) or the deadline passed (false). What is
  // waited for must happen: the deadline costs time only when a test fails, and a loaded machine (a
  // sanitizer build, other window tests beside) may take seconds to show a window or deliver input.
  static bool RunUntil(const std::function<bool()>& done,
                       std::chrono::seconds deadline = std::chrono::seconds(60))
  {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done())
    {
      if (std::chrono::steady_clock::now() > end)
        return false;
      Driver().RunFor(0.01);
    }
    return true;
  }

  // The content's top-left in root pixels (X's y-down screen), from the model's y-up frame.
  std::pair<int, int> Origin() const
  {
    const NSRect frame = window->frame();
    const NSRect screen = compat::Driver().Screens().front().frame;
    return {static_cast<int>(frame.origin.x),
            static_cast<int>(screen.origin.y + screen.size.height - frame.origin.y -
                             frame.size.height)};
  }

  // Device pixels of points, at the window's backing scale (GDK_SCALE).
  int Device(int points) const
  {
    return static_cast<int>(points * (window ? window->backingScaleFactor() : 1));
  }

  // xdotool arguments moving the pointer to a point of the view (top-left, y down).
  std::string At(int x, int y) const
  {
    return "mousemove " + std::to_string(Device(Origin().first + x)) + " " +
           std::to_string(Device(Origin().second + y));
  }

  // The window's content (`width` x `height` points from its top-left) as the X server shows it:
  // RGB rows of device pixels, top to bottom; kept as an image file too when asked.
  std::vector<uint8_t> Screenshot(const std::string& keepAs = "", int width = kWidth,
                                  int height = kHeight) const
  {
    return ScreenRegion(Device(Origin().first), Device(Origin().second), Device(width),
                        Device(height), keepAs);
  }

  // `width` x `height` device pixels of the screen from (x, y), as Screenshot gives them.
  static std::vector<uint8_t> ScreenRegion(int x, int y, int width, int height,
                                           const std::string& keepAs = "")
  {
    // A file of this process's own: other window tests may be taking theirs at the same time.
    const std::string file =
        ::testing::TempDir() + "gtk_window." + std::to_string(getpid()) + ".rgb";
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                             std::to_string(x) + "+" + std::to_string(y);
    std::string command = "import -window root -crop " + crop + " -depth 8 rgb:" + file;
    if (!keepAs.empty())
      command += " && import -window root -crop " + crop + " " + keepAs;
    if (std::system(command.c_str()) != 0)
      return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    FILE* in = std::fopen(file.c_str(), "rb");
    const size_t read = in ? std::fread(pixels.data(), 1, pixels.size(), in) : 0;
    if (in)
      std::fclose(in);
    std::remove(file.c_str());
    return read == pixels.size() ? pixels : std::vector<uint8_t>{};
  }

  NSWindow* window = nullptr;
  TestView* view = nullptr;

private:
  CFIndex mBaseline = 0;
  std::optional<NSAutoreleasePool> mPool;
};

}  // namespace gtktest
