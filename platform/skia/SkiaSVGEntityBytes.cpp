#include "SkiaSVGEntityBytes.h"

#include <cstring>
#include <unordered_map>

namespace iplug::igraphics
{

namespace
{
class IEntityBytes
{
public:
  explicit IEntityBytes(xmlDoc* doc) : mDoc(doc) {}

  // Attribute bytes that entities give the elements of a node list and below; inside an
  // entity's content every value counts.
  double ListBytes(const xmlNode* list, bool inEntity)
  {
    double bytes = 0.0;
    for (const xmlNode* node = list; node; node = node->next)
      if (node->type == XML_ELEMENT_NODE)
      {
        for (const xmlAttr* a = node->properties; a; a = a->next)
          if (inEntity || NamesEntity(a->children))
            bytes += ValueLength(a->children);
        bytes += ListBytes(node->children, inEntity);
      }
      else if (const xmlEntity* entity = Entity(node))
        bytes += Memo(mContentBytes, entity, [&] { return ListBytes(entity->children, true); });
    return bytes;
  }

private:
  static bool NamesEntity(const xmlNode* value)
  {
    for (; value; value = value->next)
      if (value->type == XML_ENTITY_REF_NODE)
        return true;
    return false;
  }

  // The internal entity a reference names, or null.
  const xmlEntity* Entity(const xmlNode* node) const
  {
    if (node->type != XML_ENTITY_REF_NODE)
      return nullptr;
    const xmlEntity* entity = xmlGetDocEntity(mDoc, node->name);
    return entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY ? entity : nullptr;
  }

  // The length of a value with its entity references replaced, as xmlNodeListGetString gives it.
  double ValueLength(const xmlNode* value)
  {
    double length = 0.0;
    for (; value; value = value->next)
      if (value->type == XML_TEXT_NODE || value->type == XML_CDATA_SECTION_NODE)
        length +=
            value->content ? double(std::strlen(reinterpret_cast<char*>(value->content))) : 0.0;
      else if (const xmlEntity* entity = Entity(value))
        length += Memo(mValueLength, entity, [&] { return ValueLength(entity->children); });
    return length;
  }

  // Each entity counted once; one that leads back to itself (libxml2 refuses those) as empty.
  template <typename Count>
  static double Memo(std::unordered_map<const xmlEntity*, double>& memo, const xmlEntity* entity,
                     Count count)
  {
    if (auto it = memo.find(entity); it != memo.end())
      return it->second;
    memo[entity] = 0.0;
    const double n = count();
    memo[entity] = n;
    return n;
  }

  xmlDoc* mDoc;  // borrowed, outlives this
  std::unordered_map<const xmlEntity*, double> mValueLength, mContentBytes;
};
}  // namespace

double EntityAttributeBytes(xmlDoc* doc, xmlNode* root)
{
  return IEntityBytes(doc).ListBytes(root, false);
}

}  // namespace iplug::igraphics
