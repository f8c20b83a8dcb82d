#pragma once
// What internal entities add to attribute values. libxml2 keeps an entity reference where an
// attribute value names one, and librsvg receives the value with every reference replaced, so a
// 55 KB document of nested entities hands it 16 MB of path data. The bytes are counted from
// libxml2's tree without building the values: each entity's length once, however often used.

#include <libxml/tree.h>

namespace iplug::igraphics
{

// [any-thread] Bytes of attribute values that entities give the elements below root, each as
// often as librsvg receives it: a value that names an entity counts whole, and every value of an
// element inside an entity's content counts once for each reference to that entity.
double EntityAttributeBytes(xmlDoc* doc, xmlNode* root);

}  // namespace iplug::igraphics
