/*
 * Delivers named notifications synchronously to registered observers through performSelector.
 * Registrations sit in one list, in the order they were added, and a post calls the matching ones
 * in that order. Posting returns only after the last of them has run.
 */
#include "NSNotificationCenter.h"

#include <algorithm>

const std::string NSViewFrameDidChangeNotification = "NSViewFrameDidChangeNotification";
const std::string NSControlTextDidEndEditingNotification = "NSControlTextDidEndEditingNotification";

NSNotification* NSNotification::notificationWithName(const std::string& name, NSObject* object)
{
  return compat::Autorelease(new NSNotification(name, object));
}

NSNotificationCenter* NSNotificationCenter::defaultCenter()
{
  static NSNotificationCenter* center = []
  {
    auto* c = new NSNotificationCenter;
    c->MakeImmortal();
    return c;
  }();
  return center;
}

void NSNotificationCenter::addObserver(NSObject* observer, SEL selector, const std::string& name,
                                       NSObject* object)
{
  // A null observer or selector is ignored. The same registration added twice is stored twice, so
  // one post calls it twice.
  if (observer && selector)
    mObservations.push_back({observer, selector, name, object});
}

void NSNotificationCenter::removeObserver(NSObject* observer)
{
  std::erase_if(mObservations, [&](const Observation& o) { return o.observer == observer; });
}

void NSNotificationCenter::postNotificationName(const std::string& name, NSObject* object)
{
  // Observers may remove themselves (or others) while the notification is delivered: deliver to
  // a copy, skipping registrations removed meanwhile.
  const std::vector<Observation> matching = [&]
  {
    std::vector<Observation> found;
    for (const Observation& o : mObservations)
      if ((o.name.empty() || o.name == name) && (!o.object || o.object == object))
        found.push_back(o);
    return found;
  }();
  if (matching.empty())
    return;  // nothing made: a frame change outside any autorelease pool costs nothing
  NSNotification* notification = NSNotification::notificationWithName(name, object);
  // Registrations added during delivery are not in the copy and first hear the next post.
  for (const Observation& o : matching)
  {
    // The observer is only compared by address here, so one that removed itself and was freed
    // during an earlier delivery is skipped without being touched.
    const bool stillObserving =
        std::any_of(mObservations.begin(), mObservations.end(),
                    [&](const Observation& current)
                    { return current.observer == o.observer && current.selector == o.selector; });
    if (stillObserving)
      o.observer->performSelector(o.selector, notification);
  }
}
