#pragma once
// Foundation's notifications, as the view uses them: observe a named notification of one object
// with a selector, post synchronously, stop observing. Observers are not retained (as on the
// platform): an observer removes itself before it goes away. Every call [main-thread].
#include <string>
#include <vector>

#include "NSObject.h"

class NSNotification : public NSObject
{
public:
  // [main-thread] A new autoreleased notification.
  static NSNotification* notificationWithName(const std::string& name, NSObject* object);
  const std::string& name() const { return mName; }
  NSObject* object() const { return mObject; }  // borrowed
  const char* className() const override { return "NSNotification"; }

private:
  NSNotification(const std::string& name, NSObject* object) : mName(name), mObject(object) {}
  std::string mName;
  NSObject* mObject;
};

extern const std::string NSViewFrameDidChangeNotification;
extern const std::string NSControlTextDidEndEditingNotification;

class NSNotificationCenter : public NSObject
{
public:
  static NSNotificationCenter* defaultCenter();  // [main-thread]

  // [main-thread] `selector` is performed on `observer` with the notification for every post of
  // `name` (any name when empty) by `object` (any object when null).
  void addObserver(NSObject* observer, SEL selector, const std::string& name, NSObject* object);
  void removeObserver(NSObject* observer);  // [main-thread] every registration of it
  void postNotificationName(const std::string& name, NSObject* object);  // [main-thread]

  const char* className() const override { return "NSNotificationCenter"; }

private:
  struct Observation
  {
    NSObject* observer;
    SEL selector;
    std::string name;
    NSObject* object;
  };
  std::vector<Observation> mObservations;
};
