/*
 * Component calls become selector calls on one entry function. Registering pairs a description
 * with that function, opening creates an instance bound to the component, and the later calls go
 * through compat::CallInstance with a selector. Closing frees the instance, so its pointer must
 * not be used afterwards.
 */
#include <mutex>
#include <new>
#include <vector>

#include "ComponentInstanceRecord.h"

Component RegisterComponent(ComponentDescription* description, ComponentRoutineUPP entry, SInt16,
                            Handle, Handle, Handle)
{
  if (!entry)
    return nullptr;
  // Registered components live as long as the process, as on the platform.
  static std::mutex mutex;
  // Allocated and never deleted, so no static destructor can free the list while late shutdown
  // code still uses it.
  static auto* components = new std::vector<ComponentRecord*>;
  std::lock_guard lock(mutex);
  auto* component = new ComponentRecord{description ? *description : ComponentDescription{}, entry};
  components->push_back(component);
  return component;
}

OSErr OpenAComponent(Component component, ComponentInstance* instance)
{
  if (!instance)
    return paramErr;
  *instance = nullptr;
  if (!component)
    return paramErr;
  auto* record = new (std::nothrow) ComponentInstanceRecord;
  if (!record)
    return paramErr;
  record->component = component;
  const OSStatus status = compat::CallInstance(record, kComponentOpenSelect, record);
  if (status != noErr)
  {
    // A failed open is still followed by a close call, so an entry must cope with closing a
    // half-opened instance. The close result is dropped and *instance stays null.
    compat::CallInstance(record, kComponentCloseSelect, record);
    delete record;
    return static_cast<OSErr>(status);
  }
  *instance = record;
  return noErr;
}

OSErr CloseComponent(ComponentInstance instance)
{
  if (!instance || !instance->component)
    return static_cast<OSErr>(paramErr);
  const OSStatus status = compat::CallInstance(instance, kComponentCloseSelect, instance);
  delete instance;
  return static_cast<OSErr>(status);
}

ComponentResult CallComponentCanDo(ComponentInstance instance, SInt16 selector)
{
  return compat::CallInstance(instance, kComponentCanDoSelect, selector);
}

ComponentResult CallComponentVersion(ComponentInstance instance)
{
  return compat::CallInstance(instance, kComponentVersionSelect);
}

Handle GetComponentInstanceStorage(ComponentInstance instance)
{
  if (!instance)
    return nullptr;
  // A set plugIn takes precedence: storage is then kept but not returned.
  return instance->plugIn ? reinterpret_cast<Handle>(instance->plugIn) : instance->storage;
}

void SetComponentInstanceStorage(ComponentInstance instance, Handle storage)
{
  if (instance)
    instance->storage = storage;
}
