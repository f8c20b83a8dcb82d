// The editor through a built plug-in module, as a host reaches it: the view-factory class found by
// name, views opened, reopened and closed from either side (the instrument's too, while one of its
// native menus is open), with no model object left behind.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <optional>

#include "AppKit.h"
#include "EditorFixture.h"
#include "HeadlessDriver.h"
#include "HostEditorView.h"
#include "HostedUnit.h"

namespace iplug::igraphics::test
{
namespace
{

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

  NSView* OpenView()
  {
    std::string error;
    NSView* view = host::CreateEditorView(*unit, error);
    EXPECT_NE(view, nullptr) << error;
    if (view)
      window->contentView()->addSubview(view);
    return view;
  }
  size_t ShownViews() const { return window->contentView()->subviews().size(); }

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
    std::vector<AudioUnitParameterValue> values(89);
    for (UInt32 i = 0; i < values.size(); ++i)
      EXPECT_EQ(unit->GetParameter(i, &values[i]), noErr);
    return values;
  }
};

// The host removes the view from a timer of its own that fires in the menu's nested loop (as
// AppKit's menu tracking runs one): the editor closes once the menu has returned, its answer goes
// unused, and every model object of the editor is gone.
TEST_F(InstrumentEditor, RemovingTheViewWhileAMenuIsOpenClosesTheEditorAfterTheMenu)
{
  struct Case
  {
    const char* what;
    NSPoint at;  // window points of the 928 x 683 layout
    std::vector<int> answer;
  };
  const Case cases[] = {
      {"the Semi caption's value menu, an item chosen", {42, 139}, {3}},
      {"the Semi caption's value menu, dismissed", {42, 139}, {}},
      // Its "Preset..." button opens the menu when its press ripple ends, from the frame timer.
      {"the preset menu, an item chosen", {449, 201}, {3}},
      {"the preset menu, dismissed", {449, 201}, {}},
  };
  for (const Case& c : cases)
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
        driver.MouseMove(c.at.x, c.at.y);
        driver.MouseDown(c.at.x, c.at.y, compat::HeadlessDriver::EButton::kLeft, 0, 1);
        driver.MouseUp(c.at.x, c.at.y);
        driver.RunFor(0.3);
        EXPECT_EQ(removals, 1) << "the menu opened once";
        EXPECT_EQ(ShownViews(), 0u);
      }
      EXPECT_EQ(CFCompatLiveObjectCount(), live) << "the editor's model objects are gone";
    }
    EXPECT_EQ(Params(), before) << "the menu's answer was dropped";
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
