// The editor through a built plug-in module, as a host reaches it: the view-factory class found by
// name, views opened, reopened and closed from either side, with no model object left behind.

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
  void SetUp() override
  {
    MakeProcessObjects();
    mBaseline = CFCompatLiveObjectCount();
    compat::InstallCocoaDriver(&driver);
    std::string error;
    unit = host::HostedUnit::Open(EDITOR_TEST_BUNDLE, host::EntryRoute::kFactory, error);
    ASSERT_TRUE(unit) << error;
    mPool.emplace();
    window = ShownWindow(EditorTestPlugin::kWidth, EditorTestPlugin::kHeight);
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
