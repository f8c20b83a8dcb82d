// Retain/release with autorelease pools, dealloc, and the process-wide class registry.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppKit.h"

namespace
{

// Names in the order their objects were deallocated. It outlives a single test, so a test that
// reads it clears it first.
std::vector<std::string> gDeallocated;

// Logs its name when it is deallocated and holds one reference to an optional second object, so
// the log shows the order in which a chain of objects goes.
class Tracked : public NSObject
{
public:
  // Takes its own reference to the owned object, separate from the caller's, so the caller may
  // autorelease its own at once. Null means nothing is owned.
  explicit Tracked(std::string name, NSObject* owned = nullptr)
      : mName(std::move(name)), mOwned(compat::Retain(owned))
  {
  }
  const char* className() const override { return "Tracked"; }

protected:
  // The name is logged before the owned object is let go, so an owner comes before what it owned
  // in the log. The base call stays last because NSObject's dealloc ends the object, and no member
  // may be used after it.
  void dealloc() override
  {
    gDeallocated.push_back(mName);
    // What a dealloc releases may autorelease more into the pool being drained.
    if (mOwned)
      mOwned->autorelease();
    NSObject::dealloc();
  }

private:
  std::string mName;
  NSObject* mOwned;
};

// The count runs 1 after new, 2 after retain, 1 after release, then 2, 1 and 0 through the
// CoreFoundation calls. Only the step to 0 may log "a".
TEST(ObjectModel, LastReleaseRunsDeallocOnceAndTheLiveCountReturns)
{
  gDeallocated.clear();
  const CFIndex baseline = CFCompatLiveObjectCount();
  auto* object = new Tracked("a");
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline + 1);
  object->retain();
  EXPECT_EQ(object->retainCount(), 2u);
  object->release();
  EXPECT_TRUE(gDeallocated.empty());
  CFRetain(object);
  CFRelease(object);  // the CoreFoundation calls work on model objects too
  CFRelease(object);  // ... and run dealloc
  EXPECT_EQ(gDeallocated, (std::vector<std::string>{"a"}));
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);
}

TEST(ObjectModel, PoolsNestAndDrainInnermostFirstIncludingWhatDeallocsAutorelease)
{
  gDeallocated.clear();
  const CFIndex baseline = CFCompatLiveObjectCount();
  {
    NSAutoreleasePool outer;
    Tracked* kept = compat::Autorelease(new Tracked("outer"));
    {
      NSAutoreleasePool inner;
      // The inner "owned" has two references here, one due to the pool and one held by "owner".
      // The drain takes the pool's, and "owner" autoreleases the other from its dealloc, so a pool
      // that did not also handle late additions would leave "owned" alive.
      compat::Autorelease(new Tracked("owner", compat::Autorelease(new Tracked("owned"))));
      // Autoreleased in the inner pool and retained by the outer frame: survives the inner drain.
      compat::Autorelease(compat::Retain(kept));
    }
    // Checked after the inner pool has closed but before the outer one does, so "outer" must not
    // be in the log yet.
    EXPECT_EQ(gDeallocated, (std::vector<std::string>{"owner", "owned"}));
    // The extra retain made the count 2 and the inner drain took it back to 1, the reference the
    // outer pool still has to release.
    EXPECT_EQ(kept->retainCount(), 1u);
  }
  EXPECT_EQ(gDeallocated, (std::vector<std::string>{"owner", "owned", "outer"}));
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);
}

TEST(ObjectModel, SelectorsAreInternedNames)
{
  // Equal names must give equal selectors, because callers compare them with == and not by text.
  // The colon is part of the name, so "onTimer:" and "onTimer" differ.
  EXPECT_EQ(sel_registerName("onTimer:"), NSSelectorFromString("onTimer:"));
  EXPECT_NE(sel_registerName("onTimer:"), sel_registerName("onTimer"));
  EXPECT_STREQ(sel_getName(sel_registerName("frameDidChange:")), "frameDidChange:");
  // A null selector gives an empty string, not a null pointer.
  EXPECT_STREQ(sel_getName(nullptr), "");
}

// ---- Class registry ----

class FactoryBase : public NSObject
{
public:
  const char* className() const override { return "Test_FactoryBase"; }
};

// Has two bases, so code holding it as an NSObject reaches the view-factory interface through
// dynamic_cast.
class Factory : public FactoryBase, public AUCocoaUIBase
{
public:
  NSView* uiViewForAudioUnit(AudioUnit, NSSize) override { return nullptr; }
  unsigned interfaceVersion() override { return 0; }
  const char* className() const override { return "Test_Factory"; }
};

NSObject* MakeFactory() { return new Factory; }
NSObject* MakeBase() { return new FactoryBase; }
// Makes a different object through a different function, so a test can tell which of two
// registrations of one name is in force.
NSObject* MakeImpostor() { return new NSObject; }

TEST(ClassRegistry, AClassIsFoundByNameAndMadeThroughItsFactory)
{
  const CFIndex baseline = CFCompatLiveObjectCount();
  // Only this superclass entry lists the protocol. The entry for Test_Factory lists none, so its
  // conformance below can come only from following the superclass name.
  const compat::ClassRegistration base(
      {"Test_FactoryBase", "NSObject", &MakeBase, {kAUCocoaUIBaseProtocol}});
  const compat::ClassRegistration factory({"Test_Factory", "Test_FactoryBase", &MakeFactory, {}});
  ASSERT_TRUE(factory.Registered());
  Class cls = NSClassFromString("Test_Factory");
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(class_getName(cls), "Test_Factory");
  // Adopted through the registered superclass, as the runtime answers.
  EXPECT_TRUE(class_conformsToProtocol(cls, kAUCocoaUIBaseProtocol));
  EXPECT_FALSE(class_conformsToProtocol(cls, "NSTextFieldDelegate"));
  NSObject* instance = class_createInstance(cls);
  ASSERT_NE(instance, nullptr);
  EXPECT_STREQ(instance->className(), "Test_Factory");
  EXPECT_NE(dynamic_cast<AUCocoaUIBase*>(instance), nullptr);
  // The created instance belongs to the caller, and this release ends it. The baseline was taken
  // before both registrations, so they must not count as live objects either.
  instance->release();
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);
  EXPECT_EQ(NSClassFromString("Test_Nothing"), nullptr);
  EXPECT_EQ(class_createInstance(nullptr), nullptr);
}

TEST(ClassRegistry, TheFirstRegistrationOfANameWinsAndUnloadingWithdrawsOnlyItsOwn)
{
  {
    const compat::ClassRegistration first({"Test_Shared", "NSObject", &MakeFactory, {}});
    {
      // Same name, other factory: the registration is refused, and its destructor at the end of
      // this scope must not remove the entry that "first" owns.
      const compat::ClassRegistration second({"Test_Shared", "NSObject", &MakeImpostor, {}});
      EXPECT_FALSE(second.Registered());
    }
    // The refused module unloading leaves the first one's class in place.
    Class cls = NSClassFromString("Test_Shared");
    ASSERT_NE(cls, nullptr);
    // Comparing the function pointer shows whose entry survived, which the name alone could not.
    EXPECT_EQ(cls->create, &MakeFactory);
  }
  EXPECT_EQ(NSClassFromString("Test_Shared"), nullptr);
  // An empty name and a missing factory are both refused. These calls go straight to
  // RegisterClass, with no registration object that would withdraw an accepted entry.
  EXPECT_FALSE(compat::RegisterClass({"", "NSObject", &MakeFactory, {}}));
  EXPECT_FALSE(compat::RegisterClass({"Test_NoFactory", "NSObject", nullptr, {}}));
}

// A names B as its superclass and B names A. Neither adopts the protocol, so a search that simply
// followed the names would never end; it has to stop and answer no.
TEST(ClassRegistry, ProtocolLookupSurvivesASuperclassCycle)
{
  const compat::ClassRegistration a({"Test_CycleA", "Test_CycleB", &MakeBase, {}});
  const compat::ClassRegistration b({"Test_CycleB", "Test_CycleA", &MakeBase, {}});
  EXPECT_FALSE(class_conformsToProtocol(NSClassFromString("Test_CycleA"), "Anything"));
}

}  // namespace

namespace
{

TEST(ClassRegistry, AModuleRegistersItsClassesWhenLoadedAndWithdrawsThemWhenUnloaded)
{
  EXPECT_EQ(NSClassFromString("TestModule_View"), nullptr);
  // RTLD_NOW resolves the module's symbols at once, so a missing one fails here and not in the
  // middle of the test. The module's static registration object runs during this call.
  void* module = dlopen(COMPAT_COCOA_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  // Taken after loading, so it measures only what using the class creates.
  const CFIndex baseline = CFCompatLiveObjectCount();
  {
    // The view comes back autoreleased, so this pool has to close before the live count is
    // compared.
    NSAutoreleasePool pool;
    // What a host does with the class named by the CocoaUI property.
    Class cls = NSClassFromString("TestModule_View");
    ASSERT_NE(cls, nullptr);
    ASSERT_TRUE(class_conformsToProtocol(cls, kAUCocoaUIBaseProtocol));
    NSObject* factory = class_createInstance(cls);
    auto* base = dynamic_cast<AUCocoaUIBase*>(factory);  // the interface made in another module
    ASSERT_NE(base, nullptr);
    NSView* view = base->uiViewForAudioUnit(nullptr, NSMakeSize(30, 20));
    ASSERT_NE(view, nullptr);
    EXPECT_DOUBLE_EQ(view->frame().size.width, 30);
    // The factory's code lives in the module, so its last reference must go before dlclose.
    factory->release();
  }
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);
  // Unloading destroys the module's static registration object, which is what withdraws the class
  // name.
  dlclose(module);
  EXPECT_EQ(NSClassFromString("TestModule_View"), nullptr);
}

}  // namespace
