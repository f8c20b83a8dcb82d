/*
 * Implements reference-counted objects with per-thread autorelease pools, interned selector names
 * and a process-wide table of classes. An object put into the innermost pool is released when that
 * pool is destroyed, and the last release runs dealloc and then delete. ClassRegistration adds a
 * record on construction and withdraws it on destruction; lookups by name, and the protocol search
 * up the superclasses, read the same table under its mutex.
 */
#include "NSObject.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace
{

CFTypeID ObjectTypeID()
{
  static const CFTypeID id = compat::NewTypeID();
  return id;
}

// Each thread's pools, innermost last; each pool lists its objects in autorelease order.
thread_local std::vector<std::vector<NSObject*>> tPools;

struct Registry
{
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<compat::ClassRecord>, std::less<>> classes;
};

Registry& TheRegistry()
{
  static Registry* registry = new Registry;  // never freed: modules unregister at unload
  return *registry;
}

}  // namespace

SEL sel_registerName(const char* name)
{
  static std::mutex mutex;
  static auto* names = new std::set<std::string, std::less<>>;
  if (!name)
    return nullptr;
  std::lock_guard lock(mutex);
  // Set nodes do not move and none is erased, so the address of the stored text serves as the
  // selector: a second call with the same name finds the first entry and returns the same pointer.
  const auto it = names->insert(name).first;
  return reinterpret_cast<SEL>(it->c_str());
}

const char* sel_getName(SEL selector)
{
  return selector ? reinterpret_cast<const char*>(selector) : "";
}

NSObject::NSObject() : CFObject(ObjectTypeID()) {}

NSObject* NSObject::retain()
{
  Retain();
  return this;
}

void NSObject::release()
{
  if (Release())
    Free();
}

void NSObject::Free()
{
  // dealloc must come before delete: once destructors have begun, a virtual call no longer reaches
  // a subclass's override.
  dealloc();
  delete this;
}

NSObject* NSObject::autorelease()
{
  if (tPools.empty())
  {
    std::fprintf(stderr, "compat: %s %p autoreleased with no pool in place - just leaking\n",
                 className(), static_cast<void*>(this));
    return this;
  }
  tPools.back().push_back(this);
  return this;
}

bool NSObject::respondsToSelector(SEL) const { return false; }

bool NSObject::performSelector(SEL, NSObject*) { return false; }

NSAutoreleasePool::NSAutoreleasePool() { tPools.emplace_back(); }

NSAutoreleasePool::~NSAutoreleasePool()
{
  // A dealloc may autorelease more into this pool: drain until it stays empty.
  while (!tPools.back().empty())
  {
    // Swapped out first because a release may append to this pool or open a nested one, and either
    // could invalidate an iteration over the stored vector.
    std::vector<NSObject*> objects;
    objects.swap(tPools.back());
    for (NSObject* object : objects)
      object->release();
  }
  tPools.pop_back();
}

Class NSClassFromString(const std::string& name)
{
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const auto it = registry.classes.find(name);
  return it == registry.classes.end() ? nullptr : it->second.get();
}

const char* class_getName(Class cls) { return cls ? cls->name.c_str() : ""; }

bool class_conformsToProtocol(Class cls, const char* protocol)
{
  // Walk up the registered superclasses; a cycle of names cannot loop for ever.
  for (int depth = 0; cls && protocol && depth < 64; ++depth)
  {
    for (const std::string& adopted : cls->protocols)
      if (adopted == protocol)
        return true;
    // An unregistered superclass name gives null here, which ends the walk. Each step takes the
    // registry lock anew.
    cls = NSClassFromString(cls->superclassName);
  }
  return false;
}

NSObject* class_createInstance(Class cls) { return cls ? cls->create() : nullptr; }

namespace compat
{

bool RegisterClass(const ClassRecord& record)
{
  if (record.name.empty() || !record.create)
    return false;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  if (registry.classes.count(record.name))
  {
    std::fprintf(stderr, "compat: class %s is already registered; the first one stays\n",
                 record.name.c_str());
    return false;
  }
  registry.classes.emplace(record.name, std::make_unique<ClassRecord>(record));
  return true;
}

void UnregisterClass(const std::string& name, NSObject* (*create)())
{
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const auto it = registry.classes.find(name);
  // Comparing factories keeps a caller with the same name but another factory from withdrawing the
  // class that holds it.
  if (it != registry.classes.end() && it->second->create == create)
    registry.classes.erase(it);
}

ClassRegistration::ClassRegistration(const ClassRecord& record)
    : mName(record.name), mCreate(record.create), mRegistered(RegisterClass(record))
{
}

ClassRegistration::~ClassRegistration()
{
  if (mRegistered)
    UnregisterClass(mName, mCreate);
}

}  // namespace compat
