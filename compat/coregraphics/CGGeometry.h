/*
 * Defines points, sizes and rectangles as plain structs of doubles, with helpers that build,
 * compare and test them. The NS names are aliases of the same types and their helpers forward to
 * the CG ones, so values pass between both without conversion.
 */
#pragma once
// CoreGraphics geometry and its Foundation names. Plain value types; all helpers [any-thread].
typedef double CGFloat;

struct CGPoint
{
  CGFloat x;
  CGFloat y;
};

struct CGSize
{
  CGFloat width;
  CGFloat height;
};

struct CGRect
{
  CGPoint origin;
  CGSize size;
};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }
inline CGSize CGSizeMake(CGFloat w, CGFloat h) { return CGSize{w, h}; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
  return CGRect{{x, y}, {w, h}};
}
// Exact comparison without tolerance; a NaN coordinate makes a point unequal even to itself.
inline bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }
inline bool CGSizeEqualToSize(CGSize a, CGSize b)
{
  return a.width == b.width && a.height == b.height;
}
inline bool CGRectEqualToRect(CGRect a, CGRect b)
{
  return CGPointEqualToPoint(a.origin, b.origin) && CGSizeEqualToSize(a.size, b.size);
}
// Half-open, as on the platform: the maximum edges are outside.
inline bool CGRectContainsPoint(CGRect r, CGPoint p)
{
  // With x 0 and width 10, 0 is inside and 10 is not; a zero or negative width or height contains
  // no point.
  return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
         p.y < r.origin.y + r.size.height;
}

typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;
inline NSPoint NSMakePoint(CGFloat x, CGFloat y) { return CGPointMake(x, y); }
inline NSSize NSMakeSize(CGFloat w, CGFloat h) { return CGSizeMake(w, h); }
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
  return CGRectMake(x, y, w, h);
}
inline bool NSPointInRect(NSPoint p, NSRect r) { return CGRectContainsPoint(r, p); }
