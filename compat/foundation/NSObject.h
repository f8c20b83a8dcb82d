#pragma once
// The Objective-C object model as the platform layer uses it: reference counting with
// autorelease pools, selectors for target/action, and the process-wide class registry in which a
// plug-in module registers its Cocoa classes by name when it loads.
//
// Where this differs from the platform: methods are C++ virtual functions, named after their
// selectors (`viewDidMoveToWindow`, `addSubview`); a selector is only needed where the platform
// passes one as data (target/action, timers, notifications), and each class dispatches those in
// performSelector. A class method `respondsToSelector:` is answered by the class itself. Classes
// are registered by name (RegisterClass); there is no metaclass. Every object is a CFObject, so
// CFRetain, CFRelease and CFCompatLiveObjectCount work on it too.
#include <string>
#include <vector>

#include "CFObject.h"

typedef long NSInteger;
typedef unsigned long NSUInteger;
typedef bool BOOL;
#ifndef YES
#define YES true
#define NO false
#endif

// A selector: an interned name, so equal names give the same pointer.
typedef const struct SelectorName* SEL;
SEL sel_registerName(const char* name);  // [any-thread]
const char* sel_getName(SEL selector);   // [any-thread] "" for null
inline SEL NSSelectorFromString(const std::string& name) { return sel_registerName(name.c_str()); }

class NSObject : public compat::CFObject
{
public:
  NSObject();

  // ---- Reference counting ---------------------------------------------------------------------
  // [any-thread] Counts are atomic; the object itself is not locked.
  NSObject* retain();
  void release();  // the last release runs dealloc, then frees the object
  // [any-thread] Released when the innermost autorelease pool of the calling thread drains.
  // Without a pool the object is leaked with a message, as on the platform.
  NSObject* autorelease();
  NSUInteger retainCount() const { return static_cast<NSUInteger>(RetainCount()); }

  // [main-thread] Initialises an object made with new (or by a class's factory); returns it.
  virtual NSObject* init() { return this; }

  // ---- Identity -------------------------------------------------------------------------------
  virtual const char* className() const { return "NSObject"; }  // [any-thread]
  // [any-thread] A text naming the object ("<ClassName>" unless a class says more).
  virtual std::string description() const { return std::string("<") + className() + ">"; }
  // [any-thread] Whether performSelector understands the selector.
  virtual bool respondsToSelector(SEL selector) const;

  // ---- Target/action --------------------------------------------------------------------------
  // [main-thread] Runs the method named by the selector with one argument (the sender, timer or
  // notification); false when this class has no such method. Subclasses handle their own selectors
  // and pass the rest to their base.
  virtual bool performSelector(SEL selector, NSObject* argument);

  // Not platform calls: frees through dealloc when CFRelease drops the last reference.
  void Free() final;

protected:
  ~NSObject() override = default;
  // [any-thread] Runs once, on the thread of the last release (usually the main thread), before
  // the object is freed: release what the object owns. Overrides call their base's dealloc last.
  virtual void dealloc() {}
};

namespace compat
{

// [any-thread] Typed retain and autorelease (null passes through).
template <class T>
T* Retain(T* object)
{
  if (object)
    object->retain();
  return object;
}
template <class T>
T* Autorelease(T* object)
{
  if (object)
    object->autorelease();
  return object;
}
// [any-thread] A retaining setter: keeps `value`, releases what `slot` held.
template <class T>
void SetRetained(T*& slot, T* value)
{
  if (value)
    value->retain();
  if (slot)
    slot->release();
  slot = value;
}

}  // namespace compat

// An autorelease pool for the calling thread; pools nest and drain in reverse order.
// [any-thread] Each thread has its own stack of pools.
class NSAutoreleasePool
{
public:
  NSAutoreleasePool();
  ~NSAutoreleasePool();  // drains: every object autoreleased into it is released once
  NSAutoreleasePool(const NSAutoreleasePool&) = delete;
  NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;
};

// ---- Class registry -----------------------------------------------------------------------------
// One registry per process, like the runtime's flat namespace of class names: a name registered
// twice keeps its first class (the second registration is refused with a message), which is why
// a plug-in's classes carry a suffix of their own.

namespace compat
{
struct ClassRecord
{
  std::string name;
  std::string superclassName;
  NSObject* (*create)();  // allocates an instance with one reference, not yet initialised
  std::vector<std::string> protocols;
};
}  // namespace compat

typedef const compat::ClassRecord* Class;

// [any-thread] Null when unknown. A class found stays valid while its module is loaded.
Class NSClassFromString(const std::string& name);
const char* class_getName(Class cls);  // [any-thread] "" for null
// [any-thread] Whether the class or one of its registered superclasses adopts the protocol.
bool class_conformsToProtocol(Class cls, const char* protocol);
// [main-thread] A new instance (one reference, owned by the caller), or null.
NSObject* class_createInstance(Class cls);

namespace compat
{
// [any-thread] Adds the class; false when the name is empty, has no factory or is taken.
bool RegisterClass(const ClassRecord& record);
// [any-thread] Removes the class when it is still the one registered with this factory.
void UnregisterClass(const std::string& name, NSObject* (*create)());

// Registers a class for as long as it lives: a module keeps one as a static object, so its
// classes are registered when the module loads and withdrawn when it unloads.
class ClassRegistration
{
public:
  explicit ClassRegistration(const ClassRecord& record);
  ~ClassRegistration();
  ClassRegistration(const ClassRegistration&) = delete;
  ClassRegistration& operator=(const ClassRegistration&) = delete;
  bool Registered() const { return mRegistered; }

private:
  std::string mName;
  NSObject* (*mCreate)();
  bool mRegistered;
};
}  // namespace compat
