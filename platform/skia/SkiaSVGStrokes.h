#pragma once
// What a document's strokes cost Cairo. Its work for a point of a stroked path grows with the
// stroke's width in device pixels: the outline around the point is as tall as the stroke is wide,
// a round join or cap is flattened into tens of edges, and the outlines of nearby points cross
// each other. A zigzag of 20000 points that never crosses itself draws at the editor's size in
// 0.1 s under a stroke 1 px wide, and in 15 s under one 200 px wide with round joins (2 s with
// bevel or miter joins). The stroke properties are inherited, and <use> draws an element under
// other ancestors, so once anything in a document strokes, every shape is taken as stroked, with
// round joins and caps, and one that gives no width of its own as stroked with the widest the
// document gives anywhere.

#include <string>
#include <string_view>
#include <vector>

#include "SkiaCssSyntax.h"
#include "SkiaSVGLength.h"

namespace iplug::igraphics
{

// The calls on one object are made one at a time: a check keeps its own.
class ISVGStrokes
{
public:
  // [any-thread & one at a time] Notes a property the document gives somewhere: an attribute, a
  // DTD default or a declaration; a style attribute or a rule's block ("style") for the
  // declarations in it.
  void Note(const std::string& name, std::string_view value);

  // [any-thread & one at a time] Elements that each element or path point of the element named
  // localName counts for, drawn at scale device pixels per user unit: more than 1 for a shape
  // once the document strokes, by the width the shape gives itself in its attributes and
  // declarations, or else the widest in the document.
  double ElementWeight(const std::string& localName, const ISVGAttributes& attributes,
                       const std::vector<ICssDeclaration>& declarations, double scale) const;

  // [any-thread & one at a time] Dashes and gaps per user unit of the finest dash pattern in the
  // document, with which any shape may be stroked; 0 for none.
  double DashesPerUnit() const { return mDashesPerUnit; }

private:
  bool mStroked = false;
  double mWidest = 1.0;  // user units; the initial width, for a shape no ancestor gives one
  double mDashesPerUnit = 0.0;
};

}  // namespace iplug::igraphics
