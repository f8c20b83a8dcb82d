// The platform layer's editor in a GTK window, against the same steps taken headless: a knob drag
// (with its hidden, locked cursor) and a native menu chosen with the keyboard reach the same
// parameter values, and the window shows the same pixels as the headless frame.
#include "EditorFixture.h"
#include "GtkFixture.h"

namespace gtktest
{
namespace
{

using iplug::igraphics::test::CentreX;
using iplug::igraphics::test::CentreY;

constexpr int kEditorWidth = EditorTestPlugin::kWidth;
constexpr int kEditorHeight = EditorTestPlugin::kHeight;
const int kKnobX = static_cast<int>(CentreX(EditorTestPlugin::kKnob));
const int kKnobY = static_cast<int>(CentreY(EditorTestPlugin::kKnob));
const int kModeX = static_cast<int>(CentreX(EditorTestPlugin::kModeButton));
const int kModeY = static_cast<int>(CentreY(EditorTestPlugin::kModeButton));
constexpr int kDragSteps[] = {4, 9, 15, 22};  // points up from the knob's centre
constexpr int kModeChoice = 2;

struct Outcome
{
  double gain = 0;
  double mode = 0;
  std::vector<uint8_t> rgb;  // the editor's pixels, rows top to bottom
};

// The editor test plug-in with its editor in a shown window of the editor's size.
class Editor
{
public:
  explicit Editor(compat::CocoaDriver& driver)
  {
    compat::InstallCocoaDriver(&driver);
    window = (new NSWindow)
                 ->initWithContentRect(NSMakeRect(0, 0, kEditorWidth, kEditorHeight),
                                       NSWindowStyleMaskTitled, NSBackingStoreBuffered, false);
    plug = std::make_unique<EditorTestPlugin>(iplug::InstanceInfo{});
    if (auto* view = static_cast<NSView*>(plug->OpenEditorView(nullptr)))
      window->contentView()->addSubview(view);
    window->makeKeyAndOrderFront(nullptr);
  }
  ~Editor()
  {
    plug.reset();
    window->close();
    window->release();
    compat::InstallCocoaDriver(nullptr);
  }
  Outcome Values() const
  {
    return {plug->GetParam(TestEffect::kGain)->GetNormalized(),
            plug->GetParam(TestEffect::kMode)->Value(),
            {}};
  }

  NSWindow* window = nullptr;
  std::unique_ptr<EditorTestPlugin> plug;
};

Outcome Headless()
{
  NSAutoreleasePool pool;
  compat::HeadlessDriver driver;
  Editor editor(driver);
  driver.RunFor(0.1);
  driver.MouseDown(kKnobX, kKnobY);
  for (int step : kDragSteps)
    driver.MouseDrag(kKnobX, kKnobY - step);
  driver.MouseUp(kKnobX, kKnobY - kDragSteps[3]);
  driver.QueueMenuAnswer({kModeChoice});
  driver.MouseDown(kModeX, kModeY);
  driver.MouseUp(kModeX, kModeY);
  driver.RunFor(0.3);
  Outcome outcome = editor.Values();
  const compat::PixelBuffer& frame = driver.Frames().back().image;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      for (int c : {2, 1, 0})
        outcome.rgb.push_back(frame.bytes[y * frame.bytesPerRow + x * 4 + c]);
  return outcome;
}

class EditorWindowTest : public GtkTest
{
protected:
  // The fixture's own window is not used here: the editor makes its own.
  void SetUp() override
  {
    iplug::igraphics::test::MakeProcessObjects();
    Driver();
    mBaseline = CFCompatLiveObjectCount();
  }
  void TearDown() override
  {
    Driver().RunFor(0.05);  // the sources of invalidated timers let them go as the loop runs
    EXPECT_EQ(CFCompatLiveObjectCount(), mBaseline) << "model objects left alive";
  }

private:
  CFIndex mBaseline = 0;
};

TEST_F(EditorWindowTest, ADragAndAMenuChoiceDoWhatTheyDoHeadlessAndTheWindowShowsTheSameFrame)
{
  const Outcome headless = Headless();
  NSAutoreleasePool pool;
  Editor editor(Driver());
  window = editor.window;
  ASSERT_TRUE(RunUntil([&] { return !Screenshot("", kEditorWidth, kEditorHeight).empty(); }));
  Driver().RunFor(0.2);
  EXPECT_EQ(window->frame().size.width, kEditorWidth);
  EXPECT_EQ(window->frame().size.height, kEditorHeight);

  // The knob hides the cursor and puts it back after each move: those warps are no drags.
  Shell("xdotool " + At(kKnobX, kKnobY) + " mousedown 1");
  ASSERT_TRUE(RunUntil([&] { return compat::CursorHideCount() == 1; }));
  for (int step : kDragSteps)
  {
    Shell("xdotool " + At(kKnobX, kKnobY - step));
    Driver().RunFor(0.15);
  }
  Shell("xdotool mouseup 1");
  ASSERT_TRUE(RunUntil([&] { return compat::CursorHideCount() == 0; }));

  // The mode button's menu, chosen with the keyboard.
  KeysInNestedLoop keys("Down Down Down Return");
  Shell("xdotool " + At(kModeX, kModeY) + " click 1");
  ASSERT_TRUE(RunUntil([&] { return editor.Values().mode == headless.mode; }));
  Driver().RunFor(0.3);

  const Outcome shown = editor.Values();
  EXPECT_EQ(shown.gain, headless.gain);
  EXPECT_NE(shown.gain,
            EditorTestPlugin(iplug::InstanceInfo{}).GetParam(TestEffect::kGain)->GetNormalized())
      << "the drag changed nothing";
  // The last frame reaches the X server in its own time.
  std::vector<uint8_t> shot;
  int wrong = -1;
  EXPECT_TRUE(RunUntil(
      [&]
      {
        shot = Screenshot("", kEditorWidth, kEditorHeight);
        if (shot.size() != headless.rgb.size())
          return false;
        wrong = 0;
        for (size_t i = 0; i < shot.size(); ++i)
          wrong += shot[i] != headless.rgb[i];
        return wrong == 0;
      }))
      << wrong << " colour values differing from the headless frame";
  Screenshot(::testing::TempDir() + "gtk_editor.png", kEditorWidth, kEditorHeight);
  window = nullptr;
}

}  // namespace
}  // namespace gtktest
