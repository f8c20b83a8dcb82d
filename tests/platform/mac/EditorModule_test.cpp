// The editor through a built plug-in module, as a host reaches it: the view-factory class found by
// name, views opened, reopened and closed from either side (the instrument's too, while one of its
// native menus is open), the unit disposed of from inside a call of its editor, with no model
// object left behind.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "AppKit.h"
#include "EditorFixture.h"
#include "HeadlessDriver.h"
#include "HostEditorView.h"
#include "HostedUnit.h"
#include "ParamIndex.h"

namespace iplug::igraphics::test
{
namespace
{

// A host that disposes of its unit from inside a call of the unit's editor: from a timer of its own
// that fires in a menu's or panel's nested loop, or from its event listener as it hears of a value
// the editor set. Its listener hears every parameter event of the unit and counts those that come
// after the disposal.
class DisposingHost
{
public:
  DisposingHost(std::unique_ptr<host::HostedUnit> unit, NSView* view, bool removeViewFirst)
      : mUnit(std::move(unit)), mView(view), mRemoveViewFirst(removeViewFirst)
  {
    EXPECT_EQ(AUEventListenerCreate(&Hear, this, nullptr, nullptr, 0, 0, &mListener), noErr);
    for (AudioUnitEventType type :
         {kAudioUnitEvent_BeginParameterChangeGesture, kAudioUnitEvent_ParameterValueChange,
          kAudioUnitEvent_EndParameterChangeGesture})
    {
      AudioUnitEvent event = {};
      event.mEventType = type;
      event.mArgument.mParameter = {mUnit->Unit(), kAUParameterListener_AnyParameter,
                                    kAudioUnitScope_Global, 0};
      EXPECT_EQ(AUEventListenerAddEventType(mListener, nullptr, &event), noErr);
    }
  }
  ~DisposingHost() { AUListenerDispose(mListener); }
  DisposingHost(const DisposingHost&) = delete;
  DisposingHost& operator=(const DisposingHost&) = delete;

  // Removes the view when told to, then disposes of the unit by the route it was opened by.
  void Dispose()
  {
    if (!mUnit)
      return;
    if (mRemoveViewFirst)
      mView->removeFromSuperview();
    mUnit.reset();
    ++mDisposals;
  }
  // The next value the unit reports disposes of it, from inside the listener.
  void DisposeOnNextValue() { mDisposeOnValue = true; }
  int Disposals() const { return mDisposals; }
  int HeardAfterDisposal() const { return mHeardAfter; }

private:
  static void Hear(void* self, void*, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue)
  {
    auto* host = static_cast<DisposingHost*>(self);
    if (!host->mUnit)
      ++host->mHeardAfter;
    else if (host->mDisposeOnValue && event->mEventType == kAudioUnitEvent_ParameterValueChange)
      host->Dispose();
  }

  std::unique_ptr<host::HostedUnit> mUnit;
  NSView* mView;  // borrowed: the unit's editor view
  bool mRemoveViewFirst;
  bool mDisposeOnValue = false;
  int mDisposals = 0;
  int mHeardAfter = 0;
  AUEventListenerRef mListener = nullptr;
};

class ModuleTest : public ::testing::Test
{
protected:
  // The bundle and its editor's size (the window's content size).
  virtual const char* Bundle() const { return EDITOR_TEST_BUNDLE; }
  virtual NSSize EditorSize() const
  {
    return NSMakeSize(EditorTestPlugin::kWidth, EditorTestPlugin::kHeight);
  }

  void SetUp() override
  {
    MakeProcessObjects();
    mBaseline = CFCompatLiveObjectCount();
    compat::InstallCocoaDriver(&driver);
    std::string error;
    unit = host::HostedUnit::Open(Bundle(), host::EntryRoute::kFactory, error);
    ASSERT_TRUE(unit) << error;
    mPool.emplace();
    window = ShownWindow(EditorSize().width, EditorSize().height);
  }

  void TearDown() override
  {
    unit.reset();
    window->close();
    window->release();
    mPool.reset();
    compat::InstallCocoaDriver(nullptr);
    EXPECT_EQ(CFCompatLiveObjectCount(), mBaseline) << "model objects left alive";
  }

  NSView* OpenView() { return OpenViewOf(*unit); }
  NSView* OpenViewOf(host::HostedUnit& on)
  {
    std::string error;
    NSView* view = host::CreateEditorView(on, error);
    EXPECT_NE(view, nullptr) << error;
    if (view)
      window->contentView()->addSubview(view);
    return view;
  }
  size_t ShownViews() const { return window->contentView()->subviews().size(); }

  // A click at a window point, then time for a press ripple to end and open what it opens.
  void Click(NSPoint at)
  {
    driver.MouseMove(at.x, at.y);
    driver.MouseDown(at.x, at.y, compat::HeadlessDriver::EButton::kLeft, 0, 1);
    driver.MouseUp(at.x, at.y);
    driver.RunFor(0.3);
  }

  // For each way a host disposes of the unit (either route, the view removed first or left in the
  // window): opens a unit and its editor, lets `drive` get the editor into a call from inside
  // which the host disposes of the unit, and checks that it did so once, that the view left the
  // window, that the host heard nothing of the unit afterwards and that every model object of
  // the unit and its editor is gone.
  void ExpectDisposalInsideACall(const std::function<void(DisposingHost& host)>& drive)
  {
    struct Disposal
    {
      const char* what;
      host::EntryRoute route;
      bool removeViewFirst;
    };
    const Disposal disposals[] = {
        {"AudioComponentInstanceDispose, the view removed first", host::EntryRoute::kFactory, true},
        {"AudioComponentInstanceDispose, the view kept", host::EntryRoute::kFactory, false},
        {"CloseComponent, the view removed first", host::EntryRoute::kComponent, true},
        {"CloseComponent, the view kept", host::EntryRoute::kComponent, false},
    };
    // The window's field editor, which the first text entry makes, and the insertion point colour
    // it keeps from the last one.
    {
      NSAutoreleasePool pool;
      window->fieldEditor(true, nullptr)
          ->setInsertionPointColor(NSColor::colorWithDeviceRed(0, 0, 0, 1));
    }
    for (const Disposal& d : disposals)
    {
      SCOPED_TRACE(d.what);
      NSAutoreleasePool pool;
      const CFIndex live = CFCompatLiveObjectCount();
      {
        NSAutoreleasePool inner;
        std::string error;
        std::unique_ptr<host::HostedUnit> opened = host::HostedUnit::Open(Bundle(), d.route, error);
        ASSERT_TRUE(opened) << error;
        NSView* view = OpenViewOf(*opened);
        ASSERT_NE(view, nullptr);
        driver.RunFor(0.05);
        DisposingHost host(std::move(opened), view, d.removeViewFirst);
        drive(host);
        driver.RunFor(0.1);  // no timer of the editor's is left to fire
        EXPECT_EQ(host.Disposals(), 1);
        EXPECT_EQ(host.HeardAfterDisposal(), 0) << "the unit told the host of something after";
        EXPECT_EQ(ShownViews(), 0u);
      }
      EXPECT_EQ(CFCompatLiveObjectCount(), live)
          << "the unit's and editor's model objects are gone";
    }
  }

  compat::HeadlessDriver driver;
  std::unique_ptr<host::HostedUnit> unit;
  NSWindow* window = nullptr;

private:
  CFIndex mBaseline = 0;
  std::optional<NSAutoreleasePool> mPool;
};

TEST_F(ModuleTest, TheViewFactoryIsFoundByTheNameInCocoaUI)
{
  host::EditorViewInfo info;
  std::string error;
  ASSERT_TRUE(host::ReadEditorViewInfo(*unit, info, error)) << error;
  EXPECT_EQ(info.className, "EditorTest_View");
  EXPECT_NE(info.bundlePath.find("EditorTest.component"), std::string::npos);
  Class cls = NSClassFromString(info.className);
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(class_conformsToProtocol(cls, kAUCocoaUIBaseProtocol));

  NSObject* object = class_createInstance(cls);
  object->init();
  auto* factory = dynamic_cast<AUCocoaUIBase*>(object);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->interfaceVersion(), 0u);
  EXPECT_EQ(object->description(), "EditorTest View");
  // The preferred size is ignored: the editor opens at its own.
  NSView* view = factory->uiViewForAudioUnit(unit->Unit(), NSMakeSize(1234, 567));
  object->release();
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view->className(), "IGraphicsView_vQuillotron_au");
  EXPECT_EQ(view->frame().size.width, 200);
  EXPECT_EQ(view->frame().size.height, 100);
  window->contentView()->addSubview(view);
  view->removeFromSuperview();
}

TEST_F(ModuleTest, OpenCloseAndReopen)
{
  for (int round = 0; round < 2; ++round)
  {
    NSView* view = OpenView();
    ASSERT_NE(view, nullptr);
    driver.RunFor(0.05);
    EXPECT_FALSE(driver.Frames().empty());
    view->removeFromSuperview();
    EXPECT_EQ(ShownViews(), 0u);
  }
}

// A second request while the editor is open replaces the first view: the old one leaves the
// window and only the new one is live.
TEST_F(ModuleTest, OpeningTwiceWhileOpen)
{
  ASSERT_NE(OpenView(), nullptr);
  NSView* second = OpenView();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ShownViews(), 1u);
  driver.ClearFrames();
  driver.RunFor(0.05);
  EXPECT_FALSE(driver.Frames().empty());
  second->removeFromSuperview();
}

// The test plug-in's text entry and panels (the instrument opens none): the host disposes of the
// unit from a timer of its own in an alert's or file panel's loop, or from its listener hearing
// of the value a text entry or the colour panel set.
TEST_F(ModuleTest, DisposingOfTheUnitDuringAPanelOrAnEnteredValueFreesItAfterTheCall)
{
  auto at = [](const float(&r)[4]) { return NSMakePoint(CentreX(r), CentreY(r)); };
  struct Case
  {
    const char* what;
    std::function<void(DisposingHost& host)> drive;
  };
  const Case cases[] = {
      {"an alert",
       [&](DisposingHost& host)
       {
         driver.QueueAlertAnswer(compat::kAlertDefault, [&] { host.Dispose(); });
         Click(at(EditorTestPlugin::kAlertButton));
       }},
      {"a file panel",
       [&](DisposingHost& host)
       {
         driver.QueuePanelAnswer("/tmp/take.wav", [&] { host.Dispose(); });
         Click(at(EditorTestPlugin::kFileButton));
       }},
      {"a text entry",
       [&](DisposingHost& host)
       {
         host.DisposeOnNextValue();
         driver.QueueTextAnswer("7");
         Click(at(EditorTestPlugin::kStepsButton));
       }},
      {"the colour panel",
       [&](DisposingHost& host)
       {
         Click(at(EditorTestPlugin::kColorButton));
         host.DisposeOnNextValue();
         EXPECT_TRUE(driver.ChooseColor(0.5, 0.25, 0.75, 1.0));
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ExpectDisposalInsideACall(c.drive);
    EXPECT_EQ(driver.PendingAnswers(), 0u);
  }
}

TEST_F(ModuleTest, ClosingThePluginWithTheEditorOpen)
{
  ASSERT_NE(OpenView(), nullptr);
  driver.MouseDown(35, 35);  // a knob drag holds the cursor hidden
  EXPECT_TRUE(driver.CursorHidden());
  unit.reset();
  EXPECT_EQ(ShownViews(), 0u);
  EXPECT_FALSE(driver.CursorHidden());
  driver.MouseDrag(35, 60);
  driver.MouseUp(35, 60);
  driver.RunFor(0.05);
}

// ---- The instrument's editor closed by its host while a native menu is open ---------------------

class InstrumentEditor : public ModuleTest
{
protected:
  const char* Bundle() const override { return QUILLOTRON_BUNDLE; }
  NSSize EditorSize() const override { return NSMakeSize(928, 683); }

  std::vector<AudioUnitParameterValue> Params() const
  {
    std::vector<AudioUnitParameterValue> values(kNumInstrumentParams);
    for (UInt32 i = 0; i < values.size(); ++i)
      EXPECT_EQ(unit->GetParameter(i, &values[i]), noErr);
    return values;
  }
};

// The instrument's native menus: a caption's value menu, opened by a press, and the preset menu,
// which its "Preset..." button opens when its press ripple ends, from the frame timer.
struct MenuCase
{
  const char* what;
  NSPoint at;  // window points of the 928 x 683 layout
  std::vector<int> answer;
};
const MenuCase kInstrumentMenus[] = {
    {"the Semi caption's value menu, an item chosen", {42, 139}, {3}},
    {"the Semi caption's value menu, dismissed", {42, 139}, {}},
    {"the preset menu, an item chosen", {449, 201}, {3}},
    {"the preset menu, dismissed", {449, 201}, {}},
};

// The host removes the view from a timer of its own that fires in the menu's nested loop (as
// AppKit's menu tracking runs one): the editor closes once the menu has returned, its answer goes
// unused, and every model object of the editor is gone.
TEST_F(InstrumentEditor, RemovingTheViewWhileAMenuIsOpenClosesTheEditorAfterTheMenu)
{
  for (const MenuCase& c : kInstrumentMenus)
  {
    SCOPED_TRACE(c.what);
    const std::vector<AudioUnitParameterValue> before = Params();
    {
      NSAutoreleasePool pool;
      const CFIndex live = CFCompatLiveObjectCount();
      {
        NSAutoreleasePool inner;
        NSView* view = OpenView();
        ASSERT_NE(view, nullptr);
        driver.RunFor(0.05);
        int removals = 0;
        driver.QueueMenuAnswer(c.answer,
                               [&]
                               {
                                 view->removeFromSuperview();
                                 ++removals;
                               });
        Click(c.at);
        EXPECT_EQ(removals, 1) << "the menu opened once";
        EXPECT_EQ(ShownViews(), 0u);
      }
      EXPECT_EQ(CFCompatLiveObjectCount(), live) << "the editor's model objects are gone";
    }
    EXPECT_EQ(Params(), before) << "the menu's answer was dropped";
  }
}

// The host disposes of the unit from a timer of its own in the menu's nested loop: nothing of the
// plug-in, its editor or its controls is touched when the menu returns (AddressSanitizer watches),
// and all of it is freed once the call into the editor has returned.
TEST_F(InstrumentEditor, DisposingOfTheUnitWhileAMenuIsOpenFreesItAfterTheMenu)
{
  for (const MenuCase& c : kInstrumentMenus)
  {
    SCOPED_TRACE(c.what);
    ExpectDisposalInsideACall(
        [&](DisposingHost& host)
        {
          driver.QueueMenuAnswer(c.answer, [&] { host.Dispose(); });
          Click(c.at);
        });
  }
}

// The instrument's module registers its view factory when it loads, under the CocoaUI name.
TEST(InstrumentModule, RegistersQuillotronViewWhenLoaded)
{
  void* module = dlopen(QUILLOTRON_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  Class cls = NSClassFromString("Quillotron_View");
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(class_conformsToProtocol(cls, kAUCocoaUIBaseProtocol));
  NSObject* factory = class_createInstance(cls);
  EXPECT_EQ(factory->init()->description(), "Quillotron View");
  factory->release();
  dlclose(module);
}

}  // namespace
}  // namespace iplug::igraphics::test
