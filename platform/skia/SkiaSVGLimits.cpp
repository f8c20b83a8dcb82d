// The document is read with libxml2 as librsvg reads it, without replacing entities: an entity
// reference leads to the entity's content, parsed once, so a document of nested entities is
// counted without being expanded. Every element reachable from the root is visited once; its
// count (itself, its children, and what its references draw) is kept, so the count of a <use>
// chain grows as librsvg's work does while the check itself stays linear in the document.

#include "SkiaSVGLimits.h"

#include <gio/gio.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace iplug::igraphics
{

namespace
{
// libxml2 is set up once before any thread can use it: at load, as librsvg would on its first
// document (a first set-up from two threads at once is not safe).
const struct ILibxml2Setup
{
  ILibxml2Setup() { xmlInitParser(); }
} sLibxml2Setup;

// A string libxml2 made, freed when it goes.
struct IXmlText
{
  explicit IXmlText(xmlChar* text) : mText(text) {}
  ~IXmlText() { xmlFree(mText); }
  IXmlText(const IXmlText&) = delete;
  IXmlText& operator=(const IXmlText&) = delete;
  const char* Get() const { return mText ? reinterpret_cast<const char*>(mText) : ""; }
  xmlChar* mText;
};

bool Named(const xmlChar* name, const char* wanted)
{
  return name && std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0;
}

// A gzip-compressed document unpacked as librsvg unpacks it; false for damaged data.
bool Unpack(const void* data, int size, std::string& out, bool& tooLarge)
{
  GInputStream* packed = g_memory_input_stream_new_from_data(data, size, nullptr);
  GZlibDecompressor* gunzip = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP);
  GInputStream* in = g_converter_input_stream_new(packed, G_CONVERTER(gunzip));
  bool ok = true;
  tooLarge = false;
  char buffer[16384];
  for (;;)
  {
    GError* error = nullptr;
    const gssize n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, &error);
    if (error)
      g_error_free(error);
    if (n <= 0)
    {
      ok = n == 0;
      break;
    }
    if (static_cast<long>(out.size()) + n > kMaxSVGUnpackedBytes)
    {
      ok = false;
      tooLarge = true;
      break;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  g_object_unref(in);
  g_object_unref(gunzip);
  g_object_unref(packed);
  return ok;
}

// Each "url(#id)" in a value, the ids appended to out.
void UrlIds(const char* value, std::vector<std::string>& out)
{
  for (const char* p = std::strstr(value, "url("); p; p = std::strstr(p, "url("))
  {
    p += 4;
    while (std::isspace(static_cast<unsigned char>(*p)) || *p == '"' || *p == '\'')
      ++p;
    if (*p != '#')
      continue;
    const char* end = ++p;
    while (*end && *end != ')' && *end != '"' && *end != '\'' &&
           !std::isspace(static_cast<unsigned char>(*end)))
      ++end;
    out.emplace_back(p, end);
  }
}

// A whole integer above the limit; librsvg takes an integer octave count and ignores anything
// else.
bool TooManyOctaves(const char* value)
{
  while (std::isspace(static_cast<unsigned char>(*value)))
    ++value;
  char* end = nullptr;
  errno = 0;
  const long octaves = std::strtol(value, &end, 10);
  if (end == value)
    return false;
  while (std::isspace(static_cast<unsigned char>(*end)))
    ++end;
  return *end == '\0' && (errno == ERANGE || octaves > kMaxSVGOctaves);
}

class IDrawnElements
{
public:
  explicit IDrawnElements(xmlDoc* doc) : mDoc(doc) {}

  ESVGLimit Check(xmlNode* root)
  {
    CollectIds(root);
    return Count(root);
  }

private:
  static constexpr long kOver = kMaxSVGDrawnElements + 1;
  static long Add(long a, long b) { return std::min(a + b, kOver); }

  // Elements and entity references below a node; an entity reference's are the entity's own.
  xmlNode* FirstChild(xmlNode* node) const
  {
    if (node->type != XML_ENTITY_REF_NODE)
      return node->children;
    xmlEntity* entity = xmlGetDocEntity(mDoc, node->name);
    return entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY ? entity->children : nullptr;
  }
  static bool Counted(const xmlNode* node)
  {
    return node->type == XML_ELEMENT_NODE || node->type == XML_ENTITY_REF_NODE;
  }

  // The first element with each id in document order, as librsvg takes it, entity contents
  // included (each entity's once).
  void CollectIds(xmlNode* root)
  {
    std::vector<xmlNode*> todo{root}, children;
    std::unordered_set<xmlNode*> entered;
    while (!todo.empty())
    {
      xmlNode* node = todo.back();
      todo.pop_back();
      if (node->type == XML_ELEMENT_NODE)
        if (xmlAttr* id = xmlHasProp(node, BAD_CAST "id"))
        {
          IXmlText value(xmlNodeListGetString(mDoc, id->children, 1));
          mIds.emplace(value.Get(), node);
        }
      xmlNode* first = FirstChild(node);
      if (node->type == XML_ENTITY_REF_NODE && !entered.insert(first).second)
        continue;
      children.clear();
      for (xmlNode* child = first; child; child = child->next)
        if (Counted(child))
          children.push_back(child);
      todo.insert(todo.end(), children.rbegin(), children.rend());
    }
  }

  // What drawing the node draws again: its children, and the elements its attributes name
  // (href="#id", url(#id)); a style sheet's url(#id) counts once, where the sheet is.
  bool Edges(xmlNode* node, std::vector<xmlNode*>& edges) const
  {
    for (xmlNode* child = FirstChild(node); child; child = child->next)
      if (Counted(child))
        edges.push_back(child);
    if (node->type != XML_ELEMENT_NODE)
      return true;
    std::vector<std::string> ids;
    const bool turbulence = Named(node->name, "feTurbulence");
    for (xmlAttr* a = node->properties; a; a = a->next)
    {
      IXmlText value(xmlNodeListGetString(mDoc, a->children, 1));
      if (turbulence && Named(a->name, "numOctaves") && TooManyOctaves(value.Get()))
        return false;
      if (Named(a->name, "href") && value.Get()[0] == '#')
        ids.emplace_back(value.Get() + 1);
      UrlIds(value.Get(), ids);
    }
    if (Named(node->name, "style"))
    {
      IXmlText sheet(xmlNodeGetContent(node));
      UrlIds(sheet.Get(), ids);
    }
    for (const std::string& id : ids)
      if (auto it = mIds.find(id); it != mIds.end())
        edges.push_back(it->second);
    return true;
  }

  // Depth first with a stack of its own: references may chain far deeper than the tree.
  ESVGLimit Count(xmlNode* root)
  {
    struct IFrame
    {
      xmlNode* node;
      std::vector<xmlNode*> edges;
      size_t next = 0;
      long drawn = 0;
    };
    std::vector<IFrame> stack;
    auto enter = [&](xmlNode* node)
    {
      IFrame frame{node, {}, 0, node->type == XML_ELEMENT_NODE ? 1 : 0};
      if (!Edges(node, frame.edges))
        return false;
      mOpen.insert(node);
      stack.push_back(std::move(frame));
      return true;
    };
    if (!enter(root))
      return kSVGTooManyOctaves;
    while (!stack.empty())
    {
      IFrame& top = stack.back();
      if (top.next == top.edges.size())
      {
        const long drawn = top.drawn;
        mDrawn.emplace(top.node, drawn);
        mOpen.erase(top.node);
        stack.pop_back();
        if (!stack.empty())
          stack.back().drawn = Add(stack.back().drawn, drawn);
        continue;
      }
      xmlNode* next = top.edges[top.next++];
      if (auto it = mDrawn.find(next); it != mDrawn.end())
        top.drawn = Add(top.drawn, it->second);
      else if (mOpen.count(next) == 0 && !enter(next))  // an open one is a cycle: not drawn
        return kSVGTooManyOctaves;
      if (!stack.empty() && stack.back().drawn > kMaxSVGDrawnElements)
        return kSVGTooManyElements;
    }
    return mDrawn[root] > kMaxSVGDrawnElements ? kSVGTooManyElements : kSVGWithinLimits;
  }

  xmlDoc* mDoc;  // borrowed, outlives this
  std::unordered_map<std::string, xmlNode*> mIds;
  std::unordered_map<xmlNode*, long> mDrawn;
  std::unordered_set<xmlNode*> mOpen;
};
}  // namespace

ESVGLimit CheckSVGLimits(const void* data, int size)
{
  if (!data || size <= 0)
    return kSVGNotWellFormed;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string unpacked;
  if (size >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b)
  {
    bool tooLarge = false;
    if (!Unpack(data, size, unpacked, tooLarge))
      return tooLarge ? kSVGTooLarge : kSVGNotWellFormed;
    if (unpacked.size() > static_cast<size_t>(INT32_MAX))
      return kSVGTooLarge;
    data = unpacked.data();
    size = static_cast<int>(unpacked.size());
  }
  // No network, and entities are kept as references: an external one is never loaded.
  xmlDoc* doc = xmlReadMemory(static_cast<const char*>(data), size, nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc)
    return kSVGNotWellFormed;
  xmlNode* root = xmlDocGetRootElement(doc);
  const ESVGLimit status = root ? IDrawnElements(doc).Check(root) : kSVGNotWellFormed;
  xmlFreeDoc(doc);
  return status;
}

static_assert(kMaxSVGOctaves == 24 && kMaxSVGDrawnElements == 50000 &&
                  kMaxSVGUnpackedBytes == 16l << 20,
              "the texts below name the limits");

const char* SVGLimitText(ESVGLimit status)
{
  switch (status)
  {
    case kSVGWithinLimits:
      return "within the limits";
    case kSVGNotWellFormed:
      return "not a well-formed XML document";
    case kSVGTooLarge:
      return "unpacks to more than 16 MiB";
    case kSVGTooManyOctaves:
      return "a turbulence filter asks for more than 24 octaves";
    case kSVGTooManyElements:
      return "more than 50000 elements to draw, counting each again for every reference or "
             "entity that draws it";
  }
  return "unknown";
}

}  // namespace iplug::igraphics
