#pragma once
// AppKit's tracking area: a rectangle of a view whose owner hears the pointer enter and leave.
// Calls not marked otherwise are [main-thread].
#include "CGGeometry.h"
#include "NSObject.h"

enum NSTrackingAreaOptions : NSUInteger
{
  NSTrackingMouseEnteredAndExited = 0x01,
  NSTrackingMouseMoved = 0x02,
  NSTrackingActiveAlways = 0x80,
  NSTrackingEnabledDuringMouseDrag = 0x400,
};

class NSResponder;

class NSTrackingArea : public NSObject
{
public:
  // [main-thread] The owner is not retained (as on the platform); rect in the view's coordinates.
  NSTrackingArea* initWithRect(NSRect rect, NSUInteger options, NSResponder* owner, void* userInfo);
  NSRect rect() const { return mRect; }
  NSUInteger options() const { return mOptions; }
  NSResponder* owner() const { return mOwner; }
  void* userInfo() const { return mUserInfo; }
  const char* className() const override { return "NSTrackingArea"; }

private:
  NSRect mRect{};
  NSUInteger mOptions = 0;
  NSResponder* mOwner = nullptr;
  void* mUserInfo = nullptr;
};
